#include "model/ValueEntry.h"

#include "model/PlusSpinModel.h"
#include "model/TimelineAxis.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>

namespace {

struct Prefix {
    char16_t Letter;
    int Exponent;
};

// Case matters: "m" is milli, "M" mega. Micro has three spellings because
// keyboards without a micro sign give "u", and input methods give either
// the micro sign or the Greek letter.
constexpr Prefix kPrefixes[] = {{u'p', -12}, {u'n', -9}, {u'u', -6}, {u'\u00B5', -6}, {u'\u03BC', -6},
                                {u'm', -3},  {u'k', 3},  {u'M', 6},  {u'G', 9}};

// Units of the panel's other quantities (and the usual ones besides), so
// that "5 V" into a seconds field is called a wrong unit, not an unknown one.
constexpr const char16_t* kKnownUnits[] = {u"s", u"V", u"Hz", u"A", u"W"};

// The exponent is saturated here: any larger one over- or underflows a
// double whatever the mantissa, and the saturation keeps the sum in an int.
constexpr int kExponentLimit = 100000;

std::optional<int> PrefixExponent(QChar c)
{
    for (const Prefix& p : kPrefixes) {
        if (c.unicode() == p.Letter)
            return p.Exponent;
    }
    return std::nullopt;
}

bool IsKnownUnit(QStringView s)
{
    return std::any_of(std::begin(kKnownUnits), std::end(kKnownUnits),
                       [s](const char16_t* u) { return s == QStringView(u); });
}

bool IsAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The number part of a text: sign, digits, point, exponent, as read.
struct NumberPart {
    bool Ok = false;
    std::string Mantissa; // sign, digits and point, ASCII
    int Exponent = 0;
    qsizetype End = 0; // index of the first character after the number
};

NumberPart ReadNumber(QStringView s)
{
    NumberPart n;
    qsizetype i = 0;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
        if (s[i] == u'-')
            n.Mantissa += '-';
        ++i;
    }
    int digits = 0;
    bool point = false;
    while (i < s.size()) {
        if (IsAsciiDigit(s[i])) {
            n.Mantissa += char(s[i].unicode());
            ++digits;
        } else if (s[i] == u'.' && !point) {
            n.Mantissa += '.';
            point = true;
        } else {
            break;
        }
        ++i;
    }
    if (digits == 0)
        return n;
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
        // An 'e' right after the digits can only begin an exponent; one
        // without digits ("3.5e", "1e+") is a malformed number, not a unit.
        ++i;
        bool negative = false;
        if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
            negative = s[i] == u'-';
            ++i;
        }
        int expDigits = 0;
        long long e = 0;
        while (i < s.size() && IsAsciiDigit(s[i])) {
            e = std::min<long long>(e * 10 + (s[i].unicode() - u'0'), kExponentLimit);
            ++expDigits;
            ++i;
        }
        if (expDigits == 0)
            return n;
        n.Exponent = int(negative ? -e : e);
    }
    n.Ok = true;
    n.End = i;
    return n;
}

// Mantissa times ten to `exponent`, rounded once from the exact decimal, so
// "12.5u" gives the same double as "0.0000125" does.
double Scale(const std::string& mantissa, int exponent)
{
    const std::string text = mantissa + 'e' + std::to_string(exponent);
    double value = 0.0;
    const std::from_chars_result read = std::from_chars(text.data(), text.data() + text.size(), value);
    if (read.ec == std::errc::result_out_of_range) {
        // Over- or underflow: which one follows from the size of the whole.
        double m = 0.0;
        std::from_chars(mantissa.data(), mantissa.data() + mantissa.size(), m);
        if (m == 0.0)
            return 0.0;
        const double magnitude = std::log10(std::fabs(m)) + exponent;
        if (magnitude > 0)
            return std::copysign(std::numeric_limits<double>::infinity(), m);
        return 0.0;
    }
    return value;
}

bool IsNotFiniteWord(QStringView s)
{
    if (!s.isEmpty() && (s.front() == u'+' || s.front() == u'-'))
        s = s.mid(1);
    for (const char16_t* word : {u"inf", u"infinity", u"nan"}) {
        if (s.compare(QStringView(word), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// How many decimals the resolution needs to be written exactly (2.5e-10: 11).
int ResolutionDecimals(double resolution)
{
    double scaled = resolution;
    for (int k = 0; k < PlusSpinModel::MaxDecimals; ++k) {
        if (std::round(scaled) >= 1.0 && std::fabs(scaled - std::round(scaled)) <= 1e-6 * scaled)
            return k;
        scaled *= 10.0;
    }
    return PlusSpinModel::MaxDecimals;
}

// The nearest whole multiple of `resolution`, halves away from zero, written
// as the decimal of that multiple and read back, so that a step typed exactly
// gives the very double that the typed text gives.
double RoundToResolution(double value, double resolution)
{
    const double q = std::fabs(value) / resolution;
    if (!std::isfinite(q) || q > 9007199254740992.0) // 2^53: no finer steps to round to
        return value;
    // The quotient of two decimals lands a few units of the last place beside
    // a true half (2.505 / 0.01 = 250.49999999999997); such a quotient counts
    // as the half it stands for.
    const double slack = 8.0 * (std::nextafter(q, std::numeric_limits<double>::infinity()) - q);
    const double n = std::floor(q + 0.5 + slack);
    const QString text = QString::number(n * resolution, 'f', ResolutionDecimals(resolution));
    return std::copysign(text.toDouble(), value) + 0.0;
}

QString Grouped(const QString& digits)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits[i];
    }
    return out;
}

// |value| fixed with `decimals` decimals, the trailing zeros and a bare point
// dropped, the integer part grouped.
QString PlainText(double magnitude, int decimals)
{
    QString text = QString::number(magnitude, 'f', std::clamp(decimals, 0, PlusSpinModel::MaxDecimals));
    qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    point = text.indexOf(QLatin1Char('.'));
    const QString whole = point >= 0 ? text.left(point) : text;
    return Grouped(whole) + (point >= 0 ? text.mid(point) : QString());
}

} // namespace

QString EntryBaseUnit(QStringView fieldUnit)
{
    if (fieldUnit == u"MHz")
        return QStringLiteral("Hz");
    return fieldUnit.toString();
}

int EntryUnitExponent(QStringView fieldUnit)
{
    return fieldUnit == u"MHz" ? 6 : 0;
}

double EntryResolution(int decimals, double savedIncrement)
{
    const double finest = PlusSpinModel::PowerOf(10, -std::clamp(decimals, 0, PlusSpinModel::MaxDecimals));
    const double saved = std::fabs(savedIncrement);
    return std::isfinite(saved) ? std::max(finest, saved) : finest;
}

TypedValue ParseTypedValue(QStringView text, QStringView fieldUnit)
{
    TypedValue out;
    const QStringView s = text.trimmed();
    if (s.isEmpty()) {
        out.Refusal = EntryRefusal::Empty;
        return out;
    }
    if (IsNotFiniteWord(s)) {
        out.Refusal = EntryRefusal::NotFinite;
        return out;
    }
    const NumberPart number = ReadNumber(s);
    if (!number.Ok) {
        out.Refusal = EntryRefusal::NotANumber;
        return out;
    }
    const QStringView suffix = s.mid(number.End).trimmed();
    out.Suffix = suffix.toString();
    // What follows a number directly and could continue it ("1..2", "1,000",
    // "1.5-3") makes the whole no number rather than a number with a unit.
    if (!suffix.isEmpty() && number.End < s.size() && !s[number.End].isSpace()) {
        const QChar next = s[number.End];
        if (IsAsciiDigit(next) || next == u'.' || next == u',' || next == u'+' || next == u'-') {
            out.Refusal = EntryRefusal::NotANumber;
            return out;
        }
    }

    const QString base = EntryBaseUnit(fieldUnit);
    int scale = 0; // the suffix's power of ten over the base unit
    bool withSuffix = false;
    if (!suffix.isEmpty()) {
        const std::optional<int> prefix = PrefixExponent(suffix.front());
        const QStringView afterPrefix = suffix.mid(1);
        if (!base.isEmpty() && suffix == base) {
            withSuffix = true;
        } else if (prefix && (afterPrefix.isEmpty() || afterPrefix == base)) {
            scale = *prefix;
            withSuffix = true;
        } else {
            const bool known = IsKnownUnit(suffix) || (prefix && IsKnownUnit(afterPrefix));
            out.Refusal = known ? EntryRefusal::WrongUnit : EntryRefusal::UnknownUnit;
            return out;
        }
    }
    // A bare number is in the field's unit; a prefixed one or one with the
    // base unit is in the base unit and converted.
    const int toField = withSuffix ? scale - EntryUnitExponent(fieldUnit) : 0;
    const double value = Scale(number.Mantissa, number.Exponent + toField);
    if (!std::isfinite(value)) {
        out.Refusal = EntryRefusal::NotFinite;
        return out;
    }
    if (fieldUnit.isEmpty() && value != std::trunc(value)) {
        out.Refusal = EntryRefusal::FractionOfCount;
        return out;
    }
    out.Value = value + 0.0; // no negative zero
    return out;
}

ResolvedValue ResolveTypedValue(double typed, const EntryLimits& limits)
{
    const bool bounded = limits.Min != limits.Max;
    if (bounded && typed > limits.Max)
        return {EntryOutcome::Clamped, limits.Max, ClampSide::Maximum};
    if (bounded && typed < limits.Min)
        return {EntryOutcome::Clamped, limits.Min, ClampSide::Minimum};
    double value = typed;
    if (limits.Resolution > 0.0 && std::isfinite(limits.Resolution))
        value = RoundToResolution(typed, limits.Resolution);
    // A limit that is off the steps can push the nearest step beyond it.
    if (bounded && value > limits.Max)
        return {EntryOutcome::Clamped, limits.Max, ClampSide::Maximum};
    if (bounded && value < limits.Min)
        return {EntryOutcome::Clamped, limits.Min, ClampSide::Minimum};
    if (value != typed)
        return {EntryOutcome::Rounded, value, ClampSide::None};
    return {EntryOutcome::Exact, typed, ClampSide::None};
}

ValueEntryResult EnterValue(QStringView text, QStringView fieldUnit, const EntryLimits& limits)
{
    ValueEntryResult out;
    const TypedValue typed = ParseTypedValue(text, fieldUnit);
    out.Suffix = typed.Suffix;
    if (typed.Refusal != EntryRefusal::None) {
        out.Outcome = EntryOutcome::Refused;
        out.Refusal = typed.Refusal;
        return out;
    }
    const ResolvedValue resolved = ResolveTypedValue(typed.Value, limits);
    out.Outcome = resolved.Outcome;
    out.Typed = typed.Value;
    out.Value = resolved.Value;
    out.Side = resolved.Side;
    return out;
}

QString EntryValueText(double value, int decimals, QStringView fieldUnit)
{
    decimals = std::clamp(decimals, 0, PlusSpinModel::MaxDecimals);
    // Rounded to what is shown first, so that 0.9999999999 with 8 decimals
    // reads "1 s" and not "1,000 ms".
    const double magnitude = QString::number(std::fabs(value), 'f', decimals).toDouble();
    const QString sign = value < 0 && magnitude > 0 ? QStringLiteral("-") : QString();
    QString text = sign + PlainText(magnitude, decimals);
    if (!fieldUnit.isEmpty())
        text += QLatin1Char(' ') + fieldUnit.toString();
    // Below a second the timing diagram's engineering form follows, to the
    // same decimals: "(12.5 µs)".
    if (fieldUnit == u"s" && magnitude > 0.0 && magnitude < 1.0)
        text += QStringLiteral(" (") + sign +
                TTimelineAxis::FormatTo(magnitude, PlusSpinModel::PowerOf(10, -decimals)) + QLatin1Char(')');
    return text;
}
