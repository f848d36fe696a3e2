/*
 * Turns what the serial-port enumeration reports about a device into one line of text, finding the
 * device by its path or by its canonical path.
 */
#include "platform/PortDescription.h"

#include "platform/Endpoint.h"

#include <QFileInfo>
#include <QSerialPortInfo>

namespace platform {

QString DescribePort(const QString& product, const QString& manufacturer, const QString& serialNumber)
{
    QString text = product.trimmed();
    const QString maker = manufacturer.trimmed();
    // The maker is added only if the product text does not already name it, or stands alone when
    // the product is empty.
    if (!maker.isEmpty() && !text.contains(maker))
        text = text.isEmpty() ? maker : text + QStringLiteral(" (") + maker + QLatin1Char(')');
    const QString serial = serialNumber.trimmed();
    if (!serial.isEmpty())
        text += (text.isEmpty() ? QStringLiteral("serial ") : QStringLiteral(", serial ")) + serial;
    return text;
}

QString PortDescription(const QString& devicePath)
{
    // The system knows nothing of a server on the network; its address says it all.
    if (IsNetworkEndpoint(devicePath))
        return QString();
    // Empty when the path does not exist, so that only an exact location match counts then; a link
    // to the device still matches through its target.
    const QString wanted = QFileInfo(devicePath).canonicalFilePath();
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        const QString location = info.systemLocation();
        if (location != devicePath && (wanted.isEmpty() || QFileInfo(location).canonicalFilePath() != wanted))
            continue;
        return DescribePort(info.description(), info.manufacturer(), info.serialNumber());
    }
    return QString();
}

} // namespace platform
