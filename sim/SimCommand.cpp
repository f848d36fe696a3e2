/*
 * Parses one command line for the simulated generator into a TSimCommand. The line is trimmed and
 * split at its first blank or tab into a header and an argument. A trailing "?" on the header
 * marks a query, and the header is then upper-cased. A header starting with "*" is kept whole; any
 * other header is split at colons and each word is mapped to its short form through the Words
 * table, with a first word starting "PULS" mapped through CanonicalPulse. Any word that cannot be
 * mapped returns the command before Valid is set.
 */
#include "SimCommand.h"

#include <array>
#include <cctype>

namespace {

// Only spaces and tabs count as blanks, so a CR or LF stays in the text; "  a\t" gives "a", and an
// all-blank line gives "".
std::string Trim(const std::string& text)
{
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

std::string Upper(std::string text)
{
    // The cast to unsigned char keeps bytes above 127 from reaching toupper as negative values,
    // which it does not accept.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

struct TWord {
    const char* Canonical; // the short form, used in the command tables
    const char* Long;      // the long form, also accepted
};

// Every header word the generator knows. A word is accepted in its short form
// or its long form, in any letter case; nothing in between.
constexpr std::array<TWord, 35> Words{{
    {"STAT", "STATE"},     {"PER", "PERIOD"},   {"BCO", "BCOUNT"},      {"MOD", "MODE"},      {"PCO", "PCOUNT"},
    {"OCO", "OCOUNT"},     {"COUN", "COUNTER"}, {"COUN", "COUNT"},      {"CL", "CLEAR"},      {"PULSES", "PULSES"},
    {"TRIG", "TRIGGER"},   {"GATE", "GATE"},    {"EXT", "EXTERNAL"},    {"EDG", "EDGE"},      {"LEV", "LEVEL"},
    {"LOG", "LOGIC"},      {"POL", "POLARITY"}, {"SYST", "SYSTEM"},     {"AUT", "AUTOSTART"}, {"ICL", "ICLOCK"},
    {"OCL", "OCLOCK"},     {"RAT", "RATE"},     {"OPT", "OPTION"},      {"DEL", "DELAY"},     {"WIDT", "WIDTH"},
    {"CMOD", "CMODE"},     {"SYNC", "SYNC"},    {"WCO", "WCOUNT"},      {"CGAT", "CGATE"},    {"OUTP", "OUTPUT"},
    {"AMPL", "AMPLITUDE"}, {"MUX", "MUX"},      {"CAL", "CALIBRATION"}, {"TYPE", "TYPE"},     {"AUT", "AUTO"},
}};

// "PULS", "PULSE" followed by a channel number 0 to 8 gives "PULS" and the digit.
std::string CanonicalPulse(const std::string& word)
{
    // Walks back over trailing digits: "PULSE3" splits into "PULSE" and "3" and gives "PULS3",
    // while "PULS12" (two digits), "PULS" (no digit) and "PULS9" all give "".
    std::size_t digits = word.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(word[digits - 1])))
        --digits;
    const std::string stem = word.substr(0, digits);
    const std::string number = word.substr(digits);
    if ((stem != "PULS" && stem != "PULSE") || number.size() != 1 || number[0] > '8')
        return {};
    return "PULS" + number;
}

} // namespace

std::string TSimCommand::CanonicalWord(const std::string& upperWord)
{
    // The first match wins; "AUT" is listed for both AUTOSTART and AUTO, and "COUN" for both
    // COUNTER and COUNT, so each pair maps to one short form.
    for (const TWord& w : Words) {
        if (upperWord == w.Canonical || upperWord == w.Long)
            return w.Canonical;
    }
    return {};
}

TSimCommand TSimCommand::Parse(const std::string& line)
{
    TSimCommand command;
    const std::string text = Trim(line);
    const std::size_t blank = text.find_first_of(" \t");
    std::string header = text.substr(0, blank);
    // With no blank, find_first_of gives npos, the header is the whole text and there is no
    // argument.
    if (blank != std::string::npos) {
        command.Argument = Trim(text.substr(blank));
        command.HasArgument = !command.Argument.empty();
    }
    if (!header.empty() && header.back() == '?') {
        command.Query = true;
        header.pop_back();
        // The panel appends its "?" to a query that already carries one before
        // its argument (":PULS0:COUN:COUN? TCNTS?"); that second mark means nothing.
        if (command.HasArgument && command.Argument.back() == '?') {
            command.Argument.pop_back();
            // Trimmed again because a blank may sit before the removed "?".
            command.Argument = Trim(command.Argument);
            command.HasArgument = !command.Argument.empty();
        }
    }
    header = Upper(header);
    if (header.empty())
        return command;

    if (header[0] == '*') {
        command.Header = header;
        // A lone "*" is not a valid command.
        command.Valid = header.size() > 1;
        return command;
    }

    if (header[0] == ':')
        header.erase(0, 1);
    std::string canonical;
    std::size_t start = 0;
    bool first = true;
    while (true) {
        const std::size_t colon = header.find(':', start);
        const std::string word = header.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        std::string mapped;
        // rfind with position 0 is a prefix test, and only the first word is tried as a pulse
        // channel.
        if (first && word.rfind("PULS", 0) == 0)
            mapped = CanonicalPulse(word);
        else
            mapped = CanonicalWord(word);
        // An empty word, as in ":PER:" or "PER::MOD", also maps to "" and ends the parse.
        if (mapped.empty())
            return command;
        // ":puls2:width" builds "PULS2:WIDT".
        canonical += (first ? "" : ":") + mapped;
        first = false;
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
    command.Header = canonical;
    command.Valid = true;
    return command;
}
