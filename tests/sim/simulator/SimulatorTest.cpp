// pulsegen-sim seen from the panel's side of the line: a real termios client
// on its pseudo-terminal.
#include "PtyClient.h"
#include "SimProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Appends the test's pid, e.g. "sim-baud-4242" in the temp directory, so concurrent runs do not
// share a transcript file.
std::string TempPath(const std::string& name)
{
    return (std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()))).string();
}

// One identity case: the simulator's command-line arguments and the exact reply *IDN? must give.
struct TIdentityCase {
    std::vector<std::string> Arguments;
    std::string Reply;
};

class IdentityTest : public ::testing::TestWithParam<TIdentityCase> {};

// The path and the open are asserted before the query, so a failure shows whether the simulator,
// the pty or the reply went wrong.
TEST_P(IdentityTest, RepliesInTheFormOfTheModel)
{
    TSimProcess sim(GetParam().Arguments);
    ASSERT_FALSE(sim.Path().empty());
    TPtyClient client(sim.Path(), 115200);
    ASSERT_TRUE(client.IsOpen());
    EXPECT_EQ(client.Query("*IDN?"), GetParam().Reply);
}

// Two reply shapes appear: brand,model,serial,firmware-fpga with commas for most models, and
// model-serial-firmware with hyphens for the two "+" models here, without brand or fpga. Fields
// not given keep the values seen in the first case, and --idn replaces the whole reply.
INSTANTIATE_TEST_SUITE_P(
    Forms, IdentityTest,
    ::testing::Values(TIdentityCase{{}, "LK,M428,1234,1.2.3-4.5.6"},
                      TIdentityCase{{"--model", "M424", "--serial", "77", "--firmware", "2.0", "--fpga", "1.1"},
                                    "LK,M424,77,2.0-1.1"},
                      TIdentityCase{{"--brand", "OSV", "--model", "V12-8"}, "OSV,V12-8,1234,1.2.3-4.5.6"},
                      TIdentityCase{{"--model", "M414+", "--serial", "5678", "--firmware", "3.1"}, "M414+-5678-3.1"},
                      TIdentityCase{{"--model", "M418+"}, "M418+-1234-1.2.3"},
                      TIdentityCase{{"--idn", "LK,M424,12A4,1.0-1.0"}, "LK,M424,12A4,1.0-1.0"}));

// A set command is answered "ok" and its query then returns the value in the
// generator's own spelling; the state dump agrees.
struct TSetCase {
    // Set is the command line, Query its read-back, Reply the value expected from both the query
    // and the dump, and DumpName the dump key of the setting.
    std::string Set;
    std::string Query;
    std::string Reply;
    std::string DumpName;
};

class SetThenQueryTest : public ::testing::TestWithParam<TSetCase> {};

// Each case gets a fresh M424 simulator, so no case sees another's settings.
TEST_P(SetThenQueryTest, StoresTheValue)
{
    TSimProcess sim({"--model", "M424"});
    TPtyClient client(sim.Path(), 115200);
    const TSetCase& c = GetParam();
    EXPECT_EQ(client.Query(c.Set), "ok");
    EXPECT_EQ(client.Query(c.Query), c.Reply);
    // Dump keys use the short form, so the long query ":PULS0:MODE?" and the lowercase long set
    // ":pulse0:mode dcyc" both reach PULS0:MOD.
    EXPECT_EQ(sim.Dump()[c.DumpName], c.Reply);
}

// Values come back in one spelling: trailing zeros dropped (2.50 gives 2.5), exponents written out
// in decimals (5E-8 gives 0.00000005, 1.25E-7 gives 0.000000125), and ICL 25 read back as EXT25.
INSTANTIATE_TEST_SUITE_P(
    Settings, SetThenQueryTest,
    ::testing::Values(TSetCase{":PULS0:PER 0.000001000", ":PULS0:PER?", "0.000001", "PULS0:PER"},
                      TSetCase{":PULS0:PER 5E-8", ":PULS0:PER?", "0.00000005", "PULS0:PER"},
                      TSetCase{":PULS0:MOD BURS", ":PULS0:MOD?", "BURS", "PULS0:MOD"},
                      TSetCase{":pulse0:mode dcyc", ":PULS0:MODE?", "DCYC", "PULS0:MOD"},
                      TSetCase{":PULS0:BCO 250", ":PULS0:BCO?", "250", "PULS0:BCO"},
                      TSetCase{":PULS0:TRIG:MOD TRIG", ":PULS0:TRIG:MODE?", "TRIG", "PULS0:TRIG:MOD"},
                      TSetCase{":PULS0:TRIG:LEV 2.50", ":PULS0:TRIG:LEV?", "2.5", "PULS0:TRIG:LEV"},
                      TSetCase{":PULS0:GATE:MOD CHAN", ":PULS0:GATE:MODE?", "CHAN", "PULS0:GATE:MOD"},
                      TSetCase{":SYST:AUT 1", ":SYST:AUT?", "1", "SYST:AUT"},
                      TSetCase{":PULS0:ICL 25", ":PULS0:ICL?", "EXT25", "PULS0:ICL"},
                      TSetCase{":PULS0:OCL T0", ":PULS0:OCL?", "T0", "PULS0:OCL"},
                      TSetCase{":PULS3:DEL 0.00000012500", ":PULS3:DEL?", "0.000000125", "PULS3:DEL"},
                      TSetCase{":PULS1:DEL -0.00000000013", ":PULS1:DEL?", "-0.00000000013", "PULS1:DEL"},
                      TSetCase{":PULS2:WIDT 1.25E-7", ":PULS2:WIDT?", "0.000000125", "PULS2:WIDT"},
                      TSetCase{":PULS2:SYNC CHA", ":PULS2:SYNC?", "CHA", "PULS2:SYNC"},
                      TSetCase{":PULS4:OUTP:AMPL 7.25", ":PULS4:OUTP:AMPL?", "7.25", "PULS4:OUTP:AMPL"},
                      TSetCase{":PULS1:MUX 15", ":PULS1:MUX?", "15", "PULS1:MUX"},
                      TSetCase{":PULS1:STAT 1", ":PULS1:STAT?", "1", "PULS1:STAT"}));

// Refused lines get an error reply and change nothing.
struct TRefusedCase {
    // The refused line as sent.
    std::string Line;
    // The expected error reply.
    std::string Reply;
    std::string DumpName; // the setting that must keep its value
};

class RefusedTest : public ::testing::TestWithParam<TRefusedCase> {};

// The dump is taken before the line, so the check compares against the model's own default rather
// than a fixed value.
TEST_P(RefusedTest, RepliesAnErrorAndChangesNothing)
{
    TSimProcess sim({"--model", "M424"});
    TPtyClient client(sim.Path(), 115200);
    const auto before = sim.Dump();
    EXPECT_EQ(client.Query(GetParam().Line), GetParam().Reply);
    // before.at throws, and so fails the test, if the first dump lacked the setting, instead of
    // comparing against an empty value.
    EXPECT_EQ(sim.Dump()[GetParam().DumpName], before.at(GetParam().DumpName));
}

// "?1" marks a header that is not understood: an unknown or misspelled keyword, an empty line, or
// a channel past the model's last. "?2" marks a known header whose argument is refused: out of
// range, a wrong number form, missing, or a value the setting does not take.
INSTANTIATE_TEST_SUITE_P(
    Errors, RefusedTest,
    ::testing::Values(
        TRefusedCase{":PULS0:FOO 1", "?1", "PULS0:PER"}, TRefusedCase{"", "?1", "PULS0:PER"},
        TRefusedCase{":PULS0:PE 0.001", "?1", "PULS0:PER"},  // neither short nor long form
        TRefusedCase{":PULS5:DEL 0.001", "?1", "PULS1:DEL"}, // a four-channel unit
        TRefusedCase{":PULS0:PER 0.00000001", "?2", "PULS0:PER"}, TRefusedCase{":PULS0:PER 6000", "?2", "PULS0:PER"},
        TRefusedCase{":PULS0:PER 1,5", "?2", "PULS0:PER"}, TRefusedCase{":PULS0:PER", "?2", "PULS0:PER"},
        TRefusedCase{":PULS0:BCO 10000000", "?2", "PULS0:BCO"}, TRefusedCase{":PULS0:BCO 2.5", "?2", "PULS0:BCO"},
        TRefusedCase{":PULS0:MOD XYZ", "?2", "PULS0:MOD"}, TRefusedCase{":PULS1:DEL 1000", "?2", "PULS1:DEL"},
        TRefusedCase{":PULS1:SYNC CHA", "?2", "PULS1:SYNC"}, // its own channel
        TRefusedCase{":PULS1:SYNC CHE", "?2", "PULS1:SYNC"}, TRefusedCase{":PULS1:MUX 16", "?2", "PULS1:MUX"},
        TRefusedCase{":PULS1:OUTP:AMPL 1.5", "?2", "PULS1:OUTP:AMPL"},
        TRefusedCase{":PULS0:TRIG:MOD GAT", "?2", "PULS0:TRIG:MOD"}));

// Each family answers its own command forms and refuses those of other families.
struct TFamilyCase {
    // The model name passed to --model.
    std::string Model;
    std::vector<std::pair<std::string, std::string>> Exchanges; // line, reply
};

class FamilyTest : public ::testing::TestWithParam<TFamilyCase> {};

// Exchanges run in order on one simulator, so an earlier set is seen by later queries, e.g. M434
// reads XPL back after setting it.
TEST_P(FamilyTest, AnswersItsOwnCommands)
{
    TSimProcess sim({"--model", GetParam().Model});
    TPtyClient client(sim.Path(), 115200);
    for (const auto& [line, reply] : GetParam().Exchanges)
        EXPECT_EQ(client.Query(line), reply) << GetParam().Model << ": " << line;
}

// The same header is accepted by one family and refused with "?1" by another: :PULS0:ICL? answers
// SYS on M428 and V12-2 but ?1 on M434, M324 and M412+. Limits differ too, since V12-2 accepts
// :PULS0:BCO 10000000, which the M424 refuses with ?2.
INSTANTIATE_TEST_SUITE_P(Families, FamilyTest,
                         ::testing::Values(TFamilyCase{"M428",
                                                       {{":PULS0:COUN:STAT?", "0"},
                                                        {":PULS0:TRIG:EDG?", "RIS"},
                                                        {":PULS0:ICL?", "SYS"},
                                                        {":PULS0:OCL?", "T0"},
                                                        {":PULS1:CAL:TYPE?", "AT20"},
                                                        {":PULS8:CMOD?", "NORM"},
                                                        {":PULS0:COUN:COUN? TCNTS?", "0"},
                                                        {":PULS0:COUN:CL TCNTS", "ok"},
                                                        {":PULS0:COUN:CL", "?2"},
                                                        {":PULS0:COUN:PULSES?", "?1"},
                                                        {":PULS0:EXT:MODE?", "?1"},
                                                        {":PULS0:ICL:MOD?", "?1"}}},
                                           TFamilyCase{"V11-4",
                                                       {{":PULS0:ICL 100", "ok"},
                                                        {":PULS0:ICL?", "EXT100"},
                                                        {":PULS1:CAL:TYPE?", "AT20"},
                                                        {":PULS4:POL?", "NORM"},
                                                        {":PULS5:POL?", "?1"},
                                                        {":PULS0:EXT:POL?", "?1"}}},
                                           TFamilyCase{"M434",
                                                       {{":PULS0:ICL:MOD XPL", "ok"},
                                                        {":PULS0:ICL:MODE?", "XPL"},
                                                        {":PULS0:ICL:RAT 25", "ok"},
                                                        {":PULS0:ICL:RAT?", "25"},
                                                        {":PULS0:ICL:LEV?", "0.5"},
                                                        {":PULS0:ICL:OPT?", "FORCE"},
                                                        {":PULS0:OCL TO", "ok"},
                                                        {":PULS0:OCL T0", "?2"},
                                                        {":PULS0:ICL?", "?1"},
                                                        {":PULS1:CAL:TYPE?", "?1"},
                                                        {":PULS0:COUN:COUN? TCNTS?", "0"}}},
                                           TFamilyCase{"M324",
                                                       {{":PULS0:TRIG:MODE?", "DIS"},
                                                        {":PULS0:GATE:LOG?", "LOW"},
                                                        {":PULS0:COUN:STAT?", "0"},
                                                        {":PULS4:WCO?", "0"},
                                                        {":PULS0:ICL?", "?1"},
                                                        {":PULS0:OCL?", "?1"},
                                                        {":PULS1:CAL:TYPE?", "?1"}}},
                                           TFamilyCase{"V12-2",
                                                       {{":PULS0:COUN:PULSES?", "0"},
                                                        {":PULS0:COUN:CL", "ok"},
                                                        {":PULS1:CAL:TYPE?", "AT20"},
                                                        {":PULS0:ICL?", "SYS"},
                                                        {":PULS0:PER 0.00000005", "ok"},
                                                        {":PULS0:BCO 10000000", "ok"},
                                                        {":PULS0:COUN:CL TCNTS", "?2"},
                                                        {":PULS0:COUN:COUN? TCNTS?", "?1"},
                                                        {":PULS3:STAT?", "?1"}}},
                                           TFamilyCase{"M412+",
                                                       {{":PULS0:EXT:MODE?", "DIS"},
                                                        {":PULS0:EXT:MOD GAT", "ok"},
                                                        {":PULS0:EXT:MODE?", "GAT"},
                                                        {":PULS0:EXT:POL HIGH", "ok"},
                                                        {":PULS0:EXT:LEV 2.50", "ok"},
                                                        {":PULS0:EXT:EDG FALL", "ok"},
                                                        {":PULS2:OUTP:MOD?", "TTL"},
                                                        {":PULS0:PER 0.0000001", "?2"},
                                                        {":PULS0:TRIG:MODE?", "?1"},
                                                        {":PULS0:GATE:MODE?", "?1"},
                                                        {":PULS0:COUN:STAT?", "?1"},
                                                        {":PULS0:COUN:COUN? TCNTS?", "?1"},
                                                        {":PULS0:ICL?", "?1"},
                                                        {":PULS1:CAL:TYPE?", "?1"},
                                                        {":PULS3:STAT?", "?1"}}}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so '-'
                             // and '+' are dropped: "V11-4" becomes "V114" and "M412+" becomes
                             // "M412".
                             std::string name = info.param.Model;
                             std::erase_if(name, [](char c) { return c == '-' || c == '+'; });
                             return name;
                         });

TEST(Simulator, ReadBackFormsCanBeChosen)
{
    // With --bare-clock, ICL reads back a bare rate (25, not EXT25) while SYS stays SYS;
    // --output-type sets the CAL:TYPE reply.
    TSimProcess sim({"--model", "V11-2", "--bare-clock", "--output-type", "L82"});
    TPtyClient client(sim.Path(), 115200);
    EXPECT_EQ(client.Query(":PULS0:ICL EXT25"), "ok");
    EXPECT_EQ(client.Query(":PULS0:ICL?"), "25");
    EXPECT_EQ(client.Query(":PULS0:ICL SYS"), "ok");
    EXPECT_EQ(client.Query(":PULS0:ICL?"), "SYS");
    EXPECT_EQ(client.Query(":PULS1:CAL:TYPE?"), "L82");
}

// Bin 12 saves and recalls and bin 13 is refused; bin 0 refuses *SAV with ?2, and recalling it
// restores the startup values.
TEST(Simulator, SavedBinsRecallAndBinZeroHoldsTheDefaults)
{
    TSimProcess sim({});
    TPtyClient client(sim.Path(), 115200);
    const auto defaults = sim.Dump();
    ASSERT_EQ(client.Query(":PULS0:PER 0.5"), "ok");
    ASSERT_EQ(client.Query(":PULS3:CMOD BURS"), "ok");
    EXPECT_EQ(client.Query("*SAV 12"), "ok");
    ASSERT_EQ(client.Query(":PULS0:PER 0.25"), "ok");
    ASSERT_EQ(client.Query(":PULS3:CMOD SING"), "ok");
    EXPECT_EQ(client.Query("*RCL 12"), "ok");
    EXPECT_EQ(client.Query(":PULS0:PER?"), "0.5");
    EXPECT_EQ(client.Query(":PULS3:CMOD?"), "BURS");
    // The recall is compared with the dump taken before any change. PULS8:MUX was never changed,
    // so it checks that untouched settings survive too.
    EXPECT_EQ(client.Query("*RCL 0"), "ok");
    auto recalled = sim.Dump();
    for (const char* name : {"PULS0:PER", "PULS3:CMOD", "PULS8:MUX"})
        EXPECT_EQ(recalled[name], defaults.at(name)) << name;
    EXPECT_EQ(client.Query("*SAV 0"), "?2");
    EXPECT_EQ(client.Query("*RCL 13"), "?2");
    // Recalling bin 0 left bin 12's saved values in place.
    EXPECT_EQ(client.Query("*RCL 12"), "ok");
    EXPECT_EQ(client.Query(":PULS0:PER?"), "0.5");
}

TEST(Simulator, SilentUnlessTheLineSpeedMatches)
{
    const std::string transcript = TempPath("sim-baud");
    // The simulator runs at 38400 while the client opens at 115200, so the first two lines go out
    // at the wrong speed.
    TSimProcess sim({"--baud", "38400", "--transcript", transcript});
    TPtyClient client(sim.Path(), 115200);
    ASSERT_TRUE(client.Send("*IDN?"));
    // 600 ms gives a late reply time to arrive, so nullopt here means silence, not slowness.
    EXPECT_EQ(client.ReadReply(600ms), std::nullopt);
    ASSERT_TRUE(client.Send(":PULS0:PER 0.5"));
    EXPECT_EQ(client.ReadReply(600ms), std::nullopt);
    // After the client switches to 38400 the same kind of lines are answered.
    ASSERT_TRUE(client.SetBaud(38400));
    EXPECT_EQ(client.Query("*IDN?"), "LK,M428,1234,1.2.3-4.5.6");
    EXPECT_EQ(client.Query(":PULS0:PER?"), "0.001"); // the line sent at the wrong speed changed nothing

    std::ifstream file(transcript);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    std::filesystem::remove(transcript);
    // All four lines are recorded, the unanswered ones included, each with the speed it came at.
    ASSERT_EQ(lines.size(), 4u);
    // A transcript line is a timestamp with three decimals, a tab, the line speed, a tab, and the
    // line as received.
    const std::regex form(R"(\d+\.\d{3}\t(\d+)\t(.*))");
    const std::vector<std::pair<std::string, std::string>> expected{
        {"115200", "*IDN?"}, {"115200", ":PULS0:PER 0.5"}, {"38400", "*IDN?"}, {"38400", ":PULS0:PER?"}};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(lines[i], match, form)) << lines[i];
        EXPECT_EQ(match[1], expected[i].first);
        EXPECT_EQ(match[2], expected[i].second);
    }
}

TEST(Simulator, TranscriptEscapesBytesAndStampsInOrder)
{
    const std::string transcript = TempPath("sim-transcript");
    TSimProcess sim({"--transcript", transcript});
    TPtyClient client(sim.Path(), 115200);
    // The line holds a control byte, a backslash and a byte above 0x7F. The transcript writes each
    // as \x and two hex digits, the backslash too, while printable bytes such as "A", " " and "?"
    // stay as they are.
    EXPECT_EQ(client.Query(std::string("A\x01\\\xE9 ?")), "?1");
    EXPECT_EQ(client.Query("*IDN?"), "LK,M428,1234,1.2.3-4.5.6");
    std::ifstream file(transcript);
    std::string first;
    std::string second;
    std::getline(file, first);
    std::getline(file, second);
    std::filesystem::remove(transcript);
    const std::regex form(R"((\d+\.\d{3})\t115200\t(.*))");
    std::smatch a;
    std::smatch b;
    ASSERT_TRUE(std::regex_match(first, a, form)) << first;
    ASSERT_TRUE(std::regex_match(second, b, form)) << second;
    EXPECT_EQ(a[2], R"(A\x01\x5C\xE9 ?)");
    EXPECT_EQ(b[2], "*IDN?");
    // Timestamps may be equal at millisecond resolution, so only their order is checked.
    EXPECT_LE(std::stod(a[1]), std::stod(b[1]));
}

// Bytes arrive in any pieces; CR LF ends one line, CR or LF alone ends one too.
TEST(Simulator, LinesSplitAcrossWritesGetOneReplyEach)
{
    TSimProcess sim({});
    TPtyClient client(sim.Path(), 115200);
    // The 20 ms pauses make each piece arrive separately, so the simulator has to join them into
    // one line before answering.
    for (const char* piece : {":PUL", "S0:P", "ER?\r"}) {
        ASSERT_TRUE(client.WriteBytes(piece));
        usleep(20000);
    }
    EXPECT_EQ(client.ReadReply(), "0.001");
    // This LF follows the earlier CR, so together they end just the one line; the next two lines
    // end with LF and with CR alone.
    ASSERT_TRUE(client.WriteBytes("\n"));
    ASSERT_TRUE(client.WriteBytes("*IDN?\n:PULS0:MOD?\r"));
    EXPECT_EQ(client.ReadReply(), "LK,M428,1234,1.2.3-4.5.6");
    EXPECT_EQ(client.ReadReply(), "NORM");
    EXPECT_EQ(client.ReadReply(300ms), std::nullopt); // the lone LF after the CR was no line of its own
}

// A line of commands joined by ";" runs them in order, each as if it came
// alone, and gets one reply line: their replies joined by ";", up to the
// first error, after which nothing more of the line is carried out.
struct TJoinedCase {
    // Before resets nothing; it sets up a changed value that the joined line must keep or restore.
    std::string Before; // a line sent first, answered "ok"; empty: none
    std::string Line;
    std::string Reply;
    // Only the listed settings are checked; an empty map checks none.
    std::map<std::string, std::string> After; // settings as the dump then shows them
};

TEST(Simulator, JoinedCommandsRunInOrderAndAnswerOnOneLine)
{
    const std::string idn = "LK,M428,1234,1.2.3-4.5.6";
    const std::vector<TJoinedCase> cases = {
        {"", ":PULS1:DEL 0.000002;:PULS1:DEL?", "ok;0.000002", {{"PULS1:DEL", "0.000002"}}},
        {"", ":PULS1:DEL?;:PULS1:DEL 0.000002", "0;ok", {{"PULS1:DEL", "0.000002"}}},
        {"", " :PULS0:PER? ; *IDN? ", "0.001;" + idn, {}},
        {"", ":PULS0:COUN:COUN? TCNTS?;:PULS0:MOD?", "0;NORM", {}},
        // The generator's reset is the recall of bin 0.
        {":PULS0:PER 0.5", "*RCL 0;*IDN?", "ok;" + idn, {{"PULS0:PER", "0.001"}}},
        {":PULS0:PER 0.5", "*SAV 3;:PULS0:PER 0.25;*RCL 3;:PULS0:PER?", "ok;ok;ok;0.5", {{"PULS0:PER", "0.5"}}},
        // Its language has no *RST: refused, and nothing after it runs.
        {":PULS0:PER 0.5", "*RST;:PULS0:MOD BURS;*IDN?", "?1", {{"PULS0:PER", "0.5"}, {"PULS0:MOD", "NORM"}}},
        {"", ":PULS0:PER 0.5;:PULS0:FOO 1;:PULS0:MOD BURS", "ok;?1", {{"PULS0:PER", "0.5"}, {"PULS0:MOD", "NORM"}}},
        {"", ":PULS0:PER 0.5;:PULS0:PER 9999;:PULS0:MOD BURS", "ok;?2", {{"PULS0:PER", "0.5"}, {"PULS0:MOD", "NORM"}}},
        // An empty part is an empty line.
        {"", ":PULS0:PER 0.5;;:PULS0:MOD BURS", "ok;?1", {{"PULS0:PER", "0.5"}, {"PULS0:MOD", "NORM"}}},
        {"", ":PULS0:MOD BURS;", "ok;?1", {{"PULS0:MOD", "BURS"}}},
        {"", ";:PULS0:MOD BURS", "?1", {{"PULS0:MOD", "NORM"}}},
    };
    // Each case starts a new simulator and transcript, so settings from one case cannot leak into
    // the next.
    for (const TJoinedCase& c : cases) {
        const std::string transcript = TempPath("sim-joined");
        TSimProcess sim({"--transcript", transcript});
        TPtyClient client(sim.Path(), 115200);
        if (!c.Before.empty()) {
            ASSERT_EQ(client.Query(c.Before), "ok") << c.Before;
        }
        EXPECT_EQ(client.Query(c.Line), c.Reply) << c.Line;
        // The short wait checks that the joined line gave only one reply line.
        EXPECT_EQ(client.ReadReply(100ms), std::nullopt) << c.Line << ": more than one reply line";
        auto dump = sim.Dump();
        for (const auto& [name, value] : c.After)
            EXPECT_EQ(dump[name], value) << c.Line << ": " << name;
        // The transcript keeps the line as it came, not its parts.
        std::ifstream file(transcript);
        std::string last;
        // Only the last line matters: it is the joined line, recorded after any Before line.
        for (std::string line; std::getline(file, line);)
            last = line;
        std::filesystem::remove(transcript);
        // Matched as a suffix because the timestamp at the start varies.
        EXPECT_TRUE(last.ends_with("\t115200\t" + c.Line)) << last;
    }
}

// Each round's client is destroyed at the end of its loop body, so the pty is opened and closed
// five times and must still answer each new client.
TEST(Simulator, DeviceStaysAvailableAcrossReopening)
{
    TSimProcess sim({});
    for (int round = 0; round < 5; ++round) {
        TPtyClient client(sim.Path(), 115200);
        ASSERT_TRUE(client.IsOpen()) << round;
        EXPECT_EQ(client.Query(":PULS0:STAT?"), "0") << round;
    }
}

} // namespace
