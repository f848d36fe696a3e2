// Faults of the line: a device that vanishes, late replies, strange bytes,
// endless streams, and a port that another process holds.

#include "LinkTestSupport.h"
#include "RawPty.h"
#include "SimPeer.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <thread>

using platform::DialogButton;

namespace {

struct VanishCase {
    bool allowEvents;
    bool killed; // killed outright, or vanished on request (needs allowEvents)
};

class VanishingDevice : public ::testing::TestWithParam<VanishCase> {};

TEST_P(VanishingDevice, EndsTheReadByItsDeadlineWithoutSpinningAndTheNextOpenFails)
{
    SimPeer sim({QStringLiteral("--reply-delay"), QStringLiteral("600")});
    LinkRig rig(PortsText({{7, sim.Device()}}));
    rig.OpenLikeDiscovery(7, 115200, 1000);
    rig.Comm.SetPauseMs(1);
    rig.Port.SetAllowEvents(GetParam().allowEvents);

    const qint64 pid = sim.Pid();
    // Asked to vanish, the simulator closes its side while the reply is
    // still pending; the request needs the event dispatch of the wait.
    if (!GetParam().killed)
        QTimer::singleShot(150, [&sim]() { sim.Control(QStringLiteral("vanish")); });
    std::thread killer([pid, killed = GetParam().killed]() {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        if (killed)
            ::kill(static_cast<pid_t>(pid), SIGKILL);
    });
    QElapsedTimer clock;
    clock.start();
    const double cpuBefore = ProcessCpuMs();
    const QString reply = rig.Comm.QueryValue(":PULS0:STAT");
    const qint64 elapsed = clock.elapsed();
    const double cpuRead = ProcessCpuMs() - cpuBefore;
    killer.join();

    EXPECT_EQ(reply, QString());
    EXPECT_TRUE(rig.Port.TimedOut());
    // The hang-up ends the read at once, long before its response time
    // (the device vanished 150 ms into it).
    EXPECT_LT(elapsed, 900);
    // A spinning wait would burn the whole second on the processor.
    EXPECT_LT(cpuRead, 250.0) << "processor time of a 1 s read after the device vanished";

    // Another full wait on the dead port stays quiet as well.
    const double cpuSecond = ProcessCpuMs();
    EXPECT_EQ(rig.Port.Read(), QByteArray());
    EXPECT_LT(ProcessCpuMs() - cpuSecond, 250.0);
    EXPECT_EQ(rig.Port.InCount(), 0);
    EXPECT_FALSE(rig.Port.State());

    // The next open fails cleanly: false at once, and with messages on, the
    // operator's Abort/Retry box.
    clock.restart();
    EXPECT_FALSE(rig.Port.Open());
    rig.Port.SetShowErrors(true);
    rig.Dialogs.AnswerButton(DialogButton::Abort);
    EXPECT_FALSE(rig.Port.Open());
    EXPECT_EQ(rig.Dialogs.Texts(), QStringList{QStringLiteral("Error opening COM7: ")});
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_FALSE(rig.Port.Write("x\r\n"));
}

INSTANTIATE_TEST_SUITE_P(Ways, VanishingDevice,
                         ::testing::Values(VanishCase{false, true}, VanishCase{true, true}, VanishCase{true, false}));

TEST(LateReply, IsPurgedBeforeTheNextExchange)
{
    SimPeer sim;
    LinkRig rig(PortsText({{7, sim.Device()}}));
    rig.OpenLikeDiscovery(7, 115200, 200);
    rig.Comm.SetPauseMs(1);
    ASSERT_EQ(sim.Control(QStringLiteral("late 500")), QStringLiteral("ok"));
    EXPECT_EQ(rig.Comm.QueryValue("*IDN"), QString());
    EXPECT_TRUE(rig.Port.TimedOut());
    QElapsedTimer clock;
    clock.start();
    while (rig.Port.InCount() == 0 && clock.elapsed() < 5000)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GT(rig.Port.InCount(), 0) << "the late identity never arrived";
    EXPECT_EQ(rig.Comm.QueryValue(":PULS0:STAT"), QStringLiteral("0"));
}

TEST(StrangeBytes, AreConvertedAsLatin1)
{
    RawPty pty;
    LinkRig rig(PortsText({{7, pty.Device()}}));
    rig.OpenLikeDiscovery(7, 115200);
    rig.Comm.SetPauseMs(1);
    std::thread peer([&]() {
        pty.Receive(6);
        pty.Send(QByteArray("\x00\xff\xe9ok\x80\r", 7));
    });
    const QString reply = rig.Comm.QueryValue("*IDN");
    peer.join();
    ASSERT_EQ(reply.size(), 6);
    EXPECT_EQ(reply.at(0).unicode(), 0x00);
    EXPECT_EQ(reply.at(1).unicode(), 0xFF);
    EXPECT_EQ(reply.at(2).unicode(), 0xE9);
    EXPECT_EQ(reply.mid(3, 2), QStringLiteral("ok"));
    EXPECT_EQ(reply.at(5).unicode(), 0x80);
    EXPECT_EQ(rig.Comm.QueryInt("X"), 0); // times out empty: no crash, no number
}

TEST(EndlessStream, IsHeldInABoundedBufferUntilTheDeadline)
{
    RawPty pty;
    LinkRig rig(PortsText({{7, pty.Device()}}));
    rig.OpenLikeDiscovery(7, 115200, 800);
    std::atomic<bool> stop{false};
    std::atomic<qint64> sent{0};
    std::thread babbler([&]() {
        const QByteArray chunk(4096, 'A');
        QElapsedTimer clock;
        clock.start();
        while (!stop && clock.elapsed() < 3000) {
            const ssize_t n = ::write(pty.Master(), chunk.constData(), static_cast<size_t>(chunk.size()));
            if (n > 0)
                sent += n;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const QByteArray reply = rig.Port.Read();
    stop = true;
    babbler.join();
    EXPECT_TRUE(rig.Port.TimedOut());
    EXPECT_GT(sent.load(), TLKComPort::kReplyLimit) << "the stream was too slow to test the bound";
    EXPECT_EQ(reply.size(), TLKComPort::kReplyLimit);
    EXPECT_EQ(reply.count('A'), reply.size());
}

TEST(HeldPort, FailsToOpenWithTheMessageAndDoesNotHang)
{
    SimPeer sim;
    QProcess holder;
    // The shell that holds the lock replaces itself by the sleep; it prints
    // its process number so the test can end it together with flock.
    holder.start(QStringLiteral("flock"),
                 {sim.Device(), QStringLiteral("-c"), QStringLiteral("echo $$; exec sleep 30")});
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    const qint64 sleeper = holder.readLine().trimmed().toLongLong();
    ASSERT_GT(sleeper, 0);

    LinkRig rig(PortsText({{7, sim.Device()}}));
    rig.Port.SetPort(7);
    rig.Dialogs.AnswerButton(DialogButton::Retry);
    rig.Dialogs.AnswerButton(DialogButton::Abort);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(rig.Port.Open());
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_EQ(rig.Dialogs.Texts(),
              (QStringList{QStringLiteral("Error opening COM7: "), QStringLiteral("Error opening COM7: ")}));

    ::kill(static_cast<pid_t>(sleeper), SIGKILL);
    holder.kill();
    holder.waitForFinished(5000);
    // The sleeper is flock's child, not ours: its lock goes when it is gone.
    QElapsedTimer released;
    released.start();
    rig.Port.SetShowErrors(false);
    bool opened = rig.Port.Open();
    while (!opened && released.elapsed() < 10000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        opened = rig.Port.Open();
    }
    EXPECT_TRUE(opened);
    // And while we hold it, a second holder is kept off in turn.
    LinkRig second(PortsText({{7, sim.Device()}}));
    second.Port.SetPort(7);
    second.Port.SetShowErrors(false);
    EXPECT_FALSE(second.Port.Open());
}

} // namespace
