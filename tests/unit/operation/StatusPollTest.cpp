/*
 * Tests StatusPoll on the rig. It covers the shot count text, how the shown run state follows the
 * simulator, when the counter is queried for each model family, what a vanished port leads to, and
 * which timer ticks are skipped. Each test checks both the window's recorded calls and the lines
 * the simulator received, so a skipped or extra query shows up.
 */
#include "OperationRig.h"

#include <QDeadlineTimer>

#include <gtest/gtest.h>

namespace {

TEST(StatusPoll, ShotCountTextKeepsTheLow32BitsRightAligned)
{
    struct Case {
        qint64 count;
        const char* text;
    };
    // The count keeps its low 32 bits, right-aligned in ten places. 2^32 + 1 = 4294967297 shows as
    // 1, and -1, with all bits set, shows as 4294967295.
    const Case cases[] = {
        {0, "Count:          0"},
        {1234, "Count:       1234"},
        {4294967295LL, "Count: 4294967295"},
        {4294967297LL, "Count:          1"}, // 2^32 + 1
        {-1, "Count: 4294967295"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StatusPoll::ShotCountText(c.count), QString::fromLatin1(c.text)) << c.count;
}

TEST(StatusPoll, RunStateFollowsTheGeneratorAndChangesOnlyOnADifference)
{
    OperationRig rig;
    ASSERT_TRUE(rig.Poll.UpdateStatus());
    EXPECT_TRUE(rig.Window.Calls.isEmpty()); // stopped, and shown as stopped

    ASSERT_EQ(rig.Sim.Control(QStringLiteral("run")), QStringLiteral("ok"));
    ASSERT_TRUE(rig.Poll.UpdateStatus());
    EXPECT_TRUE(rig.Flags.RunningShown);
    ASSERT_TRUE(rig.Poll.UpdateStatus());
    // After two updates while running, the window has had Stop exactly once.
    EXPECT_EQ(rig.Window.Calls, QStringList{QStringLiteral("Stop")});

    ASSERT_EQ(rig.Sim.Control(QStringLiteral("stop")), QStringLiteral("ok"));
    ASSERT_TRUE(rig.Poll.UpdateStatus());
    EXPECT_FALSE(rig.Flags.RunningShown);
    EXPECT_EQ(rig.Window.Calls, (QStringList{QStringLiteral("Stop"), QStringLiteral("Run")}));
    // Four updates, each sending only :PULS0:STAT?.
    EXPECT_EQ(rig.Received(), QStringList(4, QStringLiteral(":PULS0:STAT?")));
}

// query is the counter line expected after the run-state query, or null when none should be sent.
struct CounterCase {
    const char* model;
    bool pageShown;
    int enabled;
    const char* query; // nullptr: no counter query
};

class ShotCounter : public ::testing::TestWithParam<CounterCase> {};

TEST_P(ShotCounter, IsReadOnlyOnItsPageWhenOnInTheFamilysForm)
{
    const CounterCase& c = GetParam();
    // The model goes both to the simulator and to Info, from which the family and channels are
    // derived.
    OperationRig rig({QStringLiteral("--model"), QString::fromLatin1(c.model)});
    rig.Info.Model = QString::fromLatin1(c.model);
    rig.Info.DeriveFamilyAndChannels();
    rig.Window.CounterPageShown = c.pageShown;
    rig.Settings.ShotCounterEnabled = c.enabled;
    // 4294967297 is 2^32 + 1, so a count that is read shows as 1.
    ASSERT_EQ(rig.Sim.Control(QStringLiteral("count 4294967297")), QStringLiteral("ok"));

    ASSERT_TRUE(rig.Poll.UpdateStatus());

    QStringList expected{QStringLiteral(":PULS0:STAT?")};
    if (c.query != nullptr) {
        expected.append(QString::fromLatin1(c.query));
        EXPECT_EQ(rig.Window.ShotCount, QStringLiteral("Count:          1"));
    } else {
        EXPECT_TRUE(rig.Window.ShotCount.isEmpty());
    }
    EXPECT_EQ(rig.Received(), expected);
}

// M424 and V12-4 cover the two query forms. The last two rows hide the page or switch the counter
// off, and either one stops the query.
INSTANTIATE_TEST_SUITE_P(Families, ShotCounter,
                         ::testing::Values(CounterCase{"M424", true, 1, ":PULS0:COUN:COUN? TCNTS?"},
                                           CounterCase{"V12-4", true, 1, ":PULS0:COUN:PULSES?"},
                                           CounterCase{"M424", false, 1, nullptr},
                                           CounterCase{"M424", true, 0, nullptr}));

TEST(StatusPoll, VanishedPortOffersARestart)
{
    for (const platform::DialogButton answer : {platform::DialogButton::Yes, platform::DialogButton::No}) {
        OperationRig rig;
        // The simulator is gone before the first tick, so the poll finds the port lost.
        rig.Sim.Kill();
        rig.Dialogs.AnswerButton(answer);
        rig.Poll.Start();

        rig.Poll.StatusTimerTimer();

        ASSERT_EQ(rig.Dialogs.Questions().size(), 1);
        EXPECT_EQ(rig.Dialogs.Questions().first().Text, QStringLiteral("Port no longer available, restart?"));
        EXPECT_EQ(rig.Dialogs.Questions().first().Kind, platform::DialogKind::Warning);
        EXPECT_EQ(rig.Window.Calls, QStringList{answer == platform::DialogButton::Yes ? QStringLiteral("RestartApp")
                                                                                      : QStringLiteral("ExitApp")});
        EXPECT_FALSE(rig.Poll.StatusTimer().isActive()); // not started again after the program ends
        EXPECT_FALSE(rig.Flags.StatusPollBusy);
    }
}

TEST(StatusPoll, TickGuards)
{
    OperationRig rig;
    rig.Poll.Start();

    // While the pump is busy, the tick sends nothing but keeps the timer running.
    rig.Flags.PumpBusy = true;
    rig.Poll.StatusTimerTimer();
    EXPECT_TRUE(rig.Poll.StatusTimer().isActive());
    rig.Flags.PumpBusy = false;

    rig.Poll.StatusTimerTimer();
    EXPECT_TRUE(rig.Poll.StatusTimer().isActive());
    EXPECT_FALSE(rig.Flags.StatusPollBusy);

    // Demo mode stops the timer instead of polling.
    rig.Flags.DemoMode = true;
    rig.Poll.StatusTimerTimer();
    EXPECT_FALSE(rig.Poll.StatusTimer().isActive());

    EXPECT_EQ(rig.Received(), QStringList{QStringLiteral(":PULS0:STAT?")}); // only the unguarded tick asked
}

} // namespace
