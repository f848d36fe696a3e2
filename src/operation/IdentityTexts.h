#pragma once

#include <QString>

struct UnitInfo;

// The identity texts of the window: caption and the System Information labels,
// for a connected generator and for the demonstration mode.
namespace IdentityTexts {

QString Caption(const UnitInfo& info, const QString& version, int portNumber, qint32 baud);
QString SerialNumberLabel(const UnitInfo& info);
QString FirmwareLabel(const UnitInfo& info);
QString FpgaLabel(const UnitInfo& info);

QString DemoCaption(const QString& version);
QString DemoSerialNumberLabel();
QString DemoFirmwareLabel();
QString DemoFpgaLabel();

} // namespace IdentityTexts
