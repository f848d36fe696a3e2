/*
 * Carries a chosen COM number to the next copy through an environment variable: this copy sets it,
 * the new copy reads it and removes it.
 */
#include "platform/PortHandOver.h"

#include <QtGlobal>

namespace platform {

QByteArray HandOverVariable()
{
    return QByteArrayLiteral("PULSEPANEL_CHOSEN_PORT");
}

void HandPortToNextCopy(int number)
{
    qputenv(HandOverVariable().constData(), QByteArray::number(number));
}

int TakeHandedPort()
{
    const QByteArray value = qgetenv(HandOverVariable().constData());
    qunsetenv(HandOverVariable().constData());
    bool ok = false;
    const int number = value.trimmed().toInt(&ok, 10);
    return ok && number > 0 ? number : 0;
}

} // namespace platform
