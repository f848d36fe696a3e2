#pragma once

#include <QString>

struct UnitInfo;

// The Help › About text: company, model, serial number, firmware, FPGA and
// software version, one per line, joined by CR LF without a final line end.
// Without an identified generator the fields are empty, the serial number
// reads 0 and the company "Unknown".
QString AboutText(const UnitInfo& info, const QString& softwareVersion);
