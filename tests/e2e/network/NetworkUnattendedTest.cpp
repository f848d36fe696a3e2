// The network face left alone with its clients: nobody at the window, the
// generator falling silent and coming back, clients that misbehave. Against
// the real window and pulsegen-sim under Xvfb, with real sockets on loopback.
// Nothing a client sends may wait on a person, reach the generator when it
// should not, or cost the panel memory without bound.

#include "NetworkRig.h"

#include "ProcessUsage.h"

#include "ui/CommandTerminal.h"
#include "ui/TPlusSpinEdit.h"

#include <QFile>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Peak resident memory is reset to what is resident now (Linux), so that a
// later peak is this test's own and not an earlier test's.
bool ResetPeakMemory()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// Writes `total` bytes of `pattern` to a loopback port from a thread of its
// own with a plain socket, never holding more than one pattern in memory,
// until the panel closes the connection, everything went, or it is stopped.
class Flood {
public:
    Flood(quint16 port, QByteArray pattern, qint64 total) : fPattern(std::move(pattern))
    {
        fThread = std::thread([this, port, total] {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(port);
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
                Done = true;
                return;
            }
            // A send blocked by a panel that reads no further looks at Stop now and then.
            timeval wait{0, 200000};
            ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
            qint64 sent = 0;
            while (sent < total && !Stop.load()) {
                const ssize_t n = ::send(fd, fPattern.constData(), size_t(fPattern.size()), MSG_NOSIGNAL);
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                    continue;
                if (n <= 0)
                    break;
                sent += n;
            }
            Sent = sent;
            ::close(fd);
            Done = true;
        });
    }
    ~Flood()
    {
        Stop = true;
        fThread.join();
    }

    std::atomic<bool> Stop{false};
    std::atomic<bool> Done{false};
    std::atomic<qint64> Sent{0};

private:
    QByteArray fPattern;
    std::thread fThread;
};

} // namespace

class NetworkUnattendedTest : public QObject {
    Q_OBJECT

private slots:
    // The generator falls silent under a client's line, and once the silence
    // has lasted long enough to ask "Communications lost. Restart?", nobody
    // answers for a minute: the client has its error line at the time-out,
    // and a second client's line while the question is open gets one at once.
    void ASilenceAnswersItsClientAtTheTimeOutWhileTheQuestionStaysOpen()
    {
        NetworkRig net;
        QVERIFY(net.Start());
        net.Rig.Link().ComPort.SetResponseTime(1000);
        NetClient first(net.Port());
        NetClient second(net.Port());
        QByteArray firstReply;
        QByteArray secondReply;
        qint64 firstMs = -1;
        qint64 secondMs = -1;
        QElapsedTimer clock;
        bool asked = false;
        const auto takeFirst = [&] {
            if (firstReply.isNull() && first.Socket.canReadLine()) {
                firstReply = first.Socket.readLine().trimmed();
                firstMs = clock.elapsed();
            }
        };
        net.Rig.Dialogs.OnQuestion([&](const platform::ScriptedDialogs::Shown& shown) {
            if (shown.Text != QLatin1String("Communications lost. Restart?"))
                return;
            asked = true;
            // The operator is away: the box stays open up to a minute.
            QElapsedTimer open;
            open.start();
            second.Send(":PULS2:DEL?\n");
            WindowRig::WaitFor(
                [&] {
                    takeFirst();
                    if (secondReply.isNull() && second.Socket.canReadLine()) {
                        secondReply = second.Socket.readLine().trimmed();
                        secondMs = open.elapsed();
                    }
                    return !firstReply.isNull() && !secondReply.isNull();
                },
                60000);
        });
        net.Rig.Dialogs.AnswerButton(platform::DialogButton::Ignore);
        QCOMPARE(net.Rig.Sim.Control(QStringLiteral("silent on")), QStringLiteral("ok"));
        net.Rig.Mark();
        clock.start();
        first.Send(":PULS1:DEL?\n");
        QVERIFY(WindowRig::WaitFor(
            [&] {
                takeFirst();
                return asked && !firstReply.isNull() && !secondReply.isNull();
            },
            70000));
        QCOMPARE(firstReply, QByteArray("!ERR no reply: the generator did not answer"));
        QVERIFY2(firstMs < 4000, qPrintable(QString::number(firstMs)));
        QCOMPARE(secondReply, QByteArray("!ERR operator: a question waits for the operator at the panel"));
        QVERIFY2(secondMs < 1000, qPrintable(QString::number(secondMs)));
        // Only the first line went out; the second never reached the generator.
        QCOMPARE(net.Wire(), QStringList{":PULS1:DEL?"});
    }

    // When the generator answers again, the window reads it all and says so
    // in a note that waits for nobody: the clients' lines go on behind it.
    void TheAnswersAgainNoteHoldsNoClient()
    {
        NetworkRig net;
        QVERIFY(net.Start());
        net.Rig.Link().ComPort.SetResponseTime(300);
        bool noteAnswered = false;
        // An operator who would leave a box that waits for an answer open.
        net.Rig.Dialogs.OnQuestion([&](const platform::ScriptedDialogs::Shown& shown) {
            if (shown.Text.startsWith(QLatin1String("The generator answers again")) && !shown.Note) {
                QTest::qWait(60000);
                noteAnswered = true;
            }
        });
        net.Rig.Dialogs.AnswerButton(platform::DialogButton::Ignore);
        NetClient client(net.Port());
        QCOMPARE(net.Rig.Sim.Control(QStringLiteral("silent on")), QStringLiteral("ok"));
        QCOMPARE(client.Ask(":PULS1:DEL?"), QByteArray("!ERR no reply: the generator did not answer"));
        QCOMPARE(net.Rig.Sim.Control(QStringLiteral("silent off")), QStringLiteral("ok"));
        // The poll finds it answering, the window reads it again, the note shows.
        QVERIFY(WindowRig::WaitFor(
            [&] { return !net.Rig.Dialogs.Texts().filter(QStringLiteral("The generator answers again")).isEmpty(); },
            30000));
        QElapsedTimer waited;
        waited.start();
        QCOMPARE(client.Ask("*IDN?", 20000), QByteArray("LK,M428,1234,1.2.3-4.5.6"));
        QVERIFY2(waited.elapsed() < 4000, qPrintable(QString::number(waited.elapsed())));
        QVERIFY(!noteAnswered);
        QCOMPARE(net.Rig.Dialogs.Notes(), 1);
    }

    // A read-only listener lets through lines that only ask, every part of
    // them: nothing that changes the generator reaches the wire.
    void ReadOnlyClientsReachTheGeneratorOnlyWithQueries()
    {
        NetworkRig net(QStringLiteral("M428"));
        ListenOptions options;
        options.ReadOnly = true;
        QVERIFY(net.Start(options));
        NetClient client(net.Port());
        const QByteArray refused = "!ERR read only";
        const QList<QByteArray> changes{"*RST;*IDN?",
                                        "*RCL 1;*IDN?",
                                        "*SAV 1;*IDN?",
                                        ":PULS1:DEL 0.000002;:PULS1:DEL?",
                                        "*RCL 1?",
                                        ":PULS1:DEL? 0.000002",
                                        "*TRG",
                                        ":PULS1:DEL 0.000002"};
        net.Rig.Mark();
        for (const QByteArray& line : changes) {
            const QByteArray reply = client.Ask(line);
            QVERIFY2(reply.startsWith(refused), (line + " -> " + reply).constData());
        }
        QCOMPARE(net.Wire(), QStringList());
        QCOMPARE(client.Ask("*IDN?"), QByteArray("LK,M428,1234,1.2.3-4.5.6"));
        QCOMPARE(net.Wire(), QStringList{"*IDN?"});
    }

    // A browser made to post to the port: the connection closes before any of
    // the request reaches the generator, and the log says why.
    void AWebRequestIsClosedUnsent_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::newRow("POST") << QByteArray("POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 20\r\n\r\n"
                                            ":PULS1:DEL 0.000002\n");
        QTest::newRow("HTTP/0.9 body first") << QByteArray("GET /:PULS1:DEL HTTP/1.0\r\n\r\n");
        QTest::newRow("header alone") << QByteArray("Origin: http://example.invalid\r\n:PULS1:DEL 0.000002\n");
    }
    void AWebRequestIsClosedUnsent()
    {
        QFETCH(QByteArray, request);
        QStringList log;
        NetworkRig net;
        net.Log = &log;
        QVERIFY(net.Start());
        net.Rig.Mark();
        NetClient client(net.Port());
        client.Send(request);
        QVERIFY(client.WaitClosed());
        QCOMPARE(client.Socket.bytesAvailable(), 0);
        QTest::qWait(200);
        QCOMPARE(net.Wire(), QStringList());
        QCOMPARE(net.Rig.Form.ChDelayAdj[1]->Value(), 0.0);
        QCOMPARE(log.filter(QStringLiteral("refused: an HTTP request")).size(), 1);
        // The port still serves a real client.
        NetClient next(net.Port());
        QCOMPARE(next.Ask("*IDN?"), QByteArray("LK,M428,1234,1.2.3-4.5.6"));
    }

    // 8 MB from one client, read as it arrives: the panel's peak memory
    // grows by less than 8 MiB, and the other clients are served.
    void EightMegabytesOfJunkCostLittleMemory_data()
    {
        QTest::addColumn<QByteArray>("pattern");
        QByteArray controls;
        for (int i = 0; i < 4096; ++i)
            controls += "\x01\x02\x03\n";
        QTest::addColumn<bool>("taken");
        // Refused lines are answered by the panel alone, so all of it is taken.
        QTest::newRow("control-character lines") << controls << true;
        QTest::newRow("one endless line") << QByteArray(16384, 'A') << true;
        // Queries go at the generator's pace: the rest waits in the system's
        // buffers and the client's writes block, which bounds nothing of ours.
        QTest::newRow("queries never read") << QByteArray("*IDN?\n").repeated(2048) << false;
    }
    void EightMegabytesOfJunkCostLittleMemory()
    {
        QFETCH(QByteArray, pattern);
        QFETCH(bool, taken);
        NetworkRig net;
        QVERIFY(net.Start());
        NetClient other(net.Port());
        QCOMPARE(other.Ask("*IDN?"), QByteArray("LK,M428,1234,1.2.3-4.5.6"));
        QVERIFY(ResetPeakMemory());
        const qint64 before = ProcessStatusKiB("VmHWM:");
        QVERIFY(before > 0);
        {
            Flood flood(net.Port(), pattern, 8 * 1024 * 1024);
            // Served while the flood goes on.
            QCOMPARE(other.Ask("*IDN?", 20000), QByteArray("LK,M428,1234,1.2.3-4.5.6"));
            const bool done = WindowRig::WaitFor([&flood] { return flood.Done.load(); }, taken ? 120000 : 5000);
            QCOMPARE(done, taken);
        }
        QTest::qWait(300);
        const qint64 grown = ProcessStatusKiB("VmHWM:") - before;
        QVERIFY2(grown < 8 * 1024, qPrintable(QStringLiteral("peak grew by %1 KiB").arg(grown)));
        QCOMPARE(other.Ask("*IDN?"), QByteArray("LK,M428,1234,1.2.3-4.5.6"));
    }

    // Connections that never end a line are closed at the idle time, so that
    // they cannot hold every slot; a new client is served then.
    void IdleHalfLinesAreClosedAndFreeTheirSlots()
    {
        NetworkRig net;
        ListenOptions options;
        options.IdleMs = 1500;
        QVERIFY(net.Start(options));
        std::vector<std::unique_ptr<NetClient>> idle;
        for (int i = 0; i < options.MaxClients; ++i) {
            idle.push_back(std::make_unique<NetClient>(net.Port()));
            QVERIFY(idle.back()->Connected());
            idle.back()->Send(":PULS1:DE");
        }
        QVERIFY(WindowRig::WaitFor([&] { return net.Face->Listener.Clients().size() == options.MaxClients; }));
        {
            NetClient refused(net.Port());
            QVERIFY(refused.ReadLine(3000).startsWith("!ERR too many clients"));
        }
        for (const auto& client : idle) {
            QVERIFY(client->WaitClosed(5000));
            QCOMPARE(client->ReadLine(100), QByteArray("!ERR idle: no line for 1 s, closing"));
        }
        NetClient next(net.Port());
        QCOMPARE(next.Ask("*IDN?"), QByteArray("LK,M428,1234,1.2.3-4.5.6"));
    }

    // A lock ends at its maximum however busy its holder keeps it; the
    // holder's next line is told so instead of going out unlocked.
    void ALockEndsAtItsMaximum()
    {
        NetworkRig net;
        ListenOptions options;
        options.MaxLockMs = 1500;
        QVERIFY(net.Start(options));
        NetClient holder(net.Port());
        NetClient other(net.Port());
        QCOMPARE(holder.Ask("&LOCK"), QByteArray("&LOCK OK max-ms=1500"));
        QCOMPARE(other.Ask("&WAIT 10000"), QByteArray("&WAIT 10000"));
        QElapsedTimer waited;
        waited.start();
        other.Send("*IDN?\n");
        // The holder keeps busy; it does not keep the lock for that.
        while (!other.Socket.canReadLine() && waited.elapsed() < 8000)
            QVERIFY(holder.Ask("&STATUS?").startsWith("&STATUS "));
        QCOMPARE(other.ReadLine(), QByteArray("LK,M428,1234,1.2.3-4.5.6"));
        QVERIFY2(waited.elapsed() >= 1400 && waited.elapsed() < 4000, qPrintable(QString::number(waited.elapsed())));
        net.Rig.Mark();
        QCOMPARE(holder.Ask(":PULS1:DEL 0.000002"),
                 QByteArray("!ERR lock lost: held for its maximum of 1500 ms"));
        QCOMPARE(net.Wire(), QStringList());
        QCOMPARE(holder.Ask("*IDN?"), QByteArray("LK,M428,1234,1.2.3-4.5.6"));
    }

    // &DROP takes back the lines still waiting, and each of them is answered.
    void DropAnswersEveryLineItDrops()
    {
        NetworkRig net;
        QVERIFY(net.Start());
        NetClient holder(net.Port());
        NetClient client(net.Port());
        QCOMPARE(holder.Ask("&LOCK"), QByteArray("&LOCK OK max-ms=300000"));
        net.Rig.Mark();
        client.Send(":PULS1:DEL 0.000001\n:PULS2:DEL 0.000002\n*IDN?\n&DROP\n");
        const QByteArray dropped = "!ERR dropped: &DROP took the line back unsent";
        QCOMPARE(client.ReadLine(), dropped);
        QCOMPARE(client.ReadLine(), dropped);
        QCOMPARE(client.ReadLine(), dropped);
        QCOMPARE(client.ReadLine(), QByteArray("&DROP 3"));
        QCOMPARE(holder.Ask("&UNLOCK"), QByteArray("&UNLOCK OK"));
        QCOMPARE(client.Ask("*IDN?"), QByteArray("LK,M428,1234,1.2.3-4.5.6"));
        QCOMPARE(net.Wire(), QStringList{"*IDN?"});
    }

    // A script that writes its whole batch before it reads: one line back
    // for every line, in order, however far the batch outruns the queue.
    void TwoThousandLinesWrittenAtOnceGetTwoThousandReplies()
    {
        NetworkRig net;
        QVERIFY(net.Start());
        NetClient client(net.Port());
        constexpr int kLines = 2000;
        QByteArray batch;
        // Every line for the generator, so that the batch outruns the queue.
        for (int i = 0; i < kLines; ++i)
            batch += i % 2 == 0 ? QByteArray("*IDN?\n") : QByteArray(":PULS3:WIDT?\n");
        client.Send(batch);
        QByteArray width;
        for (int i = 0; i < kLines; ++i) {
            const QByteArray reply = client.ReadLine(20000);
            if (i == 1)
                width = reply;
            const QByteArray expected = i % 2 == 0 ? QByteArray("LK,M428,1234,1.2.3-4.5.6") : width;
            QVERIFY2(reply == expected && !reply.startsWith("!ERR"),
                     qPrintable(QStringLiteral("line %1: ").arg(i) + reply));
        }
        QCOMPARE(client.ReadLine(300), QByteArray());
        QVERIFY(client.Connected());
    }

    // Clients' exchanges are not the operator's history: the terminal keeps
    // the latest of them only, and every line the operator's own work echoed.
    void TheTerminalKeepsOnlyTheLatestClientLines()
    {
        NetworkRig net;
        QVERIFY(net.Start());
        QTextEdit* echo = net.Rig.Form.ResponseList;
        net.Rig.Form.Terminal->AppendCommandLine(QStringLiteral("(00:00:00.000) operator's first line"));
        NetClient client(net.Port());
        constexpr int kQueries = CommandTerminal::kClientLines;
        for (int i = 0; i < kQueries; ++i)
            QVERIFY(!client.Ask(":PULS" + QByteArray::number(i % 8 + 1) + ":DEL?").isEmpty());
        const QString text = echo->toPlainText();
        QVERIFY(text.startsWith(QStringLiteral("(00:00:00.000) operator's first line")));
        const int blocks = echo->document()->blockCount();
        QVERIFY2(blocks <= CommandTerminal::kClientLines + 1 && blocks >= CommandTerminal::kClientLines,
                 qPrintable(QString::number(blocks)));
        // The latest exchange is the one shown last.
        QVERIFY(text.endsWith(QStringLiteral(") 0")));
        QVERIFY(text.contains(QStringLiteral(":PULS8:DEL?")));
    }
};

QTEST_MAIN(NetworkUnattendedTest)
#include "NetworkUnattendedTest.moc"
