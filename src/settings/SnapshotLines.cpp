/*
 * Formats settings snapshot lines: comment lines, the dated first line, and a step's "header
 * value" line whose number text is chosen by the step's form. Every value line passes through
 * Line, which gives empty text for a step with no header or no form.
 */
#include "settings/SnapshotLines.h"

#include <cmath>

#include "platform/SystemDateTime.h"
#include "settings/WireFormat.h"

namespace {

QString Line(const ReadStep& step, const QString& value)
{
    if (step.SnapshotHeader.isEmpty() || step.Form == SnapshotForm::None)
        return QString();
    return step.SnapshotHeader + QLatin1Char(' ') + value;
}

} // namespace

QString SnapshotComment(const QString& text)
{
    return QStringLiteral("// ") + text;
}

QString SnapshotDateLine(const QDateTime& when)
{
    return SnapshotComment(platform::SystemDateTimeText(when));
}

QString SnapshotReplyLine(const ReadStep& step, const QString& reply)
{
    return Line(step, reply);
}

QString SnapshotNumberLine(const ReadStep& step, double value)
{
    if (step.Form == SnapshotForm::Decimal) {
        // A count held as a double; the 32-bit fields never come near the clamp.
        const double whole = RoundHalfEven(value);
        const double limit = 9.0e18;
        // NaN writes 0 and values past ±9e18 are held there, because converting a double outside
        // qint64's range is undefined.
        const double held = std::isnan(whole) ? 0.0 : (whole > limit ? limit : (whole < -limit ? -limit : whole));
        return Line(step, DecimalText(qint64(held)));
    }
    return Line(step, GeneralNumberText(value));
}

QString SnapshotCountLine(const ReadStep& step, qint64 value)
{
    // A count in General form, such as the M43 input clock rate, takes the general number text;
    // every other form takes the decimal text.
    if (step.Form == SnapshotForm::General)
        return Line(step, GeneralNumberText(double(value)));
    return Line(step, DecimalText(value));
}
