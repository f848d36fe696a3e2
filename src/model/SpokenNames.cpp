#include "model/SpokenNames.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <utility>

namespace {

// "%1" stands for the channel letter. Every name holds the words of the
// caption of the group it stands in ("Shot Counter": "Clear shot counter"),
// so that it says what the caption says to the eye.
constexpr std::pair<const char16_t*, const char16_t*> SpokenNames[] = {
    // Banner strip and the two page controls. The labels that show a text
    // (serial number, versions, shot count) are read by that text.
    {u"BlueBanner", u"Banner"},
    {u"PulseAnimate", u"Running indicator"},
    {u"SystemOptions", u"System settings"},
    {u"SystemPageControl", u"System option pages"},
    {u"SystemPage", u"System Options"},
    {u"AdditionalPage", u"Additional Options"},
    {u"ChannelGrp", u"Channels"},
    {u"ChPageControl", u"Channel pages"},
    // System Options page.
    {u"Systemgrp", u"System"},
    {u"PulseModeGrp", u"Pulse Mode"},
    {u"SystemModeSel", u"Pulse mode"},
    {u"PeriodGrp", u"Period"},
    {u"PeriodAdj", u"Period"},
    {u"BurstCountGrp", u"Burst Count"},
    {u"SysBurstAdj", u"System burst count"},
    {u"AutoStartEnbl", u"System auto start"},
    {u"DutyCycleGrp", u"Duty Cycle"},
    {u"OnCountGrp", u"On Counts"},
    {u"SysDutyOnAdj", u"System duty cycle on counts"},
    {u"OffCountGrp", u"Off Counts"},
    {u"SysDutyOffAdj", u"System duty cycle off counts"},
    {u"Externalgrp", u"External Trigger/Gate"},
    {u"TriggerModeSelGrp", u"Trigger Mode"},
    {u"TrigModeSel", u"Trigger mode"},
    {u"ExtTrigEdgeGrp", u"Trigger Edge"},
    {u"TriggerEdgeSel", u"Trigger edge"},
    // Both threshold groups are captioned "Threshold (V)"; their names tell
    // them apart.
    {u"ExtThresholdGrp", u"Trigger threshold (V)"},
    {u"TrigThresholdAdj", u"Trigger threshold"},
    {u"GateModeGrp", u"Gate Mode"},
    {u"GateModeSel", u"Gate mode"},
    {u"GateLogicGrp", u"Gate Logic"},
    {u"GateLogicSel", u"Gate logic"},
    {u"GateThresholdGrp", u"Gate threshold (V)"},
    {u"GateThresholdAdj", u"Gate threshold"},
    // Additional Options page.
    {u"ShotCounterGrp", u"Shot Counter"},
    {u"ShotCountEnbl", u"Shot counter enabled"},
    {u"ClearShotCount", u"Clear shot counter"},
    {u"ExternalInputClkGrp", u"External Input Clock"},
    {u"ExternalInputClkSel", u"External input clock"},
    {u"ExternalOptionGrp", u"External Option"},
    {u"ExternalInputClkOptionSel", u"External input clock option"},
    {u"InputClockRateGrp", u"Input Rate (MHz)"},
    {u"InputClockRateAdj", u"Input clock rate"},
    {u"InputClockLevelGrp", u"Input Clock Level (V)"},
    {u"InputClockLevelAdj", u"Input clock level"},
    {u"ExternalOutputClkGrp", u"External Output Clock"},
    {u"ExternalOutputClkSel", u"External output clock"},
    // A channel page: the frame, the groups by their captions, the controls
    // by group and channel.
    {u"ChFrame", u"Channel %1 settings"},
    {u"ChEnablebox", u"Channel %1 enabled"},
    {u"ChDelayAdj", u"Channel %1 delay"},
    {u"ChWidthAdj", u"Channel %1 width"},
    {u"ChOutputModeSel", u"Channel %1 output mode"},
    {u"ChAmplitudeAdj", u"Channel %1 amplitude"},
    {u"ChModeSel", u"Channel %1 mode"},
    {u"ChBurstAdj", u"Channel %1 burst count"},
    {u"ChWaitCountAdj", u"Channel %1 wait count"},
    {u"ChSyncSourceSel", u"Channel %1 sync source"},
    {u"ChPolaritySel", u"Channel %1 polarity"},
    {u"MuxSelect", u"Channel %1 multiplexer"},
    {u"ChDutyOnAdj", u"Channel %1 duty cycle on counts"},
    {u"ChDutyOffAdj", u"Channel %1 duty cycle off counts"},
    {u"ChGateModeSel", u"Channel %1 gate mode"},
    // Command terminal and system information.
    {u"TerminalBoxgrp", u"Command Terminal"},
    {u"SendEdit", u"Command line"},
    {u"SendBtn", u"Send command line"},
    {u"ResponseList", u"Terminal replies"},
    {u"SystemInfoGrp", u"System Information"},
};

constexpr int ChannelCount = 8;

QString Letter(int channel)
{
    return QString(QChar(char16_t(u'A' + channel - 1)));
}

QString FromTable(QStringView stem)
{
    for (const auto& [name, spoken] : SpokenNames) {
        if (stem == QStringView(name))
            return QString::fromUtf16(spoken);
    }
    return {};
}

} // namespace

QString SpokenName(QStringView objectName)
{
    // A channel page: "TabChA" .. "TabChH".
    const QStringView pagePrefix = u"TabCh";
    if (objectName.size() == pagePrefix.size() + 1 && objectName.startsWith(pagePrefix)) {
        const char16_t letter = objectName.back().unicode();
        if (letter >= u'A' && letter < u'A' + ChannelCount)
            return QStringLiteral("Channel ") + QChar(letter);
        return {};
    }

    qsizetype end = objectName.size();
    while (end > 0 && objectName[end - 1].isDigit())
        --end;
    const QString spoken = FromTable(objectName.left(end));
    const bool perChannel = spoken.contains(QLatin1String("%1"));
    if (end == objectName.size())
        return perChannel ? QString() : spoken;
    bool ok = false;
    const int channel = objectName.mid(end).toInt(&ok);
    if (!perChannel || !ok || channel < 1 || channel > ChannelCount)
        return {};
    return spoken.arg(Letter(channel));
}

QString SpinButtonSpokenName(const QString& spinName, bool up)
{
    QString object = spinName;
    if (!object.isEmpty())
        object[0] = object[0].toLower();
    return (up ? QStringLiteral("Increase ") : QStringLiteral("Decrease ")) + object;
}

QString SpokenValue(const QString& shownText, const QString& unit)
{
    // Everything left of the first digit or decimal point is padding, apart
    // from a minus sign, wherever among the padding it stands.
    bool negative = false;
    qsizetype first = 0;
    for (; first < shownText.size(); ++first) {
        const QChar c = shownText[first];
        if (c == QLatin1Char('.') || (c.isLetterOrNumber() && c != QLatin1Char('_')))
            break;
        if (c == QLatin1Char('-'))
            negative = true;
    }
    QString number = shownText.mid(first);
    if (negative)
        number.prepend(QLatin1Char('-'));
    if (unit.isEmpty())
        return number;
    return number + QLatin1Char(' ') + unit;
}

namespace {

// One prefix of a unit: its power of ten over the base unit, its name and symbol.
struct UnitPrefix {
    int Exponent;
    const char16_t* Singular;
    const char16_t* Plural;
    const char16_t* Symbol;
};

constexpr UnitPrefix kSecondPrefixes[] = {
    {-12, u"picosecond", u"picoseconds", u"ps"},
    {-9, u"nanosecond", u"nanoseconds", u"ns"},
    {-6, u"microsecond", u"microseconds", u"\u00B5s"},
    {-3, u"millisecond", u"milliseconds", u"ms"},
    {0, u"second", u"seconds", u"s"},
};
constexpr UnitPrefix kVoltPrefixes[] = {
    {-3, u"millivolt", u"millivolts", u"mV"},
    {0, u"volt", u"volts", u"V"},
};
constexpr UnitPrefix kHertzPrefixes[] = {
    {0, u"hertz", u"hertz", u"Hz"},
    {3, u"kilohertz", u"kilohertz", u"kHz"},
    {6, u"megahertz", u"megahertz", u"MHz"},
};

struct FieldUnit {
    std::span<const UnitPrefix> Prefixes; // ascending; empty for a count or an unknown unit
    int FieldExponent = 0;                // the field's unit over the base unit (6 for MHz)
};

FieldUnit FieldUnitOf(const QString& unit)
{
    if (unit == QLatin1String("s"))
        return {kSecondPrefixes, 0};
    if (unit == QLatin1String("V"))
        return {kVoltPrefixes, 0};
    if (unit == QLatin1String("MHz"))
        return {kHertzPrefixes, 6};
    return {};
}

// A decimal written as digits and the place of its point, so that a change of
// prefix moves the point and never goes through binary arithmetic again.
struct DecimalDigits {
    QString Digits;      // without the point, possibly with leading zeros
    qsizetype Point = 0; // digits before the point
};

DecimalDigits DigitsOf(const QString& fixed)
{
    const qsizetype point = fixed.indexOf(QLatin1Char('.'));
    if (point < 0)
        return {fixed, fixed.size()};
    return {fixed.left(point) + fixed.mid(point + 1), point};
}

// The power of ten of the first digit that is not zero; nothing for zero.
std::optional<int> Order(const DecimalDigits& d)
{
    for (qsizetype i = 0; i < d.Digits.size(); ++i) {
        if (d.Digits[i] != QLatin1Char('0'))
            return int(d.Point - i - 1);
    }
    return std::nullopt;
}

// The digits with the point moved `shift` places to the right, without
// leading zeros before the point, trailing zeros after it, or a bare point.
QString Shifted(DecimalDigits d, int shift)
{
    qsizetype point = d.Point + shift;
    if (point < 0) {
        d.Digits.prepend(QString(-point, QLatin1Char('0')));
        point = 0;
    }
    if (point > d.Digits.size())
        d.Digits.append(QString(point - d.Digits.size(), QLatin1Char('0')));
    QString whole = d.Digits.left(point);
    QString fraction = d.Digits.mid(point);
    while (whole.size() > 1 && whole.front() == QLatin1Char('0'))
        whole.remove(0, 1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    return fraction.isEmpty() ? whole : whole + QLatin1Char('.') + fraction;
}

} // namespace

QString EngineeringValue(double value, int decimals, const QString& unit, UnitWords words)
{
    decimals = std::clamp(decimals, 0, 15);
    const QString fixed = QString::number(std::fabs(value), 'f', decimals);
    const DecimalDigits digits = DigitsOf(fixed);
    const std::optional<int> order = Order(digits);
    const QString sign = value < 0 && order ? QStringLiteral("-") : QString();
    const FieldUnit field = FieldUnitOf(unit);
    if (field.Prefixes.empty()) {
        const QString number = sign + Shifted(digits, 0);
        return unit.isEmpty() ? number : number + QLatin1Char(' ') + unit;
    }
    // The largest prefix the value reaches; below the smallest, the smallest.
    const UnitPrefix* chosen = &field.Prefixes.front();
    for (const UnitPrefix& prefix : field.Prefixes) {
        if (order ? *order + field.FieldExponent >= prefix.Exponent : prefix.Exponent == field.FieldExponent)
            chosen = &prefix;
    }
    const QString number = Shifted(digits, field.FieldExponent - chosen->Exponent);
    QString name;
    if (words == UnitWords::Symbols)
        name = QString::fromUtf16(chosen->Symbol);
    else
        name = QString::fromUtf16(number == QLatin1String("1") ? chosen->Singular : chosen->Plural);
    return sign + number + QLatin1Char(' ') + name;
}

QString SpokenStep(double step, const QString& unit)
{
    // Twelve decimals reach the finest step of every field (10 ps).
    return QStringLiteral("step ") + EngineeringValue(std::fabs(step), 12, unit, UnitWords::Names);
}
