/*
 * Converts between the number texts on the wire and values. Both parsers accept only a text they
 * consume whole; the formatter writes fixed-point text with trailing zeros removed.
 */
#include "SimNumber.h"

#include <charconv>
#include <cmath>
#include <cstdio>

std::optional<double> TSimNumber::ParseReal(const std::string& text)
{
    std::string body = text;
    // std::from_chars refuses a leading "+", so one is dropped here. "+-5" therefore reads as -5,
    // while "++5" fails.
    if (!body.empty() && body[0] == '+')
        body.erase(0, 1);
    if (body.empty())
        return std::nullopt;
    // from_chars also reads "inf", "nan" and hexadecimal forms; none of them is a number here.
    for (char c : body) {
        const bool allowed = (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
        if (!allowed)
            return std::nullopt;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), value);
    // The whole text must be consumed and the value must be in range: "1e" stops early, and
    // "1e999" reports out of range.
    if (error != std::errc() || end != body.data() + body.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<long long> TSimNumber::ParseInteger(const std::string& text)
{
    std::string body = text;
    if (!body.empty() && body[0] == '+')
        body.erase(0, 1);
    if (body.empty())
        return std::nullopt;
    long long value = 0;
    const auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), value);
    if (error != std::errc() || end != body.data() + body.size())
        return std::nullopt;
    return value;
}

std::string TSimNumber::FormatReal(double value)
{
    if (value == 0 || !std::isfinite(value))
        return "0";
    char buffer[64];
    // Example: 5e-8 prints as "0.000000050000" and trims to "0.00000005". -1e-13 prints as
    // "-0.000000000000", trims to "-0" and is returned as "0".
    std::snprintf(buffer, sizeof buffer, "%.12f", value);
    std::string text = buffer;
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    if (text == "-0" || text.empty())
        return "0";
    return text;
}
