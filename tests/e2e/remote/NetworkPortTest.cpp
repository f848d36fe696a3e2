// A network endpoint opened where a serial device goes, against listeners of
// the test's own on loopback: why a connection is not made (refused, timed
// out, not an address), a hang-up known as soon as the far side closes, the
// bytes it sent before it closed, and what tells one endpoint from another.

#include "RemoteRig.h"

#include "LinkTestSupport.h"

#include "link/TLKComPort.h"
#include "platform/PortDirectory.h"
#include "platform/ScriptedDialogs.h"
#include "platform/SerialDevice.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>
#include <thread>

#include <fcntl.h>

namespace {

using platform::SerialDevice;
using platform::SerialOpenFailure;

// "At once" on a loaded machine: far below any response time.
constexpr qint64 kAtOnceMs = 500;

// A connection's far side, accepted by the test.
class FarSide {
public:
    explicit FarSide(int fd) : fFd(fd) {}
    ~FarSide() { Close(); }
    FarSide(const FarSide&) = delete;
    FarSide& operator=(const FarSide&) = delete;
    bool IsOpen() const { return fFd >= 0; }
    void Send(const QByteArray& bytes) const
    {
        ASSERT_EQ(::send(fFd, bytes.constData(), size_t(bytes.size()), 0), bytes.size());
    }
    QByteArray Receive(int timeoutMs = 2000) const
    {
        QByteArray bytes;
        QDeadlineTimer deadline(timeoutMs);
        char buffer[256];
        while (!deadline.hasExpired()) {
            const ssize_t n = ::recv(fFd, buffer, sizeof(buffer), MSG_DONTWAIT);
            if (n > 0)
                return QByteArray(buffer, n);
            QThread::msleep(5);
        }
        return bytes;
    }
    void Close()
    {
        if (fFd >= 0)
            ::close(fFd);
        fFd = -1;
    }

private:
    int fFd = -1;
};

TEST(EndpointOpen, ReportsWhyNoConnectionWasMade)
{
    struct Case {
        const char* Name;
        QString Path;
        SerialOpenFailure Failure;
    };
    const QList<Case> cases = {
        {"nothing listens", QStringLiteral("tcp://127.0.0.1:") + QString::number(FreeLoopbackPort()),
         SerialOpenFailure::Refused},
        {"nothing listens at IPv6 loopback", QStringLiteral("tcp://[::1]:") + QString::number(FreeLoopbackPort()),
         SerialOpenFailure::Refused},
        {"no port", QStringLiteral("tcp://127.0.0.1"), SerialOpenFailure::BadEndpoint},
        {"bare IPv6", QStringLiteral("tcp://::1:4001"), SerialOpenFailure::BadEndpoint},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SerialDevice device;
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(device.Open(c.Path, {}));
        EXPECT_LT(clock.elapsed(), kAtOnceMs);
        EXPECT_FALSE(device.IsOpen());
        // Where the IPv6 loopback is switched off, "cannot be reached" is as true.
        if (c.Path.contains(QLatin1Char('[')) && device.OpenFailure() == SerialOpenFailure::Unreachable)
            continue;
        EXPECT_EQ(device.OpenFailure(), c.Failure) << device.LastError().toStdString();
    }
}

// A listener whose queue is full drops the next connection request without
// an answer, as a host behind a firewall that drops does.
TEST(EndpointOpen, GivesUpAfterTheConnectTimeoutWhenNobodyAnswers)
{
    const LoopbackSocket listener(true, 0);
    const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(listener.Port());
    ASSERT_EQ(::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);

    SerialDevice device;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(device.Open(listener.Endpoint(), {}));
    const qint64 took = clock.elapsed();
    ::close(filler);
    EXPECT_EQ(device.OpenFailure(), SerialOpenFailure::TimedOut) << device.LastError().toStdString();
    EXPECT_GE(took, SerialDevice::kConnectTimeoutMs - 50);
    EXPECT_LT(took, SerialDevice::kConnectTimeoutMs + 1000);
}

TEST(EndpointOpen, CarriesBytesBothWaysAndIsKnownByItsAddress)
{
    const LoopbackSocket listener(true);
    SerialDevice device;
    ASSERT_TRUE(device.Open(listener.Endpoint(), {})) << device.LastError().toStdString();
    FarSide far(listener.Accept());
    ASSERT_TRUE(far.IsOpen());
    EXPECT_EQ(device.OpenFailure(), SerialOpenFailure::None);
    EXPECT_TRUE(device.IsNetworkEndpoint());
    const platform::SerialDeviceIdentity identity = device.Identity();
    EXPECT_EQ(identity.Endpoint, listener.Endpoint());
    EXPECT_TRUE(identity.IsKnown());

    EXPECT_EQ(device.Write(QByteArrayLiteral("*IDN?\r")), 6);
    EXPECT_EQ(far.Receive(), QByteArrayLiteral("*IDN?\r"));
    far.Send(QByteArrayLiteral("LK,M428,1234,1.2.3-4.5.6\r"));
    ASSERT_TRUE(device.WaitForReadable(2000));
    QDeadlineTimer deadline(2000);
    while (device.BytesWaiting() < 25 && !deadline.hasExpired())
        device.WaitForReadable(100);
    EXPECT_EQ(device.ReadWaiting(device.BytesWaiting()), QByteArrayLiteral("LK,M428,1234,1.2.3-4.5.6\r"));

    // What arrived and was not read is dropped by a purge; the connection stays.
    far.Send(QByteArrayLiteral("stale\r"));
    ASSERT_TRUE(device.WaitForReadable(2000));
    device.Purge();
    EXPECT_EQ(device.BytesWaiting(), 0);
    EXPECT_TRUE(device.IsOpen());
    EXPECT_FALSE(device.HungUp());

    // The same endpoint opened again is the same device; another one is not.
    device.Close();
    ASSERT_TRUE(device.Open(listener.Endpoint(), {}));
    EXPECT_EQ(device.Identity(), identity);
    const LoopbackSocket other(true);
    ASSERT_TRUE(device.Open(other.Endpoint(), {}));
    EXPECT_NE(device.Identity(), identity);
}

// The far side closes while the device waits for a reply, while it is idle,
// or after it sent part of a reply: the wait ends at once, what was sent is
// still read, and then the device has hung up and let go of its handle.
TEST(EndpointHangUp, IsKnownAsSoonAsTheFarSideCloses)
{
    struct Case {
        const char* Name;
        QByteArray SentBeforeClose;
        bool Waiting; // the device waits in WaitForReadable while the far side closes
    };
    const QList<Case> cases = {
        {"closed while waiting", {}, true},
        {"closed while idle", {}, false},
        {"half a reply, then closed", QByteArrayLiteral("LK,M4"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const LoopbackSocket listener(true);
        SerialDevice device;
        ASSERT_TRUE(device.Open(listener.Endpoint(), {}));
        auto far = std::make_unique<FarSide>(listener.Accept());
        ASSERT_TRUE(far->IsOpen());
        if (!c.SentBeforeClose.isEmpty())
            far->Send(c.SentBeforeClose);

        QElapsedTimer clock;
        if (c.Waiting) {
            std::thread closer([&far]() {
                QThread::msleep(200);
                far->Close();
            });
            clock.start();
            EXPECT_FALSE(device.WaitForReadable(5000));
            closer.join();
            EXPECT_LT(clock.elapsed(), 200 + kAtOnceMs);
        } else {
            far->Close();
            QThread::msleep(50);
            clock.start();
            QByteArray got;
            while (device.BytesWaiting() > 0)
                got += device.ReadWaiting(device.BytesWaiting());
            EXPECT_EQ(got, c.SentBeforeClose);
            EXPECT_FALSE(device.WaitForReadable(5000));
            EXPECT_LT(clock.elapsed(), kAtOnceMs);
        }
        EXPECT_TRUE(device.HungUp());
        EXPECT_FALSE(device.IsOpen());
        EXPECT_EQ(device.NativeHandle(), -1);
        EXPECT_FALSE(device.CheckAlive());
    }
}

// Writing to a connection the far side has closed is a hang-up, never the
// signal that would end the program.
TEST(EndpointHangUp, WritingAfterTheFarSideClosedEndsInAHangUpNotASignal)
{
    const LoopbackSocket listener(true);
    SerialDevice device;
    ASSERT_TRUE(device.Open(listener.Endpoint(), {}));
    {
        FarSide far(listener.Accept());
        ASSERT_TRUE(far.IsOpen());
    }
    // SIGPIPE's default action would end this test program here.
    ASSERT_NE(std::signal(SIGPIPE, SIG_DFL), SIG_ERR);
    QDeadlineTimer deadline(2000);
    while (device.IsOpen() && !deadline.hasExpired()) {
        device.Write(QByteArrayLiteral(":PULS0:STAT?\r"));
        QThread::msleep(20);
    }
    EXPECT_TRUE(device.HungUp());
    EXPECT_FALSE(device.IsOpen());
    EXPECT_EQ(device.Write(QByteArrayLiteral("x")), 0);
}

// The port as the status poll uses it on an endpoint: an open before every
// poll. The connection is kept while it lives, so the server does not open its
// device anew every second; once the far side has closed it, even with bytes
// of its own still unread, the next open connects again.
TEST(EndpointPort, KeepsOneConnectionAcrossPollsAndConnectsAgainAfterAClose)
{
    const LoopbackSocket listener(true);
    // Counting connections must not block when there is none.
    ASSERT_EQ(::fcntl(listener.Fd(), F_SETFL, O_NONBLOCK), 0);
    platform::PortDirectory ports(QStringLiteral("COM9=") + listener.Endpoint());
    platform::ScriptedDialogs dialogs;
    TLKComPort port(ports, dialogs);
    port.SetShowErrors(false);
    port.SetPort(9);
    port.SetEndOfResponse(QByteArrayLiteral("#13"));
    port.SetResponseTime(2000);

    ASSERT_TRUE(port.Open());
    auto far = std::make_unique<FarSide>(listener.Accept());
    ASSERT_TRUE(far->IsOpen());
    for (int poll = 0; poll < 5; ++poll) {
        SCOPED_TRACE(poll);
        ASSERT_TRUE(port.Open());
        ASSERT_TRUE(port.Write(QByteArrayLiteral(":PULS0:STAT?\r\n")));
        EXPECT_EQ(far->Receive(), QByteArrayLiteral(":PULS0:STAT?\r\n"));
        far->Send(QByteArrayLiteral("1\r"));
        EXPECT_EQ(port.Read(), QByteArrayLiteral("1\r"));
    }
    EXPECT_EQ(listener.Accept(300), -1) << "a poll connected again";

    // A far side that says its last words and closes (a panel's socket that
    // timed the client out) is as closed as a silent one.
    far->Send(QByteArrayLiteral("!ERR idle: no line for 60 s, closing\n"));
    far->Close();
    QThread::msleep(50);
    ASSERT_TRUE(port.Open());
    const FarSide again(listener.Accept());
    EXPECT_TRUE(again.IsOpen()) << "a closed connection was kept";
    EXPECT_TRUE(port.DeviceChanged()) << "the device behind the new connection must say who it is";
}

// Runs the event loop, asleep between events, for `ms` or until `done` holds.
void RunEvents(int ms, const std::function<bool()>& done = {})
{
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done && done())
            loop.quit();
    });
    look.start(5);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Between exchanges the port watches its idle connection: the far side
// closing is told at once, and only once; bytes nobody asked for are no
// hang-up and wake nobody over and over. The watch is back when the next
// exchange ends.
TEST(EndpointPort, AnIdlePortTellsAHangUpAtOnceAndUnaskedBytesAreNone)
{
    int argc = 1;
    char name[] = "remote_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    struct Case {
        const char* Name;
        QByteArray Unasked; // sent by the far side before it closes
    };
    const QList<Case> cases = {
        {"closed while idle", {}},
        {"bytes nobody asked for, then an exchange, then closed", QByteArrayLiteral("stray\r")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const LoopbackSocket listener(true);
        platform::PortDirectory ports(QStringLiteral("COM9=") + listener.Endpoint());
        platform::ScriptedDialogs dialogs;
        TLKComPort port(ports, dialogs);
        port.SetShowErrors(false);
        port.SetPort(9);
        port.SetEndOfResponse(QByteArrayLiteral("#13"));
        int told = 0;
        QElapsedTimer clock;
        qint64 toldMs = -1;
        port.SetOnHangUp([&](TLKComPort*) {
            ++told;
            toldMs = clock.elapsed();
        });
        ASSERT_TRUE(port.Open());
        FarSide far(listener.Accept());
        ASSERT_TRUE(far.IsOpen());

        if (!c.Unasked.isEmpty()) {
            far.Send(c.Unasked);
            const double cpuBefore = ProcessCpuMs();
            RunEvents(400);
            EXPECT_EQ(told, 0);
            EXPECT_TRUE(port.State());
            // A watch that woke for the same bytes again and again would
            // burn the whole 400 ms.
            EXPECT_LT(ProcessCpuMs() - cpuBefore, 150.0);
            // An exchange flushes them and hands the port back to the watch.
            port.Flush();
            ASSERT_TRUE(port.Write(QByteArrayLiteral("*IDN?\r\n")));
            EXPECT_EQ(far.Receive(), QByteArrayLiteral("*IDN?\r\n"));
            far.Send(QByteArrayLiteral("LK,M428,1,1\r"));
            EXPECT_EQ(port.Read(), QByteArrayLiteral("LK,M428,1,1\r"));
        }

        clock.start();
        far.Close();
        RunEvents(3000, [&] { return told != 0; });
        EXPECT_EQ(told, 1);
        EXPECT_GE(toldMs, 0);
        EXPECT_LT(toldMs, kAtOnceMs);
        EXPECT_TRUE(port.DeviceGone());
        // A handle that hung up stays readable: the watch must be off now.
        const double cpuBefore = ProcessCpuMs();
        RunEvents(300);
        EXPECT_EQ(told, 1);
        EXPECT_LT(ProcessCpuMs() - cpuBefore, 150.0);
    }
}

} // namespace
