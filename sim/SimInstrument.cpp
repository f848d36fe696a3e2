/*
 * Simulates the generator's command interpreter over one flat table of settings, built once for
 * the model's family and channel count. The constructor fills FSettings through BuildTables,
 * copies each row's default into FValues at the same index, and copies that vector into every
 * memory bin. Execute splits a line at ";" and passes each part to ExecuteCommand. ExecuteCommand
 * parses the part, folds elapsed pulses into the shot counter, tries the commands with their own
 * logic in ExecuteSpecial, and otherwise looks the header up in the table to reply its value or
 * store one checked by Accept. The shot count is never ticked: ShotCount computes it on demand
 * from FCountBase, FAnchor and the period.
 */
#include "SimInstrument.h"

#include "SimNumber.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

// Execute compares each part's reply with the two error codes to decide whether the rest of the
// line still runs.
const char* const Ok = "ok";
const char* const UnknownCommand = "?1";
const char* const BadValue = "?2";

// Casting to unsigned char keeps bytes above 0x7F from reaching std::toupper as negative values,
// which it does not define.
std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The builders below each make one table row and set only the fields of their kind. Default is
// stored already in the text a query replies, so FValues can start as plain copies of the
// defaults.
TSimSetting Keyword(std::string header, std::vector<std::string> tokens, std::string initial)
{
    TSimSetting s;
    s.Header = std::move(header);
    s.Kind = TSimSetting::TKind::Keyword;
    s.Tokens = std::move(tokens);
    s.Default = std::move(initial);
    return s;
}

// The default goes through FormatReal, the same path Accept uses for a value set later, so
// 0.000001 is stored as "0.000001" and 0 as "0".
TSimSetting Real(std::string header, double min, double max, double initial)
{
    TSimSetting s;
    s.Header = std::move(header);
    s.Kind = TSimSetting::TKind::Real;
    s.Min = min;
    s.Max = max;
    s.Default = TSimNumber::FormatReal(initial);
    return s;
}

// Integer limits are kept in the shared double fields Min and Max, and Accept compares the parsed
// integer as a double too.
TSimSetting Count(std::string header, long long min, long long max, long long initial)
{
    TSimSetting s;
    s.Header = std::move(header);
    s.Kind = TSimSetting::TKind::Count;
    s.Min = static_cast<double>(min);
    s.Max = static_cast<double>(max);
    s.Default = std::to_string(initial);
    return s;
}

TSimSetting Flag(std::string header, bool initial)
{
    TSimSetting s;
    s.Header = std::move(header);
    s.Kind = TSimSetting::TKind::Flag;
    s.Default = initial ? "1" : "0";
    return s;
}

// For example, channel 3 and "DEL" give "PULS3:DEL", which is the canonical form Find compares
// against.
std::string ChannelHeader(int channel, const char* suffix)
{
    return "PULS" + std::to_string(channel) + ":" + suffix;
}

// Trigger and gate thresholds, amplitudes and the clock level share the
// front panel's limits.
constexpr double ThresholdMin = 0.2;
constexpr double ThresholdMax = 15;
constexpr double AmplitudeMin = 2;
constexpr double AmplitudeMax = 20;

} // namespace

TSimInstrument::TSimInstrument(TSimModel model, TSimIdentity identity, std::string outputType, bool bareClockReply)
    : FModel(std::move(model)), FIdentity(std::move(identity)), FOutputType(std::move(outputType)),
      FBareClockReply(bareClockReply)
{
    // BuildTables must run before the defaults are copied, because FValues takes one entry per row
    // in table order and index i must belong to FSettings[i].
    BuildTables();
    for (const TSimSetting& s : FSettings)
        FValues.push_back(s.Default);
    // With BinCount 12 this makes 13 bins. *SAV writes only 1..12, so bin 0 keeps the defaults for
    // *RCL 0.
    FBins.assign(BinCount + 1, FValues);
}

void TSimInstrument::BuildTables()
{
    // The order of these calls fixes the table order, which is also the order Settings() lists the
    // rows in.
    AddSystemSettings();
    AddTriggerSettings();
    FSettings.push_back(Flag("SYST:AUT", false));
    AddClockSettings();
    for (int channel = 1; channel <= FModel.ChannelCount(); ++channel)
        AddChannelSettings(channel);
}

void TSimInstrument::AddSystemSettings()
{
    const TSimRanges& r = FModel.Ranges();
    // COUN:STAT is added only where HasCounter holds, which is every family but M41. The burst,
    // pulse and off counts run from 1 to the family's CountMax.
    if (HasCounter())
        FSettings.push_back(Flag("PULS0:COUN:STAT", false));
    FSettings.push_back(Real("PULS0:PER", r.PeriodMin, r.PeriodMax, 0.001));
    FSettings.push_back(Count("PULS0:BCO", 1, r.CountMax, 1));
    FSettings.push_back(Keyword("PULS0:MOD", {"NORM", "SING", "BURS", "DCYC"}, "NORM"));
    FSettings.push_back(Count("PULS0:PCO", 1, r.CountMax, 1));
    FSettings.push_back(Count("PULS0:OCO", 1, r.CountMax, 1));
}

void TSimInstrument::AddTriggerSettings()
{
    // M41 gets one set of EXT rows and returns early. Every other family gets separate TRIG and
    // GATE rows, with all levels bounded by ThresholdMin..ThresholdMax and defaulting to 2.5.
    if (FModel.Family() == TSimFamily::M41) {
        // One external input serves as trigger or gate.
        FSettings.push_back(Keyword("PULS0:EXT:MOD", {"DIS", "TRIG", "GAT"}, "DIS"));
        FSettings.push_back(Keyword("PULS0:EXT:EDG", {"FALL", "RIS"}, "RIS"));
        FSettings.push_back(Real("PULS0:EXT:LEV", ThresholdMin, ThresholdMax, 2.5));
        FSettings.push_back(Keyword("PULS0:EXT:POL", {"LOW", "HIGH"}, "LOW"));
        return;
    }
    FSettings.push_back(Keyword("PULS0:TRIG:MOD", {"DIS", "TRIG"}, "DIS"));
    FSettings.push_back(Keyword("PULS0:TRIG:EDG", {"FALL", "RIS"}, "RIS"));
    FSettings.push_back(Real("PULS0:TRIG:LEV", ThresholdMin, ThresholdMax, 2.5));
    FSettings.push_back(Keyword("PULS0:GATE:MOD", {"DIS", "PULS", "OUTP", "CHAN"}, "DIS"));
    FSettings.push_back(Keyword("PULS0:GATE:LOG", {"LOW", "HIGH"}, "LOW"));
    FSettings.push_back(Real("PULS0:GATE:LEV", ThresholdMin, ThresholdMax, 2.5));
}

void TSimInstrument::AddClockSettings()
{
    // M43 gets its own ICL rows and OCL list, and M32 and M41 get none. The remaining cases,
    // unknown models included, break out to the shared ICL and OCL rows below.
    switch (FModel.Family()) {
    case TSimFamily::M43:
        FSettings.push_back(Keyword("PULS0:ICL:MOD", {"INT", "EXT", "XPL"}, "INT"));
        FSettings.push_back(Count("PULS0:ICL:RAT", 10, 100, 10));
        FSettings.push_back(Real("PULS0:ICL:LEV", 0.02, 2.5, 0.5));
        FSettings.push_back(Keyword("PULS0:ICL:OPT", {"FORCE", "LAST"}, "FORCE"));
        FSettings.push_back(Keyword("PULS0:OCL", {"DIS", "AUX4", "AUX3", "AUX2", "AUX1", "CHAN", "RATE", "TO"}, "DIS"));
        return;
    case TSimFamily::M32:
    case TSimFamily::M41:
        return; // no clock inputs or outputs
    case TSimFamily::M42:
    case TSimFamily::V12:
    case TSimFamily::V11:
    case TSimFamily::None:
        break;
    }
    TSimSetting input =
        Keyword("PULS0:ICL", {"SYS", "EXT10", "EXT20", "EXT25", "EXT40", "EXT50", "EXT80", "EXT100"}, "SYS");
    // The bare frequency names the same external clock.
    for (const char* mhz : {"10", "20", "25", "40", "50", "80", "100"})
        input.Aliases.emplace_back(mhz, std::string("EXT") + mhz);
    // Example: a set of "25" matches no token but does match the alias ("25", "EXT25"), so "EXT25"
    // is stored. With FBareClockReply set, the query replies "25".
    FSettings.push_back(input);
    FSettings.push_back(
        Keyword("PULS0:OCL", {"T0", "10", "11", "12", "14", "16", "20", "25", "33", "50", "100"}, "T0"));
}

// Adds the fourteen rows of one channel. MUX is a bit mask over all channels: with 4 channels,
// channel 3 accepts 0 to 15 and starts at 4, its own bit.
void TSimInstrument::AddChannelSettings(int channel)
{
    const TSimRanges& r = FModel.Ranges();
    const int channels = FModel.ChannelCount();
    // Example: channel 2 of 4 gets the sources T0, CHA, CHC and CHD.
    std::vector<std::string> sources{"T0"};
    for (int other = 1; other <= channels; ++other) {
        if (other != channel) // a channel cannot take its sync from itself
            sources.push_back(std::string("CH") + static_cast<char>('A' + other - 1));
    }
    FSettings.push_back(Flag(ChannelHeader(channel, "STAT"), false));
    FSettings.push_back(Real(ChannelHeader(channel, "DEL"), r.DelayMin, r.DelayMax, 0));
    FSettings.push_back(Real(ChannelHeader(channel, "WIDT"), r.WidthMin, r.WidthMax, 0.000001));
    FSettings.push_back(Keyword(ChannelHeader(channel, "CMOD"), {"NORM", "SING", "BURS", "DCYC"}, "NORM"));
    FSettings.push_back(Count(ChannelHeader(channel, "BCO"), 1, r.CountMax, 1));
    FSettings.push_back(Count(ChannelHeader(channel, "PCO"), 1, r.CountMax, 1));
    FSettings.push_back(Count(ChannelHeader(channel, "OCO"), 1, r.CountMax, 1));
    FSettings.push_back(Keyword(ChannelHeader(channel, "SYNC"), sources, "T0"));
    FSettings.push_back(Keyword(ChannelHeader(channel, "POL"), {"INV", "NORM"}, "NORM"));
    // WCO is the only count that may be 0; the other counts start at 1.
    FSettings.push_back(Count(ChannelHeader(channel, "WCO"), 0, r.CountMax, 0));
    FSettings.push_back(Keyword(ChannelHeader(channel, "CGAT"), {"DIS", "PULS", "OUTP"}, "DIS"));
    FSettings.push_back(Keyword(ChannelHeader(channel, "OUTP:MOD"), {"TTL", "ADJ"}, "TTL"));
    FSettings.push_back(Real(ChannelHeader(channel, "OUTP:AMPL"), AmplitudeMin, AmplitudeMax, 5));
    // Each channel starts routed to its own output only.
    FSettings.push_back(Count(ChannelHeader(channel, "MUX"), 0, (1LL << channels) - 1, 1LL << (channel - 1)));
}

// A linear search with an exact, case-sensitive match, so the header must already be canonical.
// The -1 result covers commands the family lacks, such as PULS0:EXT:MOD on a non-M41 model or
// PULS5:DEL on a four-channel one.
int TSimInstrument::Find(const std::string& header) const
{
    for (std::size_t i = 0; i < FSettings.size(); ++i) {
        if (FSettings[i].Header == header)
            return static_cast<int>(i);
    }
    return -1;
}

std::string TSimInstrument::Value(const std::string& header) const
{
    const int index = Find(header);
    // An unknown header reads as empty. On M41, for example, PULS0:COUN:STAT is never "1".
    return index < 0 ? std::string() : FValues[static_cast<std::size_t>(index)];
}

std::string TSimInstrument::IdentityReply() const
{
    // A RawReply, when set, wins over both formats. With the default identity, model M428 gives
    // "LK,M428,1234,1.2.3-4.5.6" and M412+ gives "M412+-1234-1.2.3".
    if (FIdentity.RawReply)
        return *FIdentity.RawReply;
    if (FModel.UsesDashIdentity())
        return FModel.Model() + "-" + FIdentity.Serial + "-" + FIdentity.Firmware;
    return FIdentity.Brand + "," + FModel.Model() + "," + FIdentity.Serial + "," + FIdentity.Firmware + "-" +
           FIdentity.Fpga;
}

double TSimInstrument::Period() const
{
    // Returns 0 when the stored text cannot be parsed. CounterGrowing demands a positive period,
    // so ShotCount and Fold divide by it only when it is positive.
    return TSimNumber::ParseReal(Value("PULS0:PER")).value_or(0);
}

bool TSimInstrument::CounterGrowing() const
{
    // A change to any of these four conditions must be preceded by a Fold, so that pulses are
    // counted under the state that produced them. ExecuteCommand, Run and Stop all fold first.
    return FRunning && HasCounter() && Value("PULS0:COUN:STAT") == "1" && Period() > 0;
}

std::uint64_t TSimInstrument::ShotCount(TClock::time_point now) const
{
    // A time at or before the anchor yields the base alone, as does a counter that is not growing.
    if (!CounterGrowing() || now <= FAnchor)
        return FCountBase;
    const double elapsed = std::chrono::duration<double>(now - FAnchor).count();
    // Example: base 10, period 0.001 s and 2.5 ms since the anchor give 10 + floor(2.5) = 12.
    return FCountBase + static_cast<std::uint64_t>(std::floor(elapsed / Period()));
}

// Takes the pulses counted so far into the base, keeping the part of a period
// already begun, so that frequent commands do not slow the count down.
void TSimInstrument::Fold(TClock::time_point now)
{
    // Nothing grows, so only the anchor moves to now. A later start then counts from the moment it
    // begins, not from an older anchor.
    if (!CounterGrowing()) {
        FAnchor = now;
        return;
    }
    if (now <= FAnchor)
        return;
    // Example: period 0.001 s and 3.5 ms since the anchor add 3 to the base and move the anchor 3
    // ms on, keeping the 0.5 ms already begun.
    const double period = Period();
    const double pulses = std::floor(std::chrono::duration<double>(now - FAnchor).count() / period);
    FCountBase += static_cast<std::uint64_t>(pulses);
    FAnchor += std::chrono::duration_cast<TClock::duration>(std::chrono::duration<double>(pulses * period));
}

void TSimInstrument::Run(TClock::time_point now)
{
    // Folding while still stopped only sets the anchor to now, so counting starts at this call.
    Fold(now);
    FRunning = true;
}

void TSimInstrument::Stop(TClock::time_point now)
{
    // Folding while still running banks the pulses up to now before the count freezes.
    Fold(now);
    FRunning = false;
}

void TSimInstrument::SetShotCount(std::uint64_t count, TClock::time_point now)
{
    // The fold moves the anchor to the last whole period first, so the new base counts from there.
    // The pulses just folded in are then overwritten.
    Fold(now);
    FCountBase = count;
}

std::vector<std::pair<std::string, std::string>> TSimInstrument::Settings() const
{
    std::vector<std::pair<std::string, std::string>> result;
    // Relies on FSettings and FValues staying parallel, index for index.
    for (std::size_t i = 0; i < FSettings.size(); ++i)
        result.emplace_back(FSettings[i].Header, FValues[i]);
    return result;
}

std::string TSimInstrument::Execute(const std::string& line, TClock::time_point now)
{
    // Commands joined by ";" run in order, each as if it came alone, and
    // answer on one line, their replies joined by ";" as SCPI joins the
    // replies of queries. The first refused command ends the line: its error
    // reply is the last, and the commands after it are not carried out, so
    // that a client never finds half of what followed an error taken.
    std::string reply;
    std::size_t start = 0;
    while (true) {
        // For the last part, end is npos, and substr(start, npos - start) then takes the rest of
        // the line.
        const std::size_t end = line.find(';', start);
        // Example: ":PULS1:DEL 2E-6;:PULS1:DEL?" gives "ok" and then "0.000002", joined as
        // "ok;0.000002".
        const std::string part = ExecuteCommand(line.substr(start, end - start), now);
        // The first part gets no separator. A trailing ";" leaves an empty last part, which is
        // executed like an empty line.
        reply += (start == 0 ? "" : ";") + part;
        if (end == std::string::npos || part == UnknownCommand || part == BadValue)
            return reply;
        start = end + 1;
    }
}

std::string TSimInstrument::ExecuteCommand(const std::string& text, TClock::time_point now)
{
    const TSimCommand command = TSimCommand::Parse(text);
    // An unreadable header is refused before Fold and so changes nothing.
    if (!command.Valid)
        return UnknownCommand;
    // Folding before every command makes a change of period, counter state, run state or count
    // take effect from now, with the pulses up to now counted under the old settings.
    Fold(now);
    bool handled = false;
    std::string reply = ExecuteSpecial(command, now, handled);
    if (handled)
        return reply;
    return ExecuteSetting(command);
}

std::string TSimInstrument::ExecuteSpecial(const TSimCommand& command, TClock::time_point now, bool& handled)
{
    // handled is set at the start and cleared only at the end, so a branch that matches its header
    // owns the reply, error or not. Headers that no branch matches fall through to the setting
    // table.
    handled = true;
    const std::string& h = command.Header;
    // The argument is upper-cased once for the keyword comparisons below. *SAV and *RCL parse the
    // raw argument instead.
    const std::string argument = Upper(command.Argument);
    const TSimFamily family = FModel.Family();

    if (h == "*IDN") {
        if (!command.Query)
            return UnknownCommand;
        return command.HasArgument ? BadValue : IdentityReply();
    }
    if (h == "*SAV" || h == "*RCL") {
        if (command.Query)
            return UnknownCommand;
        const auto bin = TSimNumber::ParseInteger(command.Argument);
        const int lowest = h == "*SAV" ? 1 : 0; // bin 0 holds the defaults and cannot be overwritten
        // Example: *SAV 0 and *RCL 13 both give ?2, and *RCL 0 restores the defaults. Only setting
        // values move; the run state and the count stay.
        if (!bin || *bin < lowest || *bin > BinCount)
            return BadValue;
        if (h == "*SAV")
            FBins[static_cast<std::size_t>(*bin)] = FValues;
        else
            FValues = FBins[static_cast<std::size_t>(*bin)];
        return Ok;
    }
    // Handled here rather than in the table because the run state must change through Run or Stop,
    // which fold the counter.
    if (h == "PULS0:STAT") {
        if (command.Query)
            return command.HasArgument ? BadValue : (FRunning ? "1" : "0");
        if (argument == "ON" || argument == "1")
            Run(now);
        else if (argument == "OFF" || argument == "0")
            Stop(now);
        else
            return BadValue;
        return Ok;
    }
    // When HasCounter is false (M41), this and the next condition fail, so the header reaches the
    // table, finds no row and gets ?1.
    if (h == "PULS0:COUN:CL" && HasCounter()) {
        // The V12 clears with the bare header; the other families name the counter.
        const bool v12 = family == TSimFamily::V12;
        if (command.Query)
            return UnknownCommand;
        // On V12 any argument is refused; on the other families the argument must be TCNTS, in any
        // letter case.
        if (v12 ? command.HasArgument : argument != "TCNTS")
            return BadValue;
        // FAnchor keeps the position ExecuteCommand's Fold gave it, so the period already begun
        // still counts after the clear.
        FCountBase = 0;
        return Ok;
    }
    if (h == "PULS0:COUN:COUN" && HasCounter() && family != TSimFamily::V12) {
        if (!command.Query)
            return UnknownCommand;
        if (argument != "TCNTS")
            return BadValue;
        return std::to_string(ShotCount(now));
    }
    if (h == "PULS0:COUN:PULSES" && family == TSimFamily::V12) {
        if (!command.Query)
            return UnknownCommand;
        return command.HasArgument ? BadValue : std::to_string(ShotCount(now));
    }
    const bool hasOutputType = family == TSimFamily::M42 || family == TSimFamily::V12 || family == TSimFamily::V11;
    // Matches PULSn:CAL:TYPE by its shape: fourteen characters, with the character at index 4
    // taken as the channel digit. Example: PULS2:CAL:TYPE? on a two-channel model replies
    // FOutputType, while PULS3:CAL:TYPE? or a set command gets ?1.
    if (hasOutputType && h.size() == 14 && h.rfind("PULS", 0) == 0 && h.compare(5, 9, ":CAL:TYPE") == 0) {
        const int channel = h[4] - '0';
        if (channel < 1 || channel > FModel.ChannelCount() || !command.Query)
            return UnknownCommand;
        return command.HasArgument ? BadValue : FOutputType;
    }
    handled = false;
    return {};
}

std::string TSimInstrument::ExecuteSetting(const TSimCommand& command)
{
    const int index = Find(command.Header);
    if (index < 0)
        return UnknownCommand;
    const TSimSetting& setting = FSettings[static_cast<std::size_t>(index)];
    std::string& value = FValues[static_cast<std::size_t>(index)];
    // A query must have no argument and a set command must have one. value refers into FValues and
    // is written only after Accept succeeds, so a refused argument changes nothing.
    if (command.Query) {
        if (command.HasArgument)
            return BadValue;
        // This changes only the reply: the stored value keeps its EXT prefix, so EXT25 is replied
        // as 25.
        if (FBareClockReply && setting.Header == "PULS0:ICL" && value.rfind("EXT", 0) == 0)
            return value.substr(3);
        return value;
    }
    if (!command.HasArgument)
        return BadValue;
    const std::optional<std::string> accepted = Accept(setting, command.Argument);
    if (!accepted)
        return BadValue;
    value = *accepted;
    return Ok;
}

// The value as it will be stored and replied, or nothing when the argument is refused.
std::optional<std::string> TSimInstrument::Accept(const TSimSetting& setting, const std::string& argument) const
{
    switch (setting.Kind) {
    case TSimSetting::TKind::Keyword: {
        // Matching happens after upper-casing, so every token in the tables is written in upper
        // case. An alias returns its token, so only tokens are ever stored.
        const std::string word = Upper(argument);
        if (std::find(setting.Tokens.begin(), setting.Tokens.end(), word) != setting.Tokens.end())
            return word;
        for (const auto& [alias, token] : setting.Aliases) {
            if (word == alias)
                return token;
        }
        return std::nullopt;
    }
    case TSimSetting::TKind::Flag: {
        const std::string word = Upper(argument);
        if (word == "1" || word == "ON")
            return "1";
        if (word == "0" || word == "OFF")
            return "0";
        return std::nullopt;
    }
    case TSimSetting::TKind::Count: {
        // Example: with the range 1..CountMax, "+5" is stored as "5", while "0" and "1.5" are
        // refused.
        const auto number = TSimNumber::ParseInteger(argument);
        if (!number || static_cast<double>(*number) < setting.Min || static_cast<double>(*number) > setting.Max)
            return std::nullopt;
        return std::to_string(*number);
    }
    case TSimSetting::TKind::Real: {
        const auto number = TSimNumber::ParseReal(argument);
        // Limits are met within a thousandth of a picosecond, so that a limit
        // sent with fewer digits than it has is not refused for its rounding.
        const double slack = 1e-15;
        if (!number || *number < setting.Min - slack || *number > setting.Max + slack)
            return std::nullopt;
        // The value is stored rounded by FormatReal, so "2E-6" is replied as "0.000002".
        return TSimNumber::FormatReal(*number);
    }
    }
    // Reached only for a kind outside the four cases above.
    return std::nullopt;
}
