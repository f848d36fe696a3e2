/*
 * Builds the About text from the unit's brand, model, serial number, firmware and FPGA versions
 * and the given software version, as six labelled lines.
 */
#include "operation/AboutText.h"

#include "model/UnitInfo.h"

#include <QStringList>

QString AboutText(const UnitInfo& info, const QString& softwareVersion)
{
    const QStringList lines = {
        QStringLiteral("Company: ") + BrandName(info.BrandCode),
        QStringLiteral("Model Number: ") + info.Model,
        QStringLiteral("Serial Number: ") + QString::number(info.SerialNumber),
        QStringLiteral("Firmware Version: ") + info.FirmwareVersion,
        QStringLiteral("FPGA Version: ") + info.FpgaVersion,
        QStringLiteral("Software Version: ") + softwareVersion,
    };
    // join puts CR LF only between the lines, so the text has no final line end.
    return lines.join(QStringLiteral("\r\n"));
}
