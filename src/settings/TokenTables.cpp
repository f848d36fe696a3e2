/*
 * Holds every selection list as a static constexpr array of TokenEntry rows and hands each out as
 * a TokenTable view. The array is chosen by model family and, for the M43 output clock, by the
 * input-clock index. A TokenTable keeps only a span, so the arrays' static storage is what keeps
 * each returned table valid. Row order is the index the settings store, so reordering rows changes
 * what a stored index means.
 */
#include "settings/TokenTables.h"

#include <array>

namespace {

// Rows 1 to 3 match kModeSingleShot, kModeBurst and kModeDutyCycle in TimelineModes; row 0 falls
// to its default, where T0 fires every period.
constexpr std::array<TokenEntry, 4> kPulseMode = {
    {{"Continuous", "NORM"}, {"Single Shot", "SING"}, {"Burst", "BURS"}, {"Duty Cycle", "DCYC"}}};

// M41 carries trigger and gate in one list; the other families stop at "Triggered".
constexpr std::array<TokenEntry, 3> kTriggerModeM41 = {{{"Disabled", "DIS"}, {"Triggered", "TRIG"}, {"Gate", "GAT"}}};
// The first two rows of the M41 array, so every family shares the indices and tokens of "Disabled"
// and "Triggered", and a "GAT" reply finds no row outside M41.
constexpr std::span<const TokenEntry> kTriggerMode{kTriggerModeM41.data(), 2};

constexpr std::array<TokenEntry, 2> kTriggerEdge = {{{"Falling", "FALL"}, {"Rising", "RIS"}}};

constexpr std::array<TokenEntry, 4> kGateMode = {
    {{"Disabled", "DIS"}, {"Pulse Inhibit", "PULS"}, {"Output Inhibit", "OUTP"}, {"Channel", "CHAN"}}};

constexpr std::array<TokenEntry, 2> kGateLogic = {{{"Low", "LOW"}, {"High", "HIGH"}}};

// The third field is an alias that Find also accepts, so a bare read-back such as "40" decodes to
// index 4, the row whose token "EXT40" is sent.
constexpr std::array<TokenEntry, 8> kInputClock = {{{"System Osc", "SYS"},
                                                    {"10 MHz Ext", "EXT10", "10"},
                                                    {"20 MHz Ext", "EXT20", "20"},
                                                    {"25 MHz Ext", "EXT25", "25"},
                                                    {"40 MHz Ext", "EXT40", "40"},
                                                    {"50 MHz Ext", "EXT50", "50"},
                                                    {"80 MHz Ext", "EXT80", "80"},
                                                    {"100 MHz Ext", "EXT100", "100"}}};

// No aliases here, so on M43 a bare frequency reply finds no row.
constexpr std::array<TokenEntry, 3> kInputClockM43 = {{{"Internal", "INT"}, {"External", "EXT"}, {"Ext w/PLL", "XPL"}}};

constexpr std::array<TokenEntry, 2> kInputClockOption = {{{"Force", "FORCE"}, {"Last", "LAST"}}};

// "T0" here is letter T, digit zero.
constexpr std::array<TokenEntry, 11> kOutputClock = {{{"To Pulse", "T0"},
                                                      {"10 MHz", "10"},
                                                      {"11.11 MHz", "11"},
                                                      {"12.5 MHz", "12"},
                                                      {"14.2857 MHz", "14"},
                                                      {"16.67 MHz", "16"},
                                                      {"20 MHz", "20"},
                                                      {"25 MHz", "25"},
                                                      {"33.33 MHz", "33"},
                                                      {"50 MHz", "50"},
                                                      {"100 MHz", "100"}}};

// M43: "TO" is letters T and O. The auxiliary outputs are derived from the
// internal oscillator or from the external clock, hence two sets of labels.
constexpr std::array<TokenEntry, 8> kOutputClockM43Internal = {{{"Disabled", "DIS"},
                                                                {"5 MHz", "AUX4"},
                                                                {"10 MHz", "AUX3"},
                                                                {"20 MHz", "AUX2"},
                                                                {"40 MHz", "AUX1"},
                                                                {"Ch Clock", "CHAN"},
                                                                {"Rate Clock", "RATE"},
                                                                {"T0 Pulse", "TO"}}};
// Same tokens in the same order as the internal list, so an index keeps its token when the input
// clock changes; only the entry texts differ.
constexpr std::array<TokenEntry, 8> kOutputClockM43External = {{{"Disabled", "DIS"},
                                                                {"1/2 Ext", "AUX4"},
                                                                {"1/2 Ext PLL", "AUX3"},
                                                                {"1X EXT PLL", "AUX2"},
                                                                {"2X EXT PLL", "AUX1"},
                                                                {"Ch Clock", "CHAN"},
                                                                {"Rate Clock", "RATE"},
                                                                {"T0 Pulse", "TO"}}};

// Index 0 reads "Normal" here where the pulse-mode list says "Continuous"; both send "NORM".
constexpr std::array<TokenEntry, 4> kChannelMode = {
    {{"Normal", "NORM"}, {"Single Shot", "SING"}, {"Burst", "BURS"}, {"Duty Cycle", "DCYC"}}};

constexpr std::array<TokenEntry, 2> kPolarity = {{{"Inverted", "INV"}, {"Normal", "NORM"}}};

constexpr std::array<TokenEntry, 3> kChannelGateMode = {
    {{"Disabled", "DIS"}, {"Pulse Inh", "PULS"}, {"Out Inh", "OUTP"}}};

constexpr std::array<TokenEntry, 2> kOutputMode = {{{"TTL/CMOS", "TTL"}, {"Adjustable", "ADJ"}}};

// Maps a calibration type reply to an output-driver code; 0 is left for a reply that matches no
// row.
struct OutputTypeCode {
    const char* Reply;
    int Code;
};
constexpr std::array<OutputTypeCode, 5> kOutputTypes = {
    {{"AT20", 1}, {"AT35", 2}, {"AT45", 3}, {"L130", 4}, {"L82", 5}}};

} // namespace

TokenTable PulseModeTokens()
{
    return TokenTable(kPulseMode);
}

TokenTable TriggerModeTokens(ModelFamily family)
{
    if (family == ModelFamily::M41)
        return TokenTable(kTriggerModeM41);
    return TokenTable(kTriggerMode);
}

TokenTable TriggerEdgeTokens()
{
    return TokenTable(kTriggerEdge);
}

TokenTable GateModeTokens()
{
    return TokenTable(kGateMode);
}

TokenTable GateLogicTokens()
{
    return TokenTable(kGateLogic);
}

TokenTable InputClockTokens(ModelFamily family)
{
    if (family == ModelFamily::M43)
        return TokenTable(kInputClockM43);
    return TokenTable(kInputClock);
}

TokenTable InputClockOptionTokens()
{
    return TokenTable(kInputClockOption);
}

TokenTable OutputClockTokens(ModelFamily family, int inputClock)
{
    if (family != ModelFamily::M43)
        return TokenTable(kOutputClock);
    // Input-clock index 0, the internal oscillator, selects the internal labels; every other value
    // selects the external ones.
    if (inputClock == 0)
        return TokenTable(kOutputClockM43Internal);
    return TokenTable(kOutputClockM43External);
}

TokenTable ChannelModeTokens()
{
    return TokenTable(kChannelMode);
}

TokenTable PolarityTokens()
{
    return TokenTable(kPolarity);
}

TokenTable ChannelGateModeTokens()
{
    return TokenTable(kChannelGateMode);
}

TokenTable OutputModeTokens()
{
    return TokenTable(kOutputMode);
}

int OutputTypeOfReply(const QString& reply)
{
    // Exact, case-sensitive match with no aliases, so "at20" gives 0.
    for (const OutputTypeCode& type : kOutputTypes) {
        if (reply == QLatin1String(type.Reply))
            return type.Code;
    }
    return 0;
}
