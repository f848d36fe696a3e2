/*
 * Formats the window caption and the identity labels. They come either from an identified unit's
 * fields, with the port number and baud added, or as fixed demo texts that describe no connected
 * unit.
 */
#include "operation/IdentityTexts.h"

#include "model/UnitInfo.h"

namespace IdentityTexts {

QString Caption(const UnitInfo& info, const QString& version, int portNumber, qint32 baud)
{
    // For example, model "M43", version "2.1", port 3 and baud 38400 give "<brand> Model M43  SW
    // Version: 2.1 ComPort: 3 Baud: 38400", with two blanks before "SW".
    return BrandName(info.BrandCode) + QStringLiteral(" Model ") + info.Model + QStringLiteral("  SW Version: ") +
           version + QStringLiteral(" ComPort: ") + QString::number(portNumber) + QStringLiteral(" Baud: ") +
           QString::number(baud);
}

QString SerialNumberLabel(const UnitInfo& info)
{
    return QStringLiteral("Serial Number: ") + QString::number(info.SerialNumber);
}

QString FirmwareLabel(const UnitInfo& info)
{
    return QStringLiteral("Firmware Ver: ") + info.FirmwareVersion;
}

QString FpgaLabel(const UnitInfo& info)
{
    return QStringLiteral("FPGA Ver: ") + info.FpgaVersion;
}

QString DemoCaption(const QString& version)
{
    // The text starts with a blank where a brand would stand, and it has no baud part.
    return QStringLiteral(" Model M428  SW Version: ") + version + QStringLiteral(" ComPort: Demo");
}

QString DemoSerialNumberLabel()
{
    return QStringLiteral("Serial Number: 1234");
}

QString DemoFirmwareLabel()
{
    return QStringLiteral("Firmware Ver: 1.00");
}

QString DemoFpgaLabel()
{
    return QStringLiteral("FPGA Ver: 1.25");
}

} // namespace IdentityTexts
