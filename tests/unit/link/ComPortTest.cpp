// TLKComPort over real pseudo-terminals: the test drives the other side.

#include "LinkTestSupport.h"
#include "RawPty.h"
#include "SimPeer.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <thread>

using platform::DialogButton;

namespace {

// The Pty member is declared before Link, so it is built first and its Device() path exists when
// Link's initializer registers it as COM7. The constructor then opens that port the way discovery
// does, at 115200 baud.
struct PtyRig {
    RawPty Pty;
    LinkRig Link{PortsText({{7, Pty.Device()}})};
    PtyRig() { Link.OpenLikeDiscovery(7, 115200); }
};

TEST(ComPortRead, AccumulatesPiecesUntilTheEndSequence)
{
    PtyRig rig;
    // The peer thread sends the reply in three pieces 80 ms apart. Read must keep collecting until
    // the "\r" end sequence arrives and return all three pieces joined together.
    std::thread peer([&rig]() {
        rig.Pty.Send("LK,M4");
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
        rig.Pty.Send("24,12");
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
        rig.Pty.Send("34\r");
    });
    const QByteArray reply = rig.Link.Port.Read();
    peer.join();
    EXPECT_EQ(reply, QByteArray("LK,M424,1234\r"));
    // After a successful Read, TimedOut is false and InUse is false, so the in-use flag is
    // released when Read returns.
    EXPECT_FALSE(rig.Link.Port.TimedOut());
    EXPECT_FALSE(rig.Link.Port.InUse());
}

TEST(ComPortRead, KeepsBytesThatFollowTheEndSequenceInTheSamePiece)
{
    PtyRig rig;
    // "1\r" and "XYZ" are sent together. The loop waits until all 5 bytes are queued so that Read
    // receives them as one piece, and the 5000 ms cap stops a broken link from hanging the test.
    rig.Pty.Send("1\rXYZ");
    // Let the bytes reach the input queue so they arrive as one piece.
    QElapsedTimer clock;
    clock.start();
    while (rig.Link.Port.InCount() < 5 && clock.elapsed() < 5000)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(rig.Link.Port.Read(), QByteArray("1\rXYZ"));
}

TEST(ComPortRead, WithAnEmptyEndSequenceReturnsAtOnceWithWhatIsWaiting)
{
    PtyRig rig;
    // With an empty end sequence, the 3000 ms response time never comes into play. Read returns
    // what is queued (nothing here) in under a second.
    rig.Link.Port.SetEndOfResponse(QByteArray());
    rig.Link.Port.SetResponseTime(3000);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(rig.Link.Port.Read(), QByteArray());
    EXPECT_LT(clock.elapsed(), 1000);
    rig.Pty.Send("abc");
    clock.restart();
    while (rig.Link.Port.InCount() < 3 && clock.elapsed() < 5000)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Once the 3 bytes are queued, Read takes all of them and leaves InCount at 0.
    EXPECT_EQ(rig.Link.Port.Read(), QByteArray("abc"));
    EXPECT_EQ(rig.Link.Port.InCount(), 0);
}

TEST(ComPortRead, ResponseTimeZeroTimesOutAtOnce)
{
    PtyRig rig;
    // A response time of 0 makes Read time out at once and return empty with TimedOut set.
    rig.Link.Port.SetResponseTime(0);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(rig.Link.Port.Read(), QByteArray());
    EXPECT_TRUE(rig.Link.Port.TimedOut());
    EXPECT_LT(clock.elapsed(), 1000);
}

TEST(ComPortRead, TimeoutBoxRetryKeepsWhatArrivedAndAbortEnds)
{
    PtyRig rig;
    rig.Link.Port.SetShowErrors(true);
    // "ab" arrives without the end sequence, so the 150 ms wait times out and, because ShowErrors
    // is on, a box offers Abort and Retry.
    rig.Link.Port.SetResponseTime(150);
    rig.Pty.Send("ab");
    rig.Link.Dialogs.AnswerButton(DialogButton::Retry);
    int questions = 0;
    // The first question sends the rest of the reply, "c\r". The retried wait then returns
    // "abc\r", which shows that bytes received before the box are kept.
    rig.Link.Dialogs.OnQuestion([&](const platform::ScriptedDialogs::Shown&) {
        if (++questions == 1)
            rig.Pty.Send("c\r");
    });
    EXPECT_EQ(rig.Link.Port.Read(), QByteArray("abc\r"));
    EXPECT_EQ(rig.Link.Dialogs.Texts(), QStringList{QStringLiteral("Timeout waiting for response.")});
    EXPECT_EQ(rig.Link.Dialogs.Questions().at(0).Buttons,
              (QList<DialogButton>{DialogButton::Abort, DialogButton::Retry}));

    // Abort ends the wait with what it has.
    rig.Link.Dialogs.AnswerButton(DialogButton::Abort);
    // With Abort answered, Read returns empty, TimedOut is set, and this second box brings the
    // question count to 2.
    EXPECT_EQ(rig.Link.Port.Read(), QByteArray());
    EXPECT_TRUE(rig.Link.Port.TimedOut());
    EXPECT_EQ(rig.Link.Dialogs.Questions().size(), 2);
}

TEST(ComPortRead, RaisesOnTimeoutOnlyWhileEventsAreAllowed)
{
    PtyRig rig;
    rig.Link.Port.SetResponseTime(50);
    int raised = 0;
    // The callback checks that it receives this port and that the port is still in use while the
    // callback runs.
    rig.Link.Port.SetOnTimeout([&](TLKComPort* sender) {
        EXPECT_EQ(sender, &rig.Link.Port);
        EXPECT_TRUE(sender->InUse());
        ++raised;
    });
    // With events not allowed, the timeout passes without calling OnTimeout. After
    // SetAllowEvents(true), the same timeout raises it exactly once.
    rig.Link.Port.Read();
    EXPECT_EQ(raised, 0);
    rig.Link.Port.SetAllowEvents(true);
    rig.Link.Port.Read();
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(rig.Link.Port.TimedOut());
}

TEST(ComPortRead, ANestedReadGivesUpWhileTheFirstWaits)
{
    PtyRig rig;
    rig.Link.Port.SetShowErrors(true);
    // AllowEvents lets the two single-shot timers fire while the outer Read is waiting.
    rig.Link.Port.SetAllowEvents(true);
    rig.Link.Port.SetResponseTime(3000);
    QByteArray nested = "untouched";
    // At 50 ms, a second Read starts inside the first one. It gives up with an empty result and a
    // "Port is in use" message. The outer Read still gets "ok\r", which is sent at 150 ms.
    QTimer::singleShot(50, [&]() { nested = rig.Link.Port.Read(); });
    QTimer::singleShot(150, [&]() { rig.Pty.Send("ok\r"); });
    EXPECT_EQ(rig.Link.Port.Read(), QByteArray("ok\r"));
    EXPECT_EQ(nested, QByteArray());
    EXPECT_EQ(rig.Link.Dialogs.Texts(), QStringList{QStringLiteral("Port is in use -- operation aborted")});
}

TEST(ComPortOpen, FailureShowsAbortRetryAndRetryTriesAgain)
{
    LinkRig rig(PortsText({{7, QStringLiteral("/dev/no-such-device")}}));
    rig.Port.SetPort(7);
    // The scripted answers are Retry and then Abort. The two identical error texts show that Retry
    // makes exactly one more open attempt.
    rig.Dialogs.AnswerButton(DialogButton::Retry);
    rig.Dialogs.AnswerButton(DialogButton::Abort);
    EXPECT_FALSE(rig.Port.Open());
    EXPECT_EQ(rig.Dialogs.Texts(),
              (QStringList{QStringLiteral("Error opening COM7: "), QStringLiteral("Error opening COM7: ")}));
    EXPECT_EQ(rig.Dialogs.Questions().at(0).Kind, platform::DialogKind::Warning);

    // With ShowErrors off, the failed open adds no question. Port 0, which is not in the port
    // table, also fails silently, so the count stays at 2.
    rig.Port.SetShowErrors(false);
    EXPECT_FALSE(rig.Port.Open());
    rig.Port.SetPort(0);
    EXPECT_FALSE(rig.Port.Open());
    EXPECT_EQ(rig.Dialogs.Questions().size(), 2);
    // Without a device Write fails and Read comes back empty without waiting.
    EXPECT_FALSE(rig.Port.Write("x"));
    EXPECT_EQ(rig.Port.Read(), QByteArray());
}

TEST(ComPortSettings, OnlyANewValueReopensAnOpenPort)
{
    // The pseudo-terminal is held in a unique_ptr so the test can destroy it partway through and
    // make any later reopen fail.
    auto pty = std::make_unique<RawPty>();
    LinkRig rig(PortsText({{7, pty->Device()}, {8, QStringLiteral("/dev/no-such-device")}}));
    rig.Port.SetPort(7);
    ASSERT_TRUE(rig.Port.Open());
    // Take the device away: any reopen now fails with its message box.
    pty.reset();
    rig.Dialogs.AnswerButton(DialogButton::Abort);
    // Baud 9600, port 7, no parity and no handshake do not reopen the port. The open attempt that
    // failed with the device gone would have left a text, and none appears, so these count as
    // values the port already holds.
    rig.Port.SetBaud(9600);
    rig.Port.SetPort(7);
    rig.Port.SetParity(TParity::parNone);
    rig.Port.SetHandshaking(THandshake::hsNone);
    EXPECT_TRUE(rig.Dialogs.Texts().isEmpty());
    EXPECT_TRUE(rig.Port.Opened());
    // 38400 is a new value, so the port reopens, shows the error box and stays closed after Abort.
    rig.Port.SetBaud(38400);
    EXPECT_EQ(rig.Dialogs.Texts(), QStringList{QStringLiteral("Error opening COM7: ")});
    EXPECT_FALSE(rig.Port.Opened());
    // A closed port only stores a new value.
    rig.Port.SetPort(8);
    rig.Port.SetParity(TParity::parOdd);
    EXPECT_EQ(rig.Dialogs.Texts().size(), 1);
    EXPECT_EQ(rig.Port.Port(), 8);
}

TEST(ComPortSettings, EveryHandshakeAndParityOpensAPseudoTerminal)
{
    // A pseudo-terminal has no modem lines: setting DTR and RTS fails there,
    // which must neither fail the open nor bother the operator.
    SimPeer sim;
    LinkRig rig(PortsText({{7, sim.Device()}}));
    rig.OpenLikeDiscovery(7, 115200);
    rig.Port.SetShowErrors(true);
    // The test tries all nine handshake and parity pairs on the open port. Each change must leave
    // it Opened with State true and show no dialog.
    for (const THandshake hs : {THandshake::hsHardware, THandshake::hsAssertAll, THandshake::hsNone}) {
        for (const TParity parity : {TParity::parEven, TParity::parOdd, TParity::parNone}) {
            rig.Port.SetHandshaking(hs);
            rig.Port.SetParity(parity);
            EXPECT_TRUE(rig.Port.Opened());
            EXPECT_TRUE(rig.Port.State());
        }
    }
    EXPECT_TRUE(rig.Dialogs.Texts().isEmpty());
    rig.Comm.SetPauseMs(1);
    // A real identity query to the simulator proves the line still works after all the changes.
    EXPECT_TRUE(rig.Comm.QueryValue("*IDN").startsWith(QStringLiteral("LK,M428,")));
}

TEST(ComPortReadRaw, TakesEverythingWaiting)
{
    PtyRig rig;
    // "raw\r\nbytes" is 10 bytes. ReadRaw takes all of them regardless of the "\r" end sequence.
    rig.Pty.Send("raw\r\nbytes");
    QElapsedTimer clock;
    clock.start();
    while (rig.Link.Port.InCount() < 10 && clock.elapsed() < 5000)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    QByteArray buffer;
    EXPECT_TRUE(rig.Link.Port.ReadRaw(buffer));
    EXPECT_EQ(buffer, QByteArray("raw\r\nbytes"));
    // With nothing waiting, ReadRaw still returns true and leaves the buffer empty.
    EXPECT_TRUE(rig.Link.Port.ReadRaw(buffer));
    EXPECT_EQ(buffer, QByteArray());
}

} // namespace
