/*
 * Finds a control's unit by dropping the trailing digits of its name and looking up the rest in a
 * fixed table of eight stems; any stem not in the table, such as a count control's, gives an empty
 * string.
 */
#include "model/ControlUnits.h"

#include <array>
#include <utility>

QString ControlUnit(QStringView controlName)
{
    // Strip the channel number so that "ChDelayAdj3" finds "ChDelayAdj".
    qsizetype end = controlName.size();
    // "ChDelayAdj12" loses both digits.
    while (end > 0 && controlName[end - 1].isDigit())
        --end;
    const QStringView stem = controlName.left(end);

    static constexpr std::array<std::pair<const char16_t*, const char16_t*>, 8> units = {{
        {u"PeriodAdj", u"s"},
        {u"ChDelayAdj", u"s"},
        {u"ChWidthAdj", u"s"},
        {u"TrigThresholdAdj", u"V"},
        {u"GateThresholdAdj", u"V"},
        {u"ChAmplitudeAdj", u"V"},
        {u"InputClockLevelAdj", u"V"},
        {u"InputClockRateAdj", u"MHz"},
    }};
    for (const auto& [name, unit] : units) {
        if (stem == QStringView(name))
            return QString::fromUtf16(unit);
    }
    return {};
}
