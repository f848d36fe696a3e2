#pragma once

#include <string>

// One command line as the generator understands it: a header (with "?" for a
// query), a blank and an argument. The header is reduced to its canonical
// spelling so the command tables need to know only one form of each word.
struct TSimCommand {
    bool Valid = false;   // the header could be read
    bool Query = false;   // the header ended in "?"
    std::string Header;   // canonical, e.g. "PULS0:PER", "SYST:AUT", "*IDN"
    std::string Argument; // text after the header, blanks trimmed; a query's trailing "?" removed
    bool HasArgument = false;

    // Reads one received line (without its line end). Never throws.
    static TSimCommand Parse(const std::string& line);

    // Canonical form of one header word, empty when the word is unknown.
    static std::string CanonicalWord(const std::string& upperWord);
};
