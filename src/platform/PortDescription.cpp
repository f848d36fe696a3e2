#include "platform/PortDescription.h"

#include <QFileInfo>
#include <QSerialPortInfo>

namespace platform {

QString PortDescription(const QString& devicePath)
{
    const QString wanted = QFileInfo(devicePath).canonicalFilePath();
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        const QString location = info.systemLocation();
        if (location != devicePath && (wanted.isEmpty() || QFileInfo(location).canonicalFilePath() != wanted))
            continue;
        QString text = info.description();
        const QString maker = info.manufacturer();
        if (!maker.isEmpty() && !text.contains(maker))
            text = text.isEmpty() ? maker : text + QStringLiteral(" (") + maker + QLatin1Char(')');
        return text;
    }
    return QString();
}

} // namespace platform
