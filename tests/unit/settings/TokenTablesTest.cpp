/*
 * Tests the token tables that map the generator's keyword replies to the index of a window entry,
 * and the index back to the token sent. A parameterized suite runs Decode over hand-picked
 * replies, including unknown ones. Other tests check the entry texts per family and that every
 * token decodes to its own index. They also check the rule for telling a generator word from a
 * reply that is no value, and that the tables' letter tokens pass that rule. The last tests cover
 * out-of-range access and the codes of output-type replies.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <functional>

#include "settings/TokenTables.h"

namespace {

QStringList L(std::initializer_list<const char*> items)
{
    QStringList out;
    for (const char* item : items)
        out.append(QString::fromLatin1(item));
    return out;
}

// The table is stored as a factory that the test body calls, so family-dependent tables are built
// there by lambdas. previous is the index given to Decode for a reply no entry matches, and
// expected is the index Decode should return.
struct DecodeCase {
    const char* list;
    std::function<TokenTable()> table;
    const char* reply;
    int previous;
    int expected;
};

// Lets GoogleTest name a failing parameter by its list and reply.
void PrintTo(const DecodeCase& c, std::ostream* os)
{
    *os << c.list << " '" << c.reply << "'";
}

class Decode : public ::testing::TestWithParam<DecodeCase> {};

// Decode returns the first entry whose token equals the reply exactly, with case and blanks
// counted. Any other reply returns previous unchanged.
TEST_P(Decode, ExactFirstMatchOrThePreviousIndex)
{
    const DecodeCase& c = GetParam();
    EXPECT_EQ(c.table().Decode(QString::fromLatin1(c.reply), c.previous), c.expected)
        << c.list << " reply '" << c.reply << "'";
}

// Some cases to trace. "RIS" gives 1 while "RISE" keeps the previous 0, so nothing matches by
// prefix. On M42 the clock replies "20" and "EXT20" both give 2, and "SYS" gives 0. "30" matches
// nothing and keeps 4. On M43, "20" keeps 1 because that table has no bare frequencies. The M42
// output clock accepts digit-zero "T0" as entry 0, while M43 accepts letter-O "TO" as entry 7.
// "AUX2" gives 3 on M43 for both input-clock arguments 0 and 2.
INSTANTIATE_TEST_SUITE_P(
    Table, Decode,
    ::testing::Values(
        DecodeCase{"pulse mode", PulseModeTokens, "BURS", 0, 2},
        DecodeCase{"pulse mode", PulseModeTokens, "DCYC", 0, 3},
        // an unknown reply keeps the index it had (0 at the first reading)
        DecodeCase{"pulse mode", PulseModeTokens, "XYZ", 0, 0}, DecodeCase{"pulse mode", PulseModeTokens, "XYZ", 2, 2},
        DecodeCase{"pulse mode, case matters", PulseModeTokens, "burs", 1, 1},
        DecodeCase{"pulse mode, no blanks trimmed here", PulseModeTokens, " BURS", 1, 1},
        DecodeCase{"pulse mode, empty reply", PulseModeTokens, "", 3, 3},
        DecodeCase{"trigger M42", [] { return TriggerModeTokens(ModelFamily::M42); }, "TRIG", 0, 1},
        DecodeCase{"trigger M42 has no gate entry", [] { return TriggerModeTokens(ModelFamily::M42); }, "GAT", 1, 1},
        DecodeCase{"trigger M41", [] { return TriggerModeTokens(ModelFamily::M41); }, "GAT", 0, 2},
        DecodeCase{"edge", TriggerEdgeTokens, "RIS", 0, 1}, DecodeCase{"edge", TriggerEdgeTokens, "RISE", 0, 0},
        DecodeCase{"gate mode", GateModeTokens, "CHAN", 0, 3}, DecodeCase{"gate logic", GateLogicTokens, "HIGH", 0, 1},
        // input clock: the bare frequency is read back as its external entry
        DecodeCase{"input clock", [] { return InputClockTokens(ModelFamily::M42); }, "20", 0, 2},
        DecodeCase{"input clock", [] { return InputClockTokens(ModelFamily::M42); }, "EXT20", 0, 2},
        DecodeCase{"input clock", [] { return InputClockTokens(ModelFamily::V12); }, "25", 0, 3},
        DecodeCase{"input clock", [] { return InputClockTokens(ModelFamily::V11); }, "EXT100", 0, 7},
        DecodeCase{"input clock", [] { return InputClockTokens(ModelFamily::M42); }, "SYS", 5, 0},
        DecodeCase{"input clock", [] { return InputClockTokens(ModelFamily::M42); }, "30", 4, 4},
        DecodeCase{"input clock M43", [] { return InputClockTokens(ModelFamily::M43); }, "XPL", 0, 2},
        DecodeCase{"input clock M43 has no bare frequencies", [] { return InputClockTokens(ModelFamily::M43); }, "20",
                   1, 1},
        DecodeCase{"clock option", InputClockOptionTokens, "LAST", 0, 1},
        // output clock: digit-zero "T0" elsewhere, letter-O "TO" on M43
        DecodeCase{"output clock M42", [] { return OutputClockTokens(ModelFamily::M42, 0); }, "T0", 3, 0},
        DecodeCase{"output clock M42", [] { return OutputClockTokens(ModelFamily::M42, 0); }, "TO", 3, 3},
        DecodeCase{"output clock M42", [] { return OutputClockTokens(ModelFamily::M42, 0); }, "33", 0, 8},
        DecodeCase{"output clock M43", [] { return OutputClockTokens(ModelFamily::M43, 0); }, "AUX2", 0, 3},
        DecodeCase{"output clock M43 after external", [] { return OutputClockTokens(ModelFamily::M43, 2); }, "AUX2", 0,
                   3},
        DecodeCase{"output clock M43", [] { return OutputClockTokens(ModelFamily::M43, 1); }, "TO", 0, 7},
        DecodeCase{"output clock M43", [] { return OutputClockTokens(ModelFamily::M43, 1); }, "T0", 5, 5},
        DecodeCase{"channel mode", ChannelModeTokens, "SING", 0, 1},
        DecodeCase{"polarity", PolarityTokens, "NORM", 0, 1}, DecodeCase{"polarity", PolarityTokens, "INV", 1, 0},
        DecodeCase{"polarity", PolarityTokens, "NORMAL", 1, 1},
        DecodeCase{"channel gate", ChannelGateModeTokens, "OUTP", 0, 2},
        DecodeCase{"channel gate has no CHAN", ChannelGateModeTokens, "CHAN", 1, 1},
        DecodeCase{"output mode", OutputModeTokens, "ADJ", 0, 1},
        DecodeCase{"output mode", OutputModeTokens, "TTL", 1, 0}));

// These are the texts the window lists, in index order, so entry i belongs to token i.
TEST(TokenTables, EntriesAsTheWindowShowsThem)
{
    EXPECT_EQ(PulseModeTokens().Entries(), L({"Continuous", "Single Shot", "Burst", "Duty Cycle"}));
    EXPECT_EQ(TriggerModeTokens(ModelFamily::M42).Entries(), L({"Disabled", "Triggered"}));
    EXPECT_EQ(TriggerModeTokens(ModelFamily::M41).Entries(), L({"Disabled", "Triggered", "Gate"}));
    EXPECT_EQ(GateModeTokens().Entries(), L({"Disabled", "Pulse Inhibit", "Output Inhibit", "Channel"}));
    EXPECT_EQ(InputClockTokens(ModelFamily::M42).Entries(),
              L({"System Osc", "10 MHz Ext", "20 MHz Ext", "25 MHz Ext", "40 MHz Ext", "50 MHz Ext", "80 MHz Ext",
                 "100 MHz Ext"}));
    EXPECT_EQ(InputClockTokens(ModelFamily::M43).Entries(), L({"Internal", "External", "Ext w/PLL"}));
    // M32 shares the output-clock list with M42, which decodes "33" to entry 8, "33.33 MHz".
    EXPECT_EQ(OutputClockTokens(ModelFamily::M32, 0).Entries(),
              L({"To Pulse", "10 MHz", "11.11 MHz", "12.5 MHz", "14.2857 MHz", "16.67 MHz", "20 MHz", "25 MHz",
                 "33.33 MHz", "50 MHz", "100 MHz"}));
    // M43: entries 1 to 4 change with the input clock, the rest stay.
    EXPECT_EQ(OutputClockTokens(ModelFamily::M43, 0).Entries(),
              L({"Disabled", "5 MHz", "10 MHz", "20 MHz", "40 MHz", "Ch Clock", "Rate Clock", "T0 Pulse"}));
    // Input-clock arguments 1 and 2 both give the external list.
    const QStringList external =
        L({"Disabled", "1/2 Ext", "1/2 Ext PLL", "1X EXT PLL", "2X EXT PLL", "Ch Clock", "Rate Clock", "T0 Pulse"});
    EXPECT_EQ(OutputClockTokens(ModelFamily::M43, 1).Entries(), external);
    EXPECT_EQ(OutputClockTokens(ModelFamily::M43, 2).Entries(), external);
    EXPECT_EQ(ChannelGateModeTokens().Entries(), L({"Disabled", "Pulse Inh", "Out Inh"}));
    EXPECT_EQ(OutputModeTokens().Entries(), L({"TTL/CMOS", "Adjustable"}));
    EXPECT_EQ(PolarityTokens().Entries(), L({"Inverted", "Normal"}));
}

namespace {

// One of each table, with the families' variants that differ.
std::vector<TokenTable> EveryTable()
{
    // One table of each maker, with the variants that differ by family. It includes the M41
    // trigger table with its Gate entry, and both clock tables of M42 and of M43.
    return {PulseModeTokens(),
            TriggerModeTokens(ModelFamily::M41),
            TriggerEdgeTokens(),
            GateModeTokens(),
            GateLogicTokens(),
            InputClockTokens(ModelFamily::M42),
            InputClockTokens(ModelFamily::M43),
            InputClockOptionTokens(),
            OutputClockTokens(ModelFamily::M42, 0),
            OutputClockTokens(ModelFamily::M43, 1),
            ChannelModeTokens(),
            PolarityTokens(),
            ChannelGateModeTokens(),
            OutputModeTokens()};
}

} // namespace

// Each token must decode to its own index. The previous index -5 belongs to no table, so a token
// that failed to match would show -5 instead of a plausible index.
TEST(TokenTables, EveryTokenSentDecodesToItsOwnIndex)
{
    const std::vector<TokenTable> tables = EveryTable();
    for (const TokenTable& t : tables) {
        for (int i = 0; i < t.Count(); ++i)
            EXPECT_EQ(t.Decode(t.TokenAt(i), -5), i) << t.TokenAt(i).toStdString();
    }
}

// What a keyword reply is when no table holds it: the generator's own word,
// kept as its value, or no value at all.
TEST(GeneratorWord, UpperCaseCharacterDataIsAWordAndNothingElseIs)
{
    // By these cases, a word is 1 to 12 characters of upper-case ASCII letters, digits and
    // underscores, beginning with a letter. "T0", "EXT100" and "AUX_9" pass. "_X", "15" and "?1"
    // fail for their first character, and the 13-letter text fails for length. Lower case, blanks,
    // tabs, DEL, hyphens, semicolons, colons, non-ASCII letters and the empty string also fail.
    const QList<std::pair<QString, bool>> cases = {
        {QStringLiteral("XYZ"), true},
        {QStringLiteral("NORM"), true},
        {QStringLiteral("T0"), true},
        {QStringLiteral("EXT100"), true},
        {QStringLiteral("AUX_9"), true},
        {QStringLiteral("X"), true},
        {QStringLiteral("ABCDEFGHIJKL"), true}, // twelve, the longest
        {QStringLiteral("ABCDEFGHIJKLM"), false},
        {QString(), false},
        {QStringLiteral("?1"), false},
        {QStringLiteral("?2"), false},
        {QStringLiteral("15"), false},
        {QStringLiteral("100"), false},
        {QStringLiteral("-3"), false},
        {QStringLiteral("1.5E-3"), false},
        {QStringLiteral("xyz"), false},
        {QStringLiteral("Norm"), false},
        {QStringLiteral("_X"), false},
        {QStringLiteral("X Y"), false},
        {QStringLiteral(" XYZ"), false},
        {QStringLiteral("XYZ "), false},
        {QStringLiteral("XY\tZ"), false},
        {QStringLiteral("XYZ\x7F"), false},
        {QStringLiteral("XY-Z"), false},
        {QStringLiteral("NORM;BURS"), false},
        {QStringLiteral(":PULS0:MOD"), false},
        {QStringLiteral("\u00C4BC"), false},
        {QString::fromLatin1("#\x7F@GARBAGE\xFE!"), false},
    };
    for (const auto& [reply, word] : cases)
        EXPECT_EQ(IsGeneratorWord(reply), word) << '"' << reply.toStdString() << '"';
}

// Every token that begins with a letter is a word by the same rule, so a
// token of a newer table would be kept if this panel did not know it.
TEST(GeneratorWord, TheTablesLetterTokensAreWords)
{
    const std::vector<TokenTable> tables = EveryTable();
    for (const TokenTable& t : tables) {
        for (int i = 0; i < t.Count(); ++i) {
            const QString token = t.TokenAt(i);
            // Tokens beginning with a digit, such as the clock tables' "20" or "33", must not be
            // words. front() needs a non-empty token, which every table token is expected to be.
            EXPECT_EQ(IsGeneratorWord(token), token.front().isLetter()) << token.toStdString();
        }
    }
}

TEST(TokenTables, NoSelectionHasNoToken)
{
    // -1 and 4 lie on either side of the pulse-mode table's four entries, and both give an empty
    // token. Find of an empty reply has no value.
    EXPECT_TRUE(PulseModeTokens().TokenAt(-1).isEmpty());
    EXPECT_TRUE(PulseModeTokens().TokenAt(4).isEmpty());
    EXPECT_TRUE(PulseModeTokens().EntryAt(-1).isEmpty());
    EXPECT_FALSE(PulseModeTokens().Find(QStringLiteral("")).has_value());
}

TEST(OutputType, ExactCodesElseZero)
{
    // Only these exact replies map to codes 1 to 5. Lower case, a shorter prefix or an empty reply
    // give 0.
    const std::vector<std::pair<const char*, int>> rows = {{"AT20", 1}, {"AT35", 2}, {"AT45", 3}, {"L130", 4},
                                                           {"L82", 5},  {"at20", 0}, {"AT2", 0},  {"", 0}};
    for (const auto& [reply, code] : rows)
        EXPECT_EQ(OutputTypeOfReply(QString::fromLatin1(reply)), code) << reply;
}

} // namespace
