#pragma once

#include <optional>
#include <string>

// Number texts on the wire: what the simulator accepts in a set command and
// how it writes a number into a reply.
class TSimNumber {
public:
    // A finite decimal number, optionally signed, with an optional exponent
    // ("0.001000000", "-1.25E-7", "5E-8"). Anything else, a comma included, fails.
    static std::optional<double> ParseReal(const std::string& text);
    // A whole number in plain decimal digits, optionally signed.
    static std::optional<long long> ParseInteger(const std::string& text);
    // Plain decimal text without exponent, at most twelve decimals, no trailing
    // zeros and no trailing point ("0.00000005", "2.5", "1000").
    static std::string FormatReal(double value);
};
