// A device that hangs up (an unplugged adapter; the simulator's "vanish")
// ends the wait for a reply at once, in the event-dispatching wait and in the
// plain one: the read returns as a timed-out read does, with what had come,
// long before the response time.

#include "LinkTestSupport.h"
#include "RawPty.h"
#include "SimPeer.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <ostream>
#include <thread>

namespace {

// The panel's and pulsectl's response time: the wait a hang-up must not last.
constexpr quint32 kResponseMs = 3000;
// How long the device is silent in the wait before it vanishes.
constexpr int kBeforeVanishMs = 300;
// Generous slack for "at once" on a loaded machine, far below the response time.
constexpr qint64 kAtOnceMs = 1000;

enum class Peer {
    // pulsegen-sim holds the reply back and is told to vanish.
    Simulator,
    // A hand-played device sends half a reply, then closes its side.
    HalfReply,
};

struct HangUpCase {
    const char* name;
    Peer peer;
    bool allowEvents;
    QByteArray expected; // what the read returns
};

void PrintTo(const HangUpCase& row, std::ostream* out)
{
    *out << row.name;
}

// What one read did, and when the device vanished, on a clock started just
// before the query was written.
struct ReadRun {
    QByteArray Reply;
    qint64 VanishedMs = -1;
    qint64 ReturnedMs = -1;
    int Timeouts = 0;
};

void ExpectEndedAsATimedOutReadAtOnce(LinkRig& rig, const ReadRun& run, const HangUpCase& row)
{
    ASSERT_GE(run.VanishedMs, 0) << "the device never vanished";
    EXPECT_LT(run.ReturnedMs - run.VanishedMs, kAtOnceMs)
        << "the read waited " << run.ReturnedMs - run.VanishedMs << " ms after the hang-up";
    EXPECT_LT(run.ReturnedMs, qint64(kResponseMs) - kAtOnceMs);
    EXPECT_EQ(run.Reply, row.expected);
    // The time-out's own path: its flag, its box (Abort when closed), and
    // the handler only where events are allowed.
    EXPECT_TRUE(rig.Port.TimedOut());
    EXPECT_TRUE(rig.Port.DeviceGone());
    EXPECT_FALSE(rig.Port.InUse());
    EXPECT_EQ(rig.Dialogs.Texts(), QStringList{QStringLiteral("Timeout waiting for response.")});
    EXPECT_EQ(run.Timeouts, row.allowEvents ? 1 : 0);
}

class HangUpInTheWait : public ::testing::TestWithParam<HangUpCase> {};

TEST_P(HangUpInTheWait, EndsTheReadAtOnceAsATimeOut)
{
    const HangUpCase& row = GetParam();
    std::unique_ptr<SimPeer> sim;
    std::unique_ptr<RawPty> pty;
    if (row.peer == Peer::Simulator)
        sim = std::make_unique<SimPeer>(QStringList{QStringLiteral("--reply-delay"), QStringLiteral("10000")});
    else
        pty = std::make_unique<RawPty>();
    LinkRig rig(PortsText({{7, sim ? sim->Device() : pty->Device()}}));
    rig.OpenLikeDiscovery(7, 115200, kResponseMs);
    ASSERT_TRUE(rig.Port.Opened());
    rig.Port.SetShowErrors(true);
    rig.Port.SetAllowEvents(row.allowEvents);
    ReadRun run;
    rig.Port.SetOnTimeout([&run](TLKComPort*) { ++run.Timeouts; });

    QElapsedTimer clock;
    clock.start();
    std::atomic<qint64> vanishedMs{-1};
    const auto vanishSimulator = [&]() {
        vanishedMs = clock.elapsed();
        EXPECT_EQ(sim->Control(QStringLiteral("vanish")), QStringLiteral("ok"));
    };
    std::thread device;
    if (pty) {
        device = std::thread([&]() {
            pty->Receive(7);
            pty->Send("LK,M4");
            std::this_thread::sleep_for(std::chrono::milliseconds(kBeforeVanishMs));
            vanishedMs = clock.elapsed();
            pty->CloseMaster();
        });
    } else if (row.allowEvents) {
        // The wait dispatches this timer's event.
        QTimer::singleShot(kBeforeVanishMs, vanishSimulator);
    }

    EXPECT_TRUE(rig.Port.Write("*IDN?\r\n"));
    if (sim && !row.allowEvents) {
        // The plain wait blocks its thread: it reads on one of its own while
        // this one speaks to the simulator's control input.
        std::thread reader([&]() {
            run.Reply = rig.Port.Read();
            run.ReturnedMs = clock.elapsed();
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(kBeforeVanishMs));
        vanishSimulator();
        reader.join();
    } else {
        run.Reply = rig.Port.Read();
        run.ReturnedMs = clock.elapsed();
    }
    if (device.joinable())
        device.join();
    run.VanishedMs = vanishedMs;

    ExpectEndedAsATimedOutReadAtOnce(rig, run, row);
}

INSTANTIATE_TEST_SUITE_P(
    Waits, HangUpInTheWait,
    ::testing::Values(HangUpCase{"QueryInFlightPlainWait", Peer::Simulator, false, QByteArray()},
                      HangUpCase{"QueryInFlightDispatchingEvents", Peer::Simulator, true, QByteArray()},
                      HangUpCase{"ReplyCutInTheMiddlePlainWait", Peer::HalfReply, false, QByteArrayLiteral("LK,M4")},
                      HangUpCase{"ReplyCutInTheMiddleDispatchingEvents", Peer::HalfReply, true,
                                 QByteArrayLiteral("LK,M4")}),
    [](const ::testing::TestParamInfo<HangUpCase>& info) { return std::string(info.param.name); });

// The device layer's own wait, during the hang-up and on a device that has
// hung up before: neither lasts.
TEST(SerialDeviceHangUp, WaitForReadableReturnsAtOnce)
{
    RawPty pty;
    platform::SerialDevice device;
    ASSERT_TRUE(device.Open(pty.Device(), platform::SerialLineSettings{}));
    std::thread peer([&pty]() {
        std::this_thread::sleep_for(std::chrono::milliseconds(kBeforeVanishMs));
        pty.CloseMaster();
    });
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(device.WaitForReadable(kResponseMs));
    const qint64 during = clock.elapsed();
    peer.join();
    EXPECT_LT(during, kBeforeVanishMs + kAtOnceMs);
    EXPECT_TRUE(device.HungUp());

    clock.restart();
    EXPECT_FALSE(device.WaitForReadable(kResponseMs));
    EXPECT_LT(clock.elapsed(), kAtOnceMs) << "waited on a device that had hung up";
}

} // namespace
