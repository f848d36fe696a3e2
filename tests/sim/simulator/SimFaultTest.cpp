// Faults, control input and the life cycle of pulsegen-sim.
#include "PtyClient.h"
#include "SimProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

TEST(SimulatorFaults, SplitReplyArrivesInPiecesWithGaps)
{
    TSimProcess sim({"--split", "5:80"});
    TPtyClient client(sim.Path(), 115200);
    ASSERT_TRUE(client.Send("*IDN?"));
    const auto start = std::chrono::steady_clock::now();
    // The pieces run up to the one holding the CR, so joined they give the whole reply with its
    // CR.
    const std::vector<std::string> pieces = client.ReadReplyPieces(10s);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    std::string reply;
    for (const std::string& piece : pieces)
        reply += piece;
    EXPECT_EQ(reply, "LK,M428,1234,1.2.3-4.5.6\r");
    // 25 bytes in pieces of 5: four gaps at least, whatever the load.
    EXPECT_GE(pieces.size(), 2u);
    EXPECT_GE(elapsed, 4 * 80ms);

    // With splitting off, the reply comes in one read, so the result is a single piece.
    EXPECT_EQ(sim.Control("split 0 0"), "ok");
    ASSERT_TRUE(client.Send(":PULS0:MOD?"));
    EXPECT_EQ(client.ReadReplyPieces(3s), std::vector<std::string>{"NORM\r"});
}

// A "late" delay holds back only the next reply: a short wait misses it, a long one gets it, and
// the line after it is answered at once.
TEST(SimulatorFaults, LateReplyComesAfterTheWaitOfThePanel)
{
    TSimProcess sim({});
    TPtyClient client(sim.Path(), 115200);
    EXPECT_EQ(sim.Control("late 1500"), "ok");
    ASSERT_TRUE(client.Send("*IDN?"));
    // The timed-out read leaves nothing in the client, so the following read waits for the late
    // reply itself.
    EXPECT_EQ(client.ReadReply(300ms), std::nullopt);
    EXPECT_EQ(client.ReadReply(10s), "LK,M428,1234,1.2.3-4.5.6");
    EXPECT_EQ(client.Query(":PULS0:MOD?"), "NORM"); // only the one reply was late
}

// Silent and garbage modes still carry out each line; only the reply is missing or wrong, as the
// later query returning BURS shows.
TEST(SimulatorFaults, SilentAndGarbageCarryOutCommandsButReplyWrongly)
{
    TSimProcess sim({});
    TPtyClient client(sim.Path(), 115200);
    EXPECT_EQ(sim.Control("silent on"), "ok");
    ASSERT_TRUE(client.Send(":PULS0:MOD BURS"));
    EXPECT_EQ(client.ReadReply(500ms), std::nullopt);
    EXPECT_EQ(sim.Control("silent off"), "ok");
    EXPECT_EQ(sim.Control("garbage on"), "ok");
    const auto garbage = client.Query(":PULS0:MOD?");
    ASSERT_TRUE(garbage.has_value());
    EXPECT_NE(*garbage, "BURS");
    EXPECT_EQ(sim.Control("garbage off"), "ok");
    EXPECT_EQ(client.Query(":PULS0:MOD?"), "BURS");
    // A mode word other than on or off is refused with the whole control line echoed back.
    EXPECT_EQ(sim.Control("garbage maybe"), "error not understood: garbage maybe");
}

// A reply that no state of the generator gives, for one line: that line in
// any case and with blanks around it gets the text, is still carried out, and
// every other line is answered as before until the answer is taken back.
TEST(SimulatorFaults, AnswerReplacesTheReplyToOneLineOnly)
{
    TSimProcess sim({});
    TPtyClient client(sim.Path(), 115200);
    EXPECT_EQ(sim.Control("answer :PULS0:MOD? XYZ"), "ok");
    EXPECT_EQ(sim.Control("answer :PULS1:CMOD?  NEW  WORD "), "ok");
    EXPECT_EQ(sim.Dump()["answers"], "2");
    EXPECT_EQ(client.Query(":PULS0:MOD?"), "XYZ");
    // Matching ignores case and outer blanks.
    EXPECT_EQ(client.Query(" :puls0:mod? "), "XYZ");
    // The text keeps its inner double blank; only the blanks around it are trimmed.
    EXPECT_EQ(client.Query(":PULS1:CMOD?"), "NEW  WORD");
    EXPECT_EQ(client.Query(":PULS2:CMOD?"), "NORM");
    EXPECT_EQ(client.Query(":PULS0:MOD BURS"), "ok");
    EXPECT_EQ(sim.Dump()["PULS0:MOD"], "BURS");
    // Setting the mode did not remove the replacement for its query.
    EXPECT_EQ(client.Query(":PULS0:MOD?"), "XYZ");
    // The same line with no text takes the replacement back.
    EXPECT_EQ(sim.Control("answer :PULS0:MOD?"), "ok");
    EXPECT_EQ(client.Query(":PULS0:MOD?"), "BURS");
    EXPECT_EQ(client.Query(":PULS1:CMOD?"), "NEW  WORD");
    // "answer" without a line is refused.
    EXPECT_EQ(sim.Control("answer"), "error not understood: answer");
}

// Two rounds show that every reply is held back, not only the first.
TEST(SimulatorFaults, ReplyDelayHoldsBackEveryReply)
{
    TSimProcess sim({"--reply-delay", "400"});
    TPtyClient client(sim.Path(), 115200);
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(client.Send("*IDN?"));
        EXPECT_EQ(client.ReadReply(150ms), std::nullopt);
        EXPECT_EQ(client.ReadReply(10s), "LK,M428,1234,1.2.3-4.5.6");
    }
}

// With --vanish-after 2 the simulator answers two lines, then hangs up, removes its link and stops
// offering the terminal.
TEST(SimulatorFaults, VanishAfterLinesHangsUpAndRemovesTheLink)
{
    const std::string link =
        (std::filesystem::temp_directory_path() / ("sim-link-" + std::to_string(getpid()))).string();
    TSimProcess sim({"--link", link, "--vanish-after", "2"});
    ASSERT_TRUE(std::filesystem::is_symlink(link));
    TPtyClient client(link, 115200);
    EXPECT_EQ(client.Query("*IDN?"), "LK,M428,1234,1.2.3-4.5.6");
    EXPECT_EQ(client.Query(":PULS0:STAT?"), "0"); // the second line is still answered
    EXPECT_TRUE(client.WaitHangup(5s));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
    // The terminal's own path can no longer be opened either.
    EXPECT_FALSE(TPtyClient(sim.Path(), 115200).IsOpen());
    EXPECT_EQ(sim.Dump()["present"], "0");
}

TEST(SimulatorFaults, VanishOnRequest)
{
    TSimProcess sim({});
    TPtyClient client(sim.Path(), 115200);
    EXPECT_EQ(client.Query(":PULS0:STAT?"), "0");
    EXPECT_EQ(sim.Control("vanish"), "ok");
    EXPECT_TRUE(client.WaitHangup(5s));
}

// The simulator's reply to *IDN? when no model is given.
const std::string Identity = "LK,M428,1234,1.2.3-4.5.6";

// The process id in the name keeps test processes running at once from sharing a link.
std::string TempLink(const std::string& name)
{
    return (std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()))).string();
}

// A fault that starts after N lines, switched on from the command line or on
// the control input.
struct TArmCase {
    // Test name suffix, such as "Option" or "Control".
    std::string Name;
    // Command-line options the simulator is started with.
    std::vector<std::string> Options;
    std::string Control; // none when empty
};

// Lets googletest print the case by name in failure messages.
void PrintTo(const TArmCase& arm, std::ostream* out)
{
    *out << arm.Name;
}

std::string ArmName(const ::testing::TestParamInfo<TArmCase>& info)
{
    return info.param.Name;
}

// A case with no control line relies on its options alone; otherwise the control line must be
// accepted with "ok".
void Arm(TSimProcess& sim, const TArmCase& arm)
{
    if (!arm.Control.empty()) {
        EXPECT_EQ(sim.Control(arm.Control), "ok");
    }
}

// Both cases arm the same fault, two answered lines and no time, once by option and once by
// control line.
class SilentAfterTest : public ::testing::TestWithParam<TArmCase> {};

TEST_P(SilentAfterTest, AnswersNLinesThenCarriesOutWithoutAnswering)
{
    TSimProcess sim(GetParam().Options);
    Arm(sim, GetParam());
    TPtyClient client(sim.Path(), 115200);
    // "2 0" is the line count and the time; 0 means the silence has no end.
    EXPECT_EQ(sim.Dump()["silent_after"], "2 0");
    EXPECT_EQ(client.Query(":PULS0:MOD?"), "NORM");
    // Once the second line is answered the simulator is silenced.
    EXPECT_EQ(client.Query(":PULS0:MOD BURS"), "ok"); // the N-th line is still answered
    EXPECT_EQ(sim.Dump()["silenced"], "1");
    ASSERT_TRUE(client.Send(":PULS0:PER 0.5"));
    ASSERT_TRUE(client.Send("*IDN?"));
    // Neither the setting nor the identity query gets any byte back.
    EXPECT_EQ(client.ReadUntilQuiet(1500ms), "");
    auto state = sim.Dump();
    EXPECT_EQ(state["PULS0:PER"], "0.5");
    // The count holds all four lines received, answered or not.
    EXPECT_EQ(state["lines"], "4");
    EXPECT_EQ(state["silenced"], "1"); // for good: no time was given
    // Only "silent off" ends a silence with no time, and the setting made before it still holds.
    EXPECT_EQ(sim.Control("silent off"), "ok");
    EXPECT_EQ(sim.Dump()["silenced"], "0");
    EXPECT_EQ(client.Query(":PULS0:MOD?"), "BURS");
}

INSTANTIATE_TEST_SUITE_P(Arming, SilentAfterTest,
                         ::testing::Values(TArmCase{"Option", {"--silent-after", "2"}, ""},
                                           TArmCase{"Control", {}, "silent-after 2"}),
                         ArmName);

class SilenceGlitchTest : public ::testing::TestWithParam<TArmCase> {};

// With a count of 1 and 1500 ms, the first line is answered, then every reply is dropped until
// 1500 ms after the silence began.
TEST_P(SilenceGlitchTest, RepliesResumeTheGivenTimeAfterTheSilenceBegan)
{
    TSimProcess sim(GetParam().Options);
    Arm(sim, GetParam());
    TPtyClient client(sim.Path(), 115200);
    const auto began = std::chrono::steady_clock::now();
    EXPECT_EQ(client.Query("*IDN?"), Identity); // the silence begins with this line
    ASSERT_TRUE(client.Send(":PULS0:MOD BURS"));
    EXPECT_EQ(client.ReadReply(300ms), std::nullopt);
    // A silence with a time counts down; a nonzero value shows it is running.
    EXPECT_NE(sim.Dump()["silence_left_ms"], "0");

    std::optional<std::string> reply;
    auto answeredLineSent = began;
    // Asks again about every 100 ms until a reply comes, noting when the answered line was sent;
    // 10 s bounds the wait.
    while (!reply && std::chrono::steady_clock::now() < began + 10s) {
        answeredLineSent = std::chrono::steady_clock::now();
        ASSERT_TRUE(client.Send(":PULS0:MOD?"));
        reply = client.ReadReply(100ms);
    }
    EXPECT_EQ(reply, "BURS"); // the line sent into the silence was carried out
    // The silence began after the first line was sent; a line takes a moment
    // to arrive, hence the slack below the 1500 ms.
    EXPECT_GE(answeredLineSent - began, 1400ms);
    EXPECT_EQ(sim.Dump()["silenced"], "0");
    EXPECT_EQ(client.Query("*IDN?"), Identity);
}

INSTANTIATE_TEST_SUITE_P(Arming, SilenceGlitchTest,
                         ::testing::Values(TArmCase{"Option", {"--silent-after", "1:1500"}, ""},
                                           TArmCase{"Control", {}, "silent-after 1 1500"}),
                         ArmName);

// The reply expected for every line after the count.
struct TGarbageCase {
    TArmCase Arm;
    std::string Text;
};

void PrintTo(const TGarbageCase& garbage, std::ostream* out)
{
    *out << garbage.Arm.Name << " text " << garbage.Text;
}

class GarbageAfterTest : public ::testing::TestWithParam<TGarbageCase> {};

// With a count of 2, the identity query and the first setting are answered as usual; every later
// line gets the text.
TEST_P(GarbageAfterTest, RepliesTheTextInsteadAfterNLines)
{
    TSimProcess sim(GetParam().Arm.Options);
    Arm(sim, GetParam().Arm);
    TPtyClient client(sim.Path(), 115200);
    const std::string& text = GetParam().Text;
    EXPECT_EQ(client.Query("*IDN?"), Identity);
    EXPECT_EQ(client.Query(":PULS0:MOD BURS"), "ok");
    EXPECT_EQ(client.Query(":PULS0:MOD?"), text);
    EXPECT_EQ(client.Query(":PULS0:PER 0.5"), text);
    auto state = sim.Dump();
    EXPECT_EQ(state["garbage_text_on"], "1");
    EXPECT_EQ(state["garbage_text"], text);
    EXPECT_EQ(state["PULS0:PER"], "0.5"); // carried out all the same
    // A count of 0 ends the fault, and the earlier setting shows in the reply.
    EXPECT_EQ(sim.Control("garbage-after 0"), "ok");
    EXPECT_EQ(client.Query(":PULS0:MOD?"), "BURS");

    // "garbage off" ends it too, armed or running.
    EXPECT_EQ(sim.Control("garbage-after 1 zz"), "ok");
    // With "garbage-after 1 zz" one more line is answered as usual, then "zz" comes back.
    EXPECT_EQ(client.Query(":PULS0:PER?"), "0.5");
    EXPECT_EQ(client.Query(":PULS0:PER?"), "zz");
    EXPECT_EQ(sim.Control("garbage off"), "ok");
    EXPECT_EQ(client.Query(":PULS0:PER?"), "0.5");
    EXPECT_EQ(sim.Dump()["garbage_text_on"], "0");
}

// The option separates the count from the text with a colon ("2:?1" gives 2 and "?1"); the control
// line takes everything after the count as the text, blanks and colons included.
INSTANTIATE_TEST_SUITE_P(Arming, GarbageAfterTest,
                         ::testing::Values(TGarbageCase{{"Option", {"--garbage-after", "2:?1"}, ""}, "?1"},
                                           TGarbageCase{{"ControlTextWithBlanks", {}, "garbage-after 2 x y:z"},
                                                        "x y:z"}),
                         [](const ::testing::TestParamInfo<TGarbageCase>& info) { return info.param.Arm.Name; });

TEST(SimulatorFaults, VanishMidCutsTheNextReplyBeforeItsEndThenHangsUp)
{
    const std::string link = TempLink("sim-mid");
    TSimProcess sim({"--link", link});
    TPtyClient client(link, 115200);
    EXPECT_EQ(client.Query(":PULS0:MOD?"), "NORM");
    EXPECT_EQ(sim.Control("vanish-mid"), "ok");
    EXPECT_EQ(sim.Dump()["vanish_mid"], "1");
    // Armed but not yet set off: the device stays present until a reply can be cut.
    EXPECT_EQ(sim.Dump()["present"], "1"); // the device waits for the reply to cut
    ASSERT_TRUE(client.Send("*IDN?"));
    EXPECT_EQ(client.ReadUntilQuiet(1s), Identity.substr(0, 12)); // 12 of its 25 bytes, no CR
    // After the cut the line hangs up and the link is removed.
    EXPECT_TRUE(client.WaitHangup(5s));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
    EXPECT_EQ(sim.Dump()["present"], "0");
}

// A client at another line speed than the generator's, with garbled answers
// switched on: what arrives is noise, the same for every line, and nothing
// the line asked for is carried out.
struct TSpeedCase {
    // Line speed the simulator is started with.
    int Generator;
    // Line speed the client opens its end with.
    int Client;
};

void PrintTo(const TSpeedCase& speeds, std::ostream* out)
{
    *out << "generator " << speeds.Generator << " client " << speeds.Client;
}

class WrongSpeedTest : public ::testing::TestWithParam<TSpeedCase> {};

TEST_P(WrongSpeedTest, AnswersAreNoiseAndChangeNothing)
{
    const TSpeedCase& speeds = GetParam();
    // "garbled" makes a speed mismatch give noise instead of silence.
    TSimProcess sim({"--baud", std::to_string(speeds.Generator), "--wrong-speed", "garbled"});
    TPtyClient client(sim.Path(), speeds.Client);
    ASSERT_TRUE(client.Send(":PULS0:MOD BURS"));
    const std::string first = client.ReadUntilQuiet(500ms);
    ASSERT_TRUE(client.Send("*IDN?"));
    const std::string second = client.ReadUntilQuiet(500ms);
    EXPECT_FALSE(first.empty());
    // Two different lines get the same noise, so it depends on the speeds and not on the reply.
    EXPECT_EQ(second, first);
    // The noise matches no plain reply, with or without its CR.
    for (const std::string& plain : std::vector<std::string>{"ok\r", "?1\r", "?1", Identity + "\r"})
        EXPECT_NE(first, plain);
    if (speeds.Client > speeds.Generator) {
        // A faster receiver takes each of the generator's low bits for a
        // start bit whose frame ends low: NULs of framing errors, no CR.
        EXPECT_NE(first.find('\0'), std::string::npos);
        EXPECT_EQ(first.find('\r'), std::string::npos);
    }
    auto state = sim.Dump();
    // The command sent at the wrong speed left the mode unchanged.
    EXPECT_EQ(state["PULS0:MOD"], "NORM");
    // One garbled reply for each of the two lines.
    EXPECT_EQ(state["garbled_sent"], "2");
    // With the client at the generator's speed, plain replies come back.
    ASSERT_TRUE(client.SetBaud(speeds.Generator));
    EXPECT_EQ(client.Query(":PULS0:MOD?"), "NORM");
}

// Cases cover a faster and a slower client, and a pair without 115200.
INSTANTIATE_TEST_SUITE_P(Speeds, WrongSpeedTest,
                         ::testing::Values(TSpeedCase{9600, 115200}, TSpeedCase{115200, 9600},
                                           TSpeedCase{57600, 115200}, TSpeedCase{115200, 57600},
                                           TSpeedCase{38400, 57600}),
                         [](const ::testing::TestParamInfo<TSpeedCase>& info) {
                             return "Generator" + std::to_string(info.param.Generator) + "Client" +
                                    std::to_string(info.param.Client);
                         });

TEST(SimulatorFaults, WrongSpeedIsSilentUnlessSwitchedToGarbled)
{
    TSimProcess sim({"--baud", "9600"});
    TPtyClient client(sim.Path(), 115200);
    // A speed mismatch is silent by default.
    EXPECT_EQ(sim.Dump()["wrong_speed"], "silent");
    ASSERT_TRUE(client.Send("*IDN?"));
    EXPECT_EQ(client.ReadUntilQuiet(500ms), "");
    EXPECT_EQ(sim.Control("wrong-speed garbled"), "ok");
    EXPECT_EQ(sim.Dump()["wrong_speed"], "garbled");
    ASSERT_TRUE(client.Send("*IDN?"));
    EXPECT_FALSE(client.ReadUntilQuiet(500ms).empty());
    EXPECT_EQ(sim.Control("wrong-speed silent"), "ok");
    ASSERT_TRUE(client.Send("*IDN?"));
    EXPECT_EQ(client.ReadUntilQuiet(500ms), "");
    // Only the one reply sent while garbled was counted.
    EXPECT_EQ(sim.Dump()["garbled_sent"], "1");
}

// Each malformed fault control is refused with the line echoed back, and the armed settings in the
// dump stay as they were.
TEST(SimulatorFaults, MalformedFaultControlsAreRefusedAndChangeNothing)
{
    TSimProcess sim({});
    const auto before = sim.Dump();
    // Missing or extra arguments, a count or time that is no number, a zero time, a negative
    // count, a missing text, an unknown mode word and an argument to vanish-mid.
    for (const std::string line :
         {"silent-after", "silent-after x", "silent-after 1 0", "silent-after 1 2 3", "garbage-after",
          "garbage-after 2", "garbage-after -1 x", "wrong-speed loud", "wrong-speed", "vanish-mid now"})
        EXPECT_EQ(sim.Control(line), "error not understood: " + line);
    auto after = sim.Dump();
    for (const char* name : {"silent_after", "garbage_after", "garbage_text", "wrong_speed", "vanish_mid"})
        EXPECT_EQ(after[name], before.at(name)) << name;
}

class MalformedFaultOptionTest : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(MalformedFaultOptionTest, StopsTheStart)
{
    TSimProcess sim(GetParam());
    // A refused option stops the start, so no terminal path is reported.
    EXPECT_EQ(sim.Path(), "");
}

// Bad counts, a zero or empty time, a missing garbage text and an unknown wrong-speed mode.
INSTANTIATE_TEST_SUITE_P(Options, MalformedFaultOptionTest,
                         ::testing::Values(std::vector<std::string>{"--silent-after", "x"},
                                           std::vector<std::string>{"--silent-after", "2:0"},
                                           std::vector<std::string>{"--silent-after", "2:"},
                                           std::vector<std::string>{"--garbage-after", "2"},
                                           std::vector<std::string>{"--garbage-after", "2:"},
                                           std::vector<std::string>{"--wrong-speed", "loud"}));

TEST(SimulatorControl, ShotCountGrowsOnlyWhileRunningWithTheCounterOn)
{
    TSimProcess sim({});
    TPtyClient client(sim.Path(), 115200);
    const std::string count = ":PULS0:COUN:COUN? TCNTS?";
    // 2^32 + 5 = 4294967301 needs more than 32 bits, so reading it back unchanged shows the
    // counter keeps its full width.
    const std::uint64_t big = (1ULL << 32) + 5;
    EXPECT_EQ(sim.Control("count " + std::to_string(big)), "ok");
    EXPECT_EQ(client.Query(count), std::to_string(big));
    ASSERT_EQ(client.Query(":PULS0:PER 0.001"), "ok");
    ASSERT_EQ(client.Query(":PULS0:STAT ON"), "ok");
    // Running with the counter off leaves the count where it was.
    usleep(200000);
    EXPECT_EQ(client.Query(count), std::to_string(big)); // counter off: no growth
    ASSERT_EQ(client.Query(":PULS0:COUN:STAT 1"), "ok");
    usleep(300000);
    const std::uint64_t grown = std::stoull(client.Query(count).value_or("0"));
    EXPECT_GE(grown, big + 250); // at least 300 ms at 1 kHz, less a margin for the start
    // The stop control clears the run state that :PULS0:STAT? reports, and the count stays frozen.
    EXPECT_EQ(sim.Control("stop"), "ok");
    EXPECT_EQ(client.Query(":PULS0:STAT?"), "0");
    const std::string stopped = client.Query(count).value_or("");
    usleep(100000);
    EXPECT_EQ(client.Query(count), stopped);
    EXPECT_EQ(sim.Dump()["count"], stopped);
    // Clearing TCNTS sets the count to 0.
    EXPECT_EQ(client.Query(":PULS0:COUN:CL TCNTS"), "ok");
    EXPECT_EQ(client.Query(count), "0");
    // The run control sets the run state again.
    EXPECT_EQ(sim.Control("run"), "ok");
    EXPECT_EQ(client.Query(":PULS0:STAT?"), "1");
    // A negative count is refused.
    EXPECT_EQ(sim.Control("count -1"), "error not understood: count -1");
}

// Closing the control input leaves the simulator answering; Terminate then returns 0 and the link
// is gone.
TEST(SimulatorControl, EndOfControlInputDoesNotEndItButSigtermDoes)
{
    const std::string link =
        (std::filesystem::temp_directory_path() / ("sim-term-" + std::to_string(getpid()))).string();
    TSimProcess sim({"--link", link});
    sim.CloseControl();
    usleep(200000);
    TPtyClient client(sim.Path(), 115200);
    EXPECT_EQ(client.Query("*IDN?"), "LK,M428,1234,1.2.3-4.5.6");
    EXPECT_EQ(sim.Terminate(), 0);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
}

TEST(SimulatorControl, QuitEndsIt)
{
    TSimProcess sim({});
    EXPECT_EQ(sim.Control("quit"), "ok");
    // After quit the simulator's output closes, so no further line comes.
    EXPECT_EQ(sim.ReadLine(5s), std::nullopt); // output closed
}

} // namespace
