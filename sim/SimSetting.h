#pragma once

#include <string>
#include <utility>
#include <vector>

// One stored setting of the generator: its canonical header, what values it
// takes and its value after power-up. The instrument's tables are lists of these.
struct TSimSetting {
    enum class TKind {
        Keyword, // one of Tokens (or an alias spelling), any letter case; replies the token
        Real,    // a number between Min and Max; replies plain decimal text
        Count,   // a whole number between Min and Max; replies decimal digits
        Flag     // 1, 0, ON or OFF; replies 1 or 0
    };

    std::string Header;
    TKind Kind = TKind::Keyword;
    std::vector<std::string> Tokens;
    std::vector<std::pair<std::string, std::string>> Aliases; // accepted spelling -> token
    double Min = 0;
    double Max = 0;
    std::string Default;
};
