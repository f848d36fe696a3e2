// A reply as the port hands it over: any bytes. The reply text keeps every
// byte but the trailing ones up to a blank; the typed conversions accept the
// whole of a decimal number or nothing; the shown form of a reply is one line
// that gives back exactly the reply.

#include "FuzzCheck.h"

#include "link/CommLog.h"
#include "link/Communication.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// [+-]?digits
bool WholeNumberText(const std::string& s)
{
    size_t at = 0;
    if (at < s.size() && (s[at] == '+' || s[at] == '-'))
        ++at;
    if (at == s.size())
        return false;
    for (; at < s.size(); ++at)
        if (!IsDigit(s[at]))
            return false;
    return true;
}

// [+-]?(digits[.digits?]|.digits)([eE][+-]?digits)?
bool DecimalNumberText(const std::string& s)
{
    size_t at = 0;
    if (at < s.size() && (s[at] == '+' || s[at] == '-'))
        ++at;
    size_t digits = 0;
    while (at < s.size() && IsDigit(s[at])) {
        ++at;
        ++digits;
    }
    if (at < s.size() && s[at] == '.') {
        ++at;
        while (at < s.size() && IsDigit(s[at])) {
            ++at;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (at < s.size() && (s[at] == 'e' || s[at] == 'E')) {
        ++at;
        if (at < s.size() && (s[at] == '+' || s[at] == '-'))
            ++at;
        size_t exponentDigits = 0;
        while (at < s.size() && IsDigit(s[at])) {
            ++at;
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            return false;
    }
    return at == s.size();
}

// Undoes CommLog::ShownReply; false when the text holds no well-formed code.
bool Unshown(const QString& shown, QString& reply)
{
    reply.clear();
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (shown.at(i) != QLatin1Char('<')) {
            reply += shown.at(i);
            continue;
        }
        const qsizetype close = shown.indexOf(QLatin1Char('>'), i);
        if (close < 0)
            return false;
        const QString code = shown.mid(i + 1, close - i - 1);
        if (code == QLatin1String("CR")) {
            reply += QLatin1Char('\r');
        } else if (code == QLatin1String("LF")) {
            reply += QLatin1Char('\n');
        } else {
            bool ok = false;
            const uint u = code.toUInt(&ok, 16);
            if (!ok || code.size() != 2 || code != code.toUpper())
                return false;
            reply += QChar(char16_t(u));
        }
        i = close;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    const QByteArray bytes = fuzzcheck::Bytes(data, size);
    const std::string note = "bytes " + fuzzcheck::Show(QString::fromLatin1(bytes));

    // The reply text: every byte as Latin-1, the trailing ones up to a blank removed.
    const QString reply = Communication::ConvertReply(bytes);
    qsizetype end = bytes.size();
    while (end > 0 && static_cast<unsigned char>(bytes.at(end - 1)) <= 32)
        --end;
    FUZZ_CHECK(reply == QString::fromLatin1(bytes.left(end)), note);

    // The typed conversions see the reply ("0" when empty) without what is at
    // most a blank at either end.
    QByteArray typed = reply.toLatin1();
    if (typed.isEmpty())
        typed = "0";
    qsizetype start = 0;
    while (start < typed.size() && static_cast<unsigned char>(typed.at(start)) <= 32)
        ++start;
    typed = typed.mid(start);
    const std::string text = typed.toStdString();

    qint32 i32 = -1;
    const bool intOk = Communication::ToInt(typed, i32);
    qint64 i64 = -1;
    const bool int64Ok = Communication::ToInt64(typed, i64);
    if (WholeNumberText(text)) {
        errno = 0;
        const long long parsed = std::strtoll(text.c_str(), nullptr, 10);
        const bool fits64 = errno != ERANGE;
        FUZZ_CHECK(int64Ok == fits64, note);
        if (fits64)
            FUZZ_CHECK(i64 == parsed, note);
        const bool fits32 = fits64 && parsed >= INT32_MIN && parsed <= INT32_MAX;
        FUZZ_CHECK(intOk == fits32, note);
        if (fits32)
            FUZZ_CHECK(i32 == parsed, note);
    } else {
        FUZZ_CHECK(!intOk && i32 == -1, note + " taken as a whole number");
        FUZZ_CHECK(!int64Ok && i64 == -1, note + " taken as a whole number");
    }

    double value = -1;
    const bool floatOk = Communication::ToFloat(typed, value);
    if (DecimalNumberText(text)) {
        errno = 0;
        const double parsed = std::strtod(text.c_str(), nullptr);
        // Past the range of a double either answer is fair; inside it the
        // conversion must take the number and give the nearest double.
        if (errno != ERANGE && std::isfinite(parsed)) {
            FUZZ_CHECK(floatOk, note + " refused");
            FUZZ_CHECK(value == parsed, note + " gave " + std::to_string(value));
        }
    } else {
        FUZZ_CHECK(!floatOk && value == -1, note + " taken as a number");
    }
    if (floatOk)
        FUZZ_CHECK(std::isfinite(value), note);

    // The shown reply is one line of visible characters that gives back the reply.
    const QString shown = CommLog::ShownReply(reply);
    for (const QChar c : shown) {
        const char16_t u = c.unicode();
        FUZZ_CHECK(u >= 32 && !(u >= 127 && u < 160), note + " shown " + fuzzcheck::Show(shown));
    }
    QString back;
    FUZZ_CHECK(Unshown(shown, back) && back == reply, note + " shown " + fuzzcheck::Show(shown));
    return 0;
}
