#include "model/TimelineAxis.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

struct UnitRow {
    double Scale;
    const char* Name;
};

// Largest first; a magnitude takes the first unit it reaches.
constexpr std::array<UnitRow, 5> kUnits = {{
    {1.0, "s"},
    {1e-3, "ms"},
    {1e-6, "\xC2\xB5s"},
    {1e-9, "ns"},
    {1e-12, "ps"},
}};

// Decimal text with "." whatever the locale, trailing zeros dropped.
QString Number(double value, int decimals, bool trim)
{
    QString text = QString::number(value, 'f', std::clamp(decimals, 0, 15));
    if (trim && text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

} // namespace

double TTimelineAxis::TickStep(double span, int maxTicks)
{
    if (!std::isfinite(span) || span <= 0 || maxTicks < 1)
        return 0;
    const double raw = span / maxTicks;
    double decade = std::pow(10.0, std::floor(std::log10(raw)));
    for (int round = 0; round < 2; ++round) {
        for (const double factor : {1.0, 2.0, 5.0}) {
            // A hair of tolerance so that a span of exactly 10 steps gets 10 ticks.
            if (factor * decade >= raw * (1 - 1e-9))
                return factor * decade;
        }
        decade *= 10;
    }
    return decade;
}

std::vector<double> TTimelineAxis::Ticks(double t0, double t1, double step, int maxTicks)
{
    std::vector<double> ticks;
    if (!(step > 0) || !std::isfinite(t0) || !std::isfinite(t1) || t1 < t0)
        return ticks;
    // A millionth of a step of tolerance: far from zero the quotient carries
    // rounding noise, and a tick on the view's edge belongs to it.
    const double first = std::ceil(t0 / step - 1e-6);
    const double last = std::floor(t1 / step + 1e-6);
    if (!(last - first <= double(maxTicks)))
        return ticks;
    for (double i = first; i <= last; i += 1)
        ticks.push_back(i * step);
    return ticks;
}

TTimelineAxis::Unit TTimelineAxis::UnitFor(double seconds)
{
    const double magnitude = std::fabs(seconds);
    for (const UnitRow& row : kUnits) {
        if (magnitude >= row.Scale * (1 - 1e-9))
            return {row.Scale, QString::fromUtf8(row.Name)};
    }
    return {kUnits.back().Scale, QString::fromUtf8(kUnits.back().Name)};
}

QString TTimelineAxis::TickLabel(double seconds, double step, double viewMagnitude)
{
    const Unit unit = UnitFor(std::max(std::fabs(viewMagnitude), step));
    const double scaledStep = step / unit.Scale;
    const int decimals = scaledStep > 0 ? int(std::ceil(-std::log10(scaledStep) - 1e-9)) : 0;
    // A tick that lies on zero by the step's measure is zero, not -1e-25.
    const double value = std::fabs(seconds) < step * 1e-6 ? 0.0 : seconds / unit.Scale;
    return Number(value, std::max(0, decimals), false) + QLatin1Char(' ') + unit.Name;
}

QString TTimelineAxis::Format(double seconds)
{
    if (!std::isfinite(seconds))
        return QStringLiteral("?");
    if (seconds == 0)
        return QStringLiteral("0 s");
    const Unit unit = UnitFor(seconds);
    const double value = seconds / unit.Scale;
    // Fifteen significant digits: 250 ps steps on a 1000 s delay still show.
    const int digitsBefore = std::max(1, int(std::floor(std::log10(std::fabs(value)))) + 1);
    return Number(value, 15 - digitsBefore, true) + QLatin1Char(' ') + unit.Name;
}

QString TTimelineAxis::FormatTo(double seconds, double resolution)
{
    if (!std::isfinite(seconds))
        return QStringLiteral("?");
    if (!(resolution > 0) || !std::isfinite(resolution))
        return Format(seconds);
    // A value within the resolution of zero is zero.
    if (std::fabs(seconds) < resolution / 2)
        return QStringLiteral("0 ") + UnitFor(resolution).Name;
    const Unit unit = UnitFor(seconds);
    const int decimals = int(std::ceil(-std::log10(resolution / unit.Scale) - 1e-9));
    return Number(seconds / unit.Scale, std::clamp(decimals, 0, 12), true) + QLatin1Char(' ') + unit.Name;
}
