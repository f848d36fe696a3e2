// The number texts of the wire and of the settings snapshot, for any double.
// The general number text follows its format rules and reads back as the same
// double to 15 significant digits; the fixed texts have exactly their decimals
// and lie within half a unit of the last decimal; counts round halves to even.

#include "FuzzCheck.h"

#include "settings/WireFormat.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::string Scientific15(double x)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.14e", x);
    return buffer;
}

void CheckGeneral(double x)
{
    const std::string text = GeneralNumberText(x).toStdString();
    const std::string note = "value " + Scientific15(x) + " text " + text;
    if (!std::isfinite(x)) {
        FUZZ_CHECK(text == (std::isnan(x) ? "NAN" : (x < 0 ? "-INF" : "INF")), note);
        return;
    }
    // The fifteen-digit rounding decides the digits and the notation.
    // (A negative zero is written "0", like zero.)
    const std::string rounded = Scientific15(x + 0.0);
    const int exponent = std::atoi(rounded.c_str() + rounded.find('e') + 1);
    const bool zero = x == 0;
    const bool fixed = zero || (exponent >= -4 && exponent < 15);

    size_t at = 0;
    FUZZ_CHECK(text.empty() || text[0] != '+', note);
    if (!text.empty() && text[0] == '-') {
        FUZZ_CHECK(x < 0, note);
        ++at;
    } else {
        FUZZ_CHECK(!(x < 0) || zero, note);
    }
    std::string significant; // the digits without leading zeros
    if (fixed) {
        // (0|[1-9][0-9]*)(.[0-9]*[1-9])?
        FUZZ_CHECK(at < text.size() && IsDigit(text[at]), note);
        FUZZ_CHECK(text[at] != '0' || at + 1 == text.size() || text[at + 1] == '.', note + " leading zero");
        for (; at < text.size() && IsDigit(text[at]); ++at)
            if (!significant.empty() || text[at] != '0')
                significant += text[at];
        if (at < text.size()) {
            FUZZ_CHECK(text[at] == '.', note);
            ++at;
            FUZZ_CHECK(at < text.size(), note + " trailing point");
            for (; at < text.size(); ++at) {
                FUZZ_CHECK(IsDigit(text[at]), note);
                if (!significant.empty() || text[at] != '0')
                    significant += text[at];
            }
            FUZZ_CHECK(text.back() != '0', note + " trailing zero");
        }
        FUZZ_CHECK(!zero || text == "0", note);
    } else {
        // [1-9](.[0-9]*[1-9])?E-?[1-9][0-9]*
        FUZZ_CHECK(at < text.size() && text[at] >= '1' && text[at] <= '9', note);
        significant += text[at++];
        if (text[at] == '.') {
            ++at;
            while (at < text.size() && IsDigit(text[at]))
                significant += text[at++];
            FUZZ_CHECK(significant.size() > 1 && significant.back() != '0', note + " mantissa");
        }
        FUZZ_CHECK(at < text.size() && text[at] == 'E', note + " no capital E");
        ++at;
        if (at < text.size() && text[at] == '-')
            ++at;
        FUZZ_CHECK(at < text.size() && text[at] >= '1' && text[at] <= '9', note + " exponent");
        for (; at < text.size(); ++at)
            FUZZ_CHECK(IsDigit(text[at]), note);
        FUZZ_CHECK(std::atoi(text.c_str() + text.find('E') + 1) == exponent, note);
    }
    while (!significant.empty() && significant.back() == '0' && !fixed)
        significant.pop_back();
    FUZZ_CHECK(significant.size() <= 15, note + " more than 15 significant digits");

    // Read back: the same double to fifteen significant digits. The largest
    // doubles round up past the largest finite one, which no text of fifteen
    // digits can avoid.
    errno = 0;
    const double back = std::strtod(text.c_str(), nullptr);
    // A tie may round either way: the text is within half a unit of the
    // fifteenth digit (plus the last bit of the double it reads back as).
    if (std::fabs(x) < 1.79769313486231e308) {
        FUZZ_CHECK(std::isfinite(back), note);
        const double unit = std::pow(10.0, exponent - 14);
        const double slack = 2 * (std::nextafter(std::fabs(x), INFINITY) - std::fabs(x));
        FUZZ_CHECK(std::fabs(back - x) <= 0.5 * unit * (1 + 1e-12) + slack,
                   note + " reads back as " + Scientific15(back));
    }
}

void CheckFixed(double x, int decimals)
{
    const std::string text = FixedText(x, decimals).toStdString();
    const double value = std::isfinite(x) ? x : 0.0;
    const std::string note = "value " + Scientific15(x) + " decimals " + std::to_string(decimals) + " text " + text;
    size_t at = 0;
    if (!text.empty() && text[0] == '-')
        ++at;
    const size_t wholeStart = at;
    while (at < text.size() && IsDigit(text[at]))
        ++at;
    FUZZ_CHECK(at > wholeStart, note);
    if (decimals > 0) {
        FUZZ_CHECK(at < text.size() && text[at] == '.', note);
        FUZZ_CHECK(text.size() - at - 1 == size_t(decimals), note);
        for (++at; at < text.size(); ++at)
            FUZZ_CHECK(IsDigit(text[at]), note);
    } else {
        FUZZ_CHECK(at == text.size(), note);
    }
    const double back = std::strtod(text.c_str(), nullptr);
    FUZZ_CHECK(text[0] != '-' || back != 0, note + " negative zero");
    const double half = 0.5 * std::pow(10.0, -decimals);
    FUZZ_CHECK(std::fabs(back - value) <= half * (1 + 1e-9) + std::fabs(value) * 4e-16, note);
}

void CheckCounts(double x)
{
    const double even = RoundHalfEven(x);
    if (std::isfinite(x)) {
        FUZZ_CHECK(even == std::nearbyint(x), "value " + Scientific15(x));
        const double low = std::numeric_limits<qint32>::min();
        const double high = std::numeric_limits<qint32>::max();
        FUZZ_CHECK(RoundToInt32(x) == qint32(std::fmin(std::fmax(even, low), high)), "value " + Scientific15(x));
        FUZZ_CHECK(RoundToUInt32(x) == quint32(std::fmin(std::fmax(even, 0.0), 4294967295.0)),
                   "value " + Scientific15(x));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    while (input.remaining_bytes() > 0) {
        double x = 0;
        // Half the values from raw bits (every double, NaN and infinities
        // included), half as the panel's values are: a whole number scaled
        // by a power of ten.
        if (input.ConsumeBool()) {
            const uint64_t bits = input.ConsumeIntegral<uint64_t>();
            std::memcpy(&x, &bits, sizeof x);
        } else {
            x = double(input.ConsumeIntegralInRange<int64_t>(-999999999999999LL, 999999999999999LL)) /
                std::pow(10.0, input.ConsumeIntegralInRange<int>(0, 20));
        }
        CheckGeneral(x);
        CheckFixed(x, input.ConsumeIntegralInRange<int>(0, 18));
        CheckCounts(x);
    }
    return 0;
}
