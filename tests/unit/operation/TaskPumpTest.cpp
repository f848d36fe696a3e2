/*
 * Drives the command pump through an OperationRig, which bundles the pump, a shared flag set, a
 * port, the communication object, a window stub, dialogs and a log. Tests queue lines with
 * QueuedCommandToPort, request a recall or refresh, then run ProcessTasks directly or let the task
 * timer fire. They then inspect what the port received, the calls and terminal lines the window
 * recorded, and the flags. StatusPollBusy, PumpBusy and CommandsDisabled are set by hand to stand
 * for a status poll, a pass already running or a reading in progress. Order inside a pass is
 * pinned down: the recall first, then the window's Initialize between stopping and restarting the
 * status timer, then the queued lines.
 */
#include "OperationRig.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(TaskPump, LinesQueuedBetweenPassesGoOutInOrderInOnePass)
{
    // Each test builds its own rig, so the queue, the flags and the received lines all start
    // empty.
    OperationRig rig;
    ASSERT_TRUE(rig.Pump.QueuedCommandToPort(QStringLiteral(":PULS1:STAT 1")));
    ASSERT_TRUE(rig.Pump.QueuedCommandToPort(QStringLiteral(":PULS0:MOD BURS")));
    ASSERT_TRUE(rig.Pump.QueuedCommandToPort(QStringLiteral(":PULS0:BCO 250")));
    // Queuing only raises QueuePending and arms the timer; nothing has reached the port until a
    // pass runs.
    EXPECT_TRUE(rig.Flags.QueuePending);
    EXPECT_TRUE(rig.Pump.TaskTimer().isActive());

    // Calling the pass directly makes it synchronous, so the expectations below see its finished
    // effects without running the event loop.
    rig.Pump.ProcessTasks();

    EXPECT_EQ(rig.Received(), (QStringList{QStringLiteral(":PULS1:STAT 1"), QStringLiteral(":PULS0:MOD BURS"),
                                           QStringLiteral(":PULS0:BCO 250")}));
    EXPECT_TRUE(rig.Pump.CommandQueue().isEmpty());
    EXPECT_FALSE(rig.Flags.QueuePending);
    EXPECT_FALSE(rig.Flags.PumpBusy);
    EXPECT_TRUE(rig.Pump.TaskTimer().isActive()); // every pass re-arms the timer
    // Each line and its reply appear in the terminal.
    ASSERT_EQ(rig.Window.TerminalLines.size(), 6);
    EXPECT_TRUE(rig.Window.TerminalLines.at(4).endsWith(QStringLiteral(") :PULS0:BCO 250")));
    EXPECT_TRUE(rig.Window.TerminalLines.at(5).endsWith(QStringLiteral(") ok")));
}

TEST(TaskPump, TheTimerAloneCarriesQueuedLinesOut)
{
    OperationRig rig;
    rig.Pump.QueuedCommandToPort(QStringLiteral(":SYST:AUT 1"));
    // The 5 s deadline keeps the test from hanging if the timer never fires; events are waited on
    // in 50 ms slices until a timer-driven pass clears QueuePending.
    QDeadlineTimer deadline(5000);
    while (rig.Flags.QueuePending && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(rig.Received(), QStringList{QStringLiteral(":SYST:AUT 1")});
}

TEST(TaskPump, LineQueuedWhileCommandsDisabledIsNeverSent)
{
    OperationRig rig;
    rig.Flags.CommandsDisabled = true;
    // The refusal is reported only through the return value; the pass after re-enabling shows the
    // line was not kept for later.
    EXPECT_FALSE(rig.Pump.QueuedCommandToPort(QStringLiteral("*SAV 12")));
    rig.Flags.CommandsDisabled = false;
    rig.Pump.ProcessTasks();
    EXPECT_TRUE(rig.Received().isEmpty());
    EXPECT_TRUE(rig.LogLines.isEmpty()); // dropped without a trace
}

TEST(TaskPump, RecallComesBeforeTheQueuedLinesOfTheSamePass)
{
    OperationRig rig;
    // The reading asks the generator something, so its place in the order shows.
    rig.Window.OnInitialize = [&rig] { rig.Comm.QueryValue(":PULS0:MOD"); };
    rig.Pump.QueuedCommandToPort(QStringLiteral(":PULS1:WIDT 0.00000100000"));
    rig.Pump.QueuedCommandToPort(QStringLiteral(":PULS2:WIDT 0.00000200000"));
    // Recall number 5 goes out as "*RCL 5", ahead of the two lines queued before it.
    rig.Pump.RequestRecall(5);

    rig.Pump.ProcessTasks();

    EXPECT_EQ(rig.Received(),
              (QStringList{QStringLiteral("*RCL 5"), QStringLiteral(":PULS0:MOD?"),
                           QStringLiteral(":PULS1:WIDT 0.00000100000"), QStringLiteral(":PULS2:WIDT 0.00000200000")}));
    // The status timer is stopped before Initialize and started again after it, with nothing else
    // recorded on the window.
    EXPECT_EQ(rig.Window.Calls, (QStringList{QStringLiteral("StopStatusTimer"), QStringLiteral("Initialize"),
                                             QStringLiteral("StartStatusTimer")}));
    EXPECT_FALSE(rig.Flags.RecallPending);
    EXPECT_FALSE(rig.Flags.RefreshPending);
}

TEST(TaskPump, RefreshSendsNoCommandOfItsOwnAndTwoRecallsRecallTheLastOnce)
{
    {
        // A refresh runs Initialize but puts no command of its own on the port.
        OperationRig rig;
        rig.Pump.RequestRefresh();
        rig.Pump.ProcessTasks();
        EXPECT_TRUE(rig.Received().isEmpty());
        EXPECT_TRUE(rig.Window.Calls.contains(QStringLiteral("Initialize")));
    }
    {
        OperationRig rig;
        rig.Pump.RequestRecall(3);
        // The second request replaces the pending recall 3 rather than adding to it; the second
        // pass then finds no recall left, so Initialize is counted once.
        rig.Pump.RequestRecall(0);
        rig.Pump.ProcessTasks();
        rig.Pump.ProcessTasks();
        EXPECT_EQ(rig.Received(), QStringList{QStringLiteral("*RCL 0")});
        EXPECT_EQ(rig.Window.Calls.count(QStringLiteral("Initialize")), 1);
    }
}

TEST(TaskPump, PassWaitsWhileThePollOrAnotherPassOrARead)
{
    OperationRig rig;
    rig.Pump.QueuedCommandToPort(QStringLiteral(":PULS0:STAT ON"));
    // Stands in for a status poll in progress; the pass must leave the queue alone.
    rig.Flags.StatusPollBusy = true;
    rig.Pump.ProcessTasks();
    rig.Flags.StatusPollBusy = false;
    // Stands in for a pass already running; this pass must also back off.
    rig.Flags.PumpBusy = true;
    rig.Pump.ProcessTasks();
    rig.Flags.PumpBusy = false;
    EXPECT_TRUE(rig.Received().isEmpty());
    // Neither backed-off pass consumed the line, and each re-armed the timer so the pump retries.
    EXPECT_TRUE(rig.Pump.TaskTimer().isActive()); // and tries again 5 ms later
    EXPECT_EQ(rig.Pump.CommandQueue().size(), 1);

    // With both flags cleared the waiting line goes out in this pass.
    rig.Pump.ProcessTasks();
    EXPECT_EQ(rig.Received(), QStringList{QStringLiteral(":PULS0:STAT ON")});
}

TEST(TaskPump, RecallAndQueuedLinesWaitForAReadingInProgress)
{
    OperationRig rig;
    rig.Pump.QueuedCommandToPort(QStringLiteral(":PULS1:STAT 1"));
    rig.Pump.RequestRecall(4);
    // The pass must leave the recall flag, the queue and the window untouched while this flag is
    // set.
    rig.Flags.CommandsDisabled = true; // a reading has begun and lets events run

    rig.Pump.ProcessTasks();

    EXPECT_TRUE(rig.Received().isEmpty());
    EXPECT_TRUE(rig.Window.Calls.isEmpty());
    EXPECT_TRUE(rig.Flags.RecallPending);
    EXPECT_TRUE(rig.Pump.TaskTimer().isActive());

    rig.Flags.CommandsDisabled = false; // the reading has ended
    rig.Pump.ProcessTasks();
    // After the reading ends the same ordering holds: recall first, queued line after.
    EXPECT_EQ(rig.Received(), (QStringList{QStringLiteral("*RCL 4"), QStringLiteral(":PULS1:STAT 1")}));
    EXPECT_TRUE(rig.Window.Calls.contains(QStringLiteral("Initialize")));
}

TEST(TaskPump, LineQueuedWhileARepliesIsAwaitedGoesInTheNextPass)
{
    // A 150 ms reply delay keeps the first send waiting long enough for the 40 ms single-shot
    // below to fire inside it.
    OperationRig rig({QStringLiteral("--reply-delay"), QStringLiteral("150")});
    rig.Pump.QueuedCommandToPort(QStringLiteral(":PULS1:STAT 0"));
    // The operator's change arrives while the first line's reply is awaited;
    // the nested timer ticks of the pump must not send it either.
    QTimer::singleShot(40, [&rig] { rig.Pump.QueuedCommandToPort(QStringLiteral(":PULS2:STAT 0")); });

    rig.Pump.ProcessTasks();

    EXPECT_EQ(rig.Received(), QStringList{QStringLiteral(":PULS1:STAT 0")});
    // The line queued during the wait is not sent by this pass; it stays queued with QueuePending
    // still set for the next one.
    EXPECT_EQ(rig.Pump.CommandQueue(), QStringList{QStringLiteral(":PULS2:STAT 0")});
    EXPECT_TRUE(rig.Flags.QueuePending);

    rig.Pump.ProcessTasks();
    EXPECT_EQ(rig.Received(), (QStringList{QStringLiteral(":PULS1:STAT 0"), QStringLiteral(":PULS2:STAT 0")}));
    EXPECT_FALSE(rig.Flags.QueuePending);
}

TEST(TaskPump, FullQueueDropsTheNewLineVisiblyAndKeepsTheWaitingOnes)
{
    OperationRig rig;
    rig.Flags.LoggingEnabled = true;
    // Fills the queue to kQueueCapacity; the later check on the last entry ("BCO 100") pins that
    // capacity at 100.
    for (int i = 0; i < TaskPump::kQueueCapacity; ++i)
        ASSERT_TRUE(rig.Pump.QueuedCommandToPort(QStringLiteral(":PULS0:BCO %1").arg(i + 1)));

    // Once full, the new line is refused and the lines already waiting are kept in their order.
    EXPECT_FALSE(rig.Pump.QueuedCommandToPort(QStringLiteral(":PULS0:BCO 999")));

    ASSERT_EQ(rig.Pump.CommandQueue().size(), TaskPump::kQueueCapacity);
    EXPECT_EQ(rig.Pump.CommandQueue().first(), QStringLiteral(":PULS0:BCO 1"));
    EXPECT_EQ(rig.Pump.CommandQueue().last(), QStringLiteral(":PULS0:BCO 100"));
    // The drop is reported once in the terminal and, because LoggingEnabled is set, once in the
    // log.
    ASSERT_EQ(rig.Window.TerminalLines.size(), 1);
    EXPECT_TRUE(
        rig.Window.TerminalLines.first().endsWith(QStringLiteral(") Command queue full, dropped: :PULS0:BCO 999")));
    ASSERT_EQ(rig.LogLines.size(), 1);
    EXPECT_TRUE(rig.LogLines.first().startsWith(QStringLiteral("Queue full:    (")));
    EXPECT_TRUE(rig.LogLines.first().endsWith(QStringLiteral("): :PULS0:BCO 999")));
}

TEST(TaskPump, RestartChosenAfterATimeOutEndsThePass)
{
    OperationRig rig({QStringLiteral("--silent")});
    // A 200 ms response time with the question threshold at 0 makes the very first time-out raise
    // the restart dialog, which is answered Yes.
    rig.Port.SetResponseTime(200);
    rig.Comm.SetQuestionAfterMs(0); // the first time-out asks
    rig.Dialogs.AnswerButton(platform::DialogButton::Yes); // "Communications lost. Restart?"
    rig.Pump.QueuedCommandToPort(QStringLiteral(":PULS1:STAT 1"));
    rig.Pump.QueuedCommandToPort(QStringLiteral(":PULS2:STAT 1"));

    rig.Pump.ProcessTasks();

    EXPECT_TRUE(rig.Window.Calls.contains(QStringLiteral("RestartApp")));
    EXPECT_EQ(rig.Received(), QStringList{QStringLiteral(":PULS1:STAT 1")});
    // Unlike every other pass in this file, choosing restart leaves the timer stopped, and the
    // second queued line is never sent.
    EXPECT_FALSE(rig.Pump.TaskTimer().isActive());
}

} // namespace
