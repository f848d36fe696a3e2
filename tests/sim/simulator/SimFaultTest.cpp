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
    const std::vector<std::string> pieces = client.ReadReplyPieces(10s);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    std::string reply;
    for (const std::string& piece : pieces)
        reply += piece;
    EXPECT_EQ(reply, "LK,M428,1234,1.2.3-4.5.6\r");
    // 25 bytes in pieces of 5: four gaps at least, whatever the load.
    EXPECT_GE(pieces.size(), 2u);
    EXPECT_GE(elapsed, 4 * 80ms);

    EXPECT_EQ(sim.Control("split 0 0"), "ok");
    ASSERT_TRUE(client.Send(":PULS0:MOD?"));
    EXPECT_EQ(client.ReadReplyPieces(3s), std::vector<std::string>{"NORM\r"});
}

TEST(SimulatorFaults, LateReplyComesAfterTheWaitOfThePanel)
{
    TSimProcess sim({});
    TPtyClient client(sim.Path(), 115200);
    EXPECT_EQ(sim.Control("late 1500"), "ok");
    ASSERT_TRUE(client.Send("*IDN?"));
    EXPECT_EQ(client.ReadReply(300ms), std::nullopt);
    EXPECT_EQ(client.ReadReply(10s), "LK,M428,1234,1.2.3-4.5.6");
    EXPECT_EQ(client.Query(":PULS0:MOD?"), "NORM"); // only the one reply was late
}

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
    EXPECT_EQ(sim.Control("garbage maybe"), "error not understood: garbage maybe");
}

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

TEST(SimulatorControl, ShotCountGrowsOnlyWhileRunningWithTheCounterOn)
{
    TSimProcess sim({});
    TPtyClient client(sim.Path(), 115200);
    const std::string count = ":PULS0:COUN:COUN? TCNTS?";
    const std::uint64_t big = (1ULL << 32) + 5;
    EXPECT_EQ(sim.Control("count " + std::to_string(big)), "ok");
    EXPECT_EQ(client.Query(count), std::to_string(big));
    ASSERT_EQ(client.Query(":PULS0:PER 0.001"), "ok");
    ASSERT_EQ(client.Query(":PULS0:STAT ON"), "ok");
    usleep(200000);
    EXPECT_EQ(client.Query(count), std::to_string(big)); // counter off: no growth
    ASSERT_EQ(client.Query(":PULS0:COUN:STAT 1"), "ok");
    usleep(300000);
    const std::uint64_t grown = std::stoull(client.Query(count).value_or("0"));
    EXPECT_GE(grown, big + 250); // at least 300 ms at 1 kHz, less a margin for the start
    EXPECT_EQ(sim.Control("stop"), "ok");
    EXPECT_EQ(client.Query(":PULS0:STAT?"), "0");
    const std::string stopped = client.Query(count).value_or("");
    usleep(100000);
    EXPECT_EQ(client.Query(count), stopped);
    EXPECT_EQ(sim.Dump()["count"], stopped);
    EXPECT_EQ(client.Query(":PULS0:COUN:CL TCNTS"), "ok");
    EXPECT_EQ(client.Query(count), "0");
    EXPECT_EQ(sim.Control("run"), "ok");
    EXPECT_EQ(client.Query(":PULS0:STAT?"), "1");
    EXPECT_EQ(sim.Control("count -1"), "error not understood: count -1");
}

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
    EXPECT_EQ(sim.ReadLine(5s), std::nullopt); // output closed
}

} // namespace
