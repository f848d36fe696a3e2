/*
 * Writes numbers for the command language without using the locale. FixedText rounds the shortest
 * decimal spelling of a value to a set count of decimals, and PeriodText, TimeText and LevelText
 * fix that count. GeneralNumberText gives up to 15 significant digits. WireDecimals maps a
 * set-command header to the decimals those writers use, from two header tables. The rounding
 * helpers turn doubles into 32-bit counts, with halves to even and values pinned at the ends of
 * the range.
 */
#include "settings/WireFormat.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace {

QString NonFiniteText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// Adds one unit in the last place of a string of decimal digits; returns true
// when the carry runs out of the front ("99" → "00", carry).
bool IncrementDigits(QString& digits)
{
    // Walks from the last digit: each 9 becomes 0 and passes the carry on, so "129" becomes "130"
    // and "99" becomes "00" with the carry returned.
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits.at(i) == QLatin1Char('9')) {
            digits[i] = QLatin1Char('0');
            continue;
        }
        digits[i] = QChar(digits.at(i).unicode() + 1);
        return false;
    }
    return true;
}

// The set commands whose number has decimals, with the text function that
// writes it (SystemCommands and ChannelCommands): upper case, channel
// headers without ":PULSn".
struct HeaderDecimals {
    const char* Header;
    int Decimals;
};

// Whole headers, matched as they stand; the channel entries below are suffixes that follow
// ":PULSn".
constexpr HeaderDecimals kSystemDecimals[] = {
    {":PULS0:PER", kPeriodDecimals},     {":PULS0:TRIG:LEV", kLevelDecimals}, {":PULS0:EXT:LEV", kLevelDecimals},
    {":PULS0:GATE:LEV", kLevelDecimals}, {":PULS0:ICL:LEV", kLevelDecimals},
};

constexpr HeaderDecimals kChannelDecimals[] = {
    {":DEL", kTimeDecimals},
    {":WIDT", kTimeDecimals},
    {":OUTP:AMPL", kLevelDecimals},
};

bool AllZero(const QString& digits)
{
    for (QChar c : digits) {
        if (c != QLatin1Char('0'))
            return false;
    }
    return true;
}

} // namespace

QString FixedText(double value, int decimals)
{
    if (decimals < 0)
        decimals = 0;
    // NaN and infinities are written as zero with the requested decimals.
    if (!std::isfinite(value))
        value = 0.0;
    // QString::number always formats in the C locale.
    QString text = QString::number(std::fabs(value), 'f', QLocale::FloatingPointShortest);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? text : text.left(point);
    QString fraction = point < 0 ? QString() : text.mid(point + 1);

    bool roundUp = false;
    if (fraction.size() > decimals) {
        // Trace: 9.996 at two decimals has fraction "996"; the dropped '6' rounds up, "999"
        // carries out to "000", a leading 1 gives "1000", and the point goes two digits from the
        // end: "10.00".
        roundUp = fraction.at(decimals) >= QLatin1Char('5');
        fraction.truncate(decimals);
    } else {
        fraction += QString(decimals - fraction.size(), QLatin1Char('0'));
    }
    QString digits = whole + fraction;
    if (roundUp && IncrementDigits(digits))
        digits.prepend(QLatin1Char('1'));

    const qsizetype wholeLength = digits.size() - decimals;
    QString out = digits.left(wholeLength);
    if (decimals > 0)
        out += QLatin1Char('.') + digits.mid(wholeLength);
    // -0.004 at two decimals leaves digits "000", so no minus sign is written.
    if (value < 0 && !AllZero(digits))
        out.prepend(QLatin1Char('-'));
    return out;
}

QString PeriodText(double seconds)
{
    return FixedText(seconds, kPeriodDecimals);
}

QString TimeText(double seconds)
{
    return FixedText(seconds, kTimeDecimals);
}

QString LevelText(double volts)
{
    return FixedText(volts, kLevelDecimals);
}

std::optional<int> WireDecimals(const QString& header)
{
    const QString key = header.toUpper();
    for (const HeaderDecimals& system : kSystemDecimals) {
        if (key == QLatin1String(system.Header))
            return system.Decimals;
    }
    // ":PULSn" and the channel's suffix, n from 1 to 8.
    const QLatin1String prefix(":PULS");
    // Needs the channel digit and at least one suffix character. The digit test then keeps out
    // ":PULS0" and channels above 8, so ":puls3:del" becomes channel 3 with suffix ":DEL".
    if (key.size() < prefix.size() + 2 || !key.startsWith(prefix))
        return std::nullopt;
    const QChar digit = key.at(prefix.size());
    if (digit < QLatin1Char('1') || digit > QLatin1Char('8'))
        return std::nullopt;
    const QString suffix = key.mid(prefix.size() + 1);
    for (const HeaderDecimals& channel : kChannelDecimals) {
        if (suffix == QLatin1String(channel.Header))
            return channel.Decimals;
    }
    return std::nullopt;
}

QString DecimalText(qint64 value)
{
    return QString::number(value);
}

QString GeneralNumberText(double value)
{
    if (!std::isfinite(value))
        return NonFiniteText(value);
    if (value == 0.0)
        return QStringLiteral("0");

    // Fifteen significant digits, correctly rounded: "d.dddddddddddddde-07".
    const QString scientific = QString::number(std::fabs(value), 'e', 14);
    const qsizetype e = scientific.indexOf(QLatin1Char('e'));
    QString digits = scientific.left(e);
    digits.remove(1, 1); // the point after the first digit
    const int exponent = scientific.mid(e + 1).toInt();
    // Trailing zeros are dropped, so 2.5e-10 leaves digits "25" and exponent -10, written as
    // "2.5E-10".
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);

    QString out;
    if (exponent >= -4 && exponent < 15) {
        if (exponent >= 0) {
            const qsizetype wholeLength = exponent + 1;
            if (digits.size() <= wholeLength) {
                // Pads whole numbers: digits "15" at exponent 3 become "1500".
                out = digits + QString(wholeLength - digits.size(), QLatin1Char('0'));
            } else {
                out = digits.left(wholeLength) + QLatin1Char('.') + digits.mid(wholeLength);
            }
        } else {
            // Small magnitudes: exponent -3 with digits "1" gives "0.001".
            out = QStringLiteral("0.") + QString(-exponent - 1, QLatin1Char('0')) + digits;
        }
    } else {
        out = digits.left(1);
        if (digits.size() > 1)
            out += QLatin1Char('.') + digits.mid(1);
        out += QLatin1Char('E') + QString::number(exponent);
    }
    if (value < 0)
        out.prepend(QLatin1Char('-'));
    return out;
}

double RoundHalfEven(double value)
{
    if (!std::isfinite(value))
        return value;
    const double below = std::floor(value);
    const double rest = value - below;
    if (rest < 0.5)
        return below;
    if (rest > 0.5)
        return below + 1.0;
    // An exact half takes whichever of below and below + 1 is even: 2.5 gives 2, 3.5 gives 4, and
    // -1.5 gives -2.
    return std::fmod(below, 2.0) == 0.0 ? below : below + 1.0;
}

quint32 RoundToUInt32(double value)
{
    const double rounded = RoundHalfEven(value);
    // NaN passes through RoundHalfEven unchanged, so NaN and every value that rounds to zero or
    // below give 0.
    if (std::isnan(rounded) || rounded <= 0.0)
        return 0;
    // Everything from 2^32 - 1 up is pinned to the maximum.
    if (rounded >= double(std::numeric_limits<quint32>::max()))
        return std::numeric_limits<quint32>::max();
    return quint32(rounded);
}

qint32 RoundToInt32(double value)
{
    const double rounded = RoundHalfEven(value);
    // NaN gives 0; values beyond either end of the qint32 range are pinned to that end.
    if (std::isnan(rounded))
        return 0;
    if (rounded <= double(std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    if (rounded >= double(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    return qint32(rounded);
}

quint32 Low32(qint64 value)
{
    // Keeps the low word: -1 gives 4294967295, and 2^32 + 5 gives 5.
    return quint32(quint64(value) & 0xFFFFFFFFu);
}
