// Many clients at once through the real window's one queue: each gets exactly
// the replies a lone client gets, in its order, none lost, doubled or sent to
// another; at the generator's real pace they take strict turns and the
// generator keeps its whole pause after every reply; a client that leaves
// with lines waiting loses only its own; bad input, floods and a client that
// never reads cost the others nothing and the panel keeps polling the
// generator.
//
// The rig's window pauses 2 ms before an exchange. Where the order or timing
// of exchanges is asserted, a test sets the program's 30 ms pause after the
// launch reading (the pump waits out a long pause in the event loop, a short
// one asleep, so only the real pause takes the program's path); a test that
// keeps the short pause says why.

#include "NetworkRig.h"

#include "ProcessUsage.h"
#include "ui/TPlusSpinEdit.h"

#include <QTest>

#include <map>

namespace {

// The program's pause, from here on (the launch reading ran at the rig's).
void UseRealPause(NetworkRig& net)
{
    net.Rig.Link().Comm.SetPauseMs(Communication::kDefaultPauseMs);
}

constexpr int kClients = 8;
constexpr int kLinesPerClient = 200;
// Lines a client keeps on their way before it reads a reply.
constexpr int kInFlight = 12;

// Client k's script works on channel k only, so what a lone client gets for
// it does not depend on the others: sets and queries of its delay and width,
// the identity, and a command the generator does not know.
QList<QByteArray> Script(int k)
{
    QList<QByteArray> lines;
    const QByteArray channel = QByteArray::number(k);
    for (int i = 0; i < kLinesPerClient; ++i) {
        const QByteArray value = QByteArray::number(k * 1000 + i) + "e-9";
        switch (i % 5) {
        case 0:
            lines << ":PULS" + channel + ":DEL " + value;
            break;
        case 1:
            lines << ":PULS" + channel + ":DEL?";
            break;
        case 2:
            lines << ":PULS" + channel + ":WIDT " + value;
            break;
        case 3:
            lines << (i % 2 == 0 ? QByteArray("*IDN?") : ":PULS" + channel + ":WIDT?");
            break;
        default:
            lines << ":PULS" + channel + ":NOSUCH " + value;
            break;
        }
    }
    return lines;
}

// Runs every client's script at once, each keeping kInFlight lines on their
// way; returns each client's replies as received.
std::map<int, QList<QByteArray>> RunTogether(quint16 port, const QList<int>& ks)
{
    std::map<int, std::unique_ptr<NetClient>> clients;
    std::map<int, int> sent;
    std::map<int, QList<QByteArray>> replies;
    std::map<int, QList<QByteArray>> scripts;
    for (const int k : ks) {
        clients[k] = std::make_unique<NetClient>(port);
        scripts[k] = Script(k);
        sent[k] = 0;
    }
    QDeadlineTimer deadline(90000);
    for (;;) {
        bool done = true;
        for (const int k : ks) {
            NetClient& client = *clients[k];
            while (client.Socket.canReadLine()) {
                QByteArray line = client.Socket.readLine();
                line.chop(1);
                replies[k] << line;
            }
            while (sent[k] < scripts[k].size() && sent[k] - replies[k].size() < kInFlight)
                client.Send(scripts[k].at(sent[k]++) + '\n');
            if (replies[k].size() < scripts[k].size())
                done = false;
        }
        if (done || deadline.hasExpired())
            break;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // Anything more would be a doubled reply or one meant for another client.
    QTest::qWait(300);
    for (const int k : ks) {
        const QByteArray rest = clients[k]->Socket.readAll();
        if (!rest.isEmpty())
            replies[k] << "EXTRA:" + rest;
    }
    return replies;
}

} // namespace

class NetworkLoadTest : public QObject {
    Q_OBJECT

private slots:
    // At the rig's short pause: this is about routing, not pace, and its
    // ~4,500 exchanges would take over two minutes at the real one. Turns at
    // the real pace are the next test's.
    void EightClientsGetWhatALoneClientGets()
    {
        NetworkRig net;
        QVERIFY(net.Start());
        net.Rig.Mark();

        // What each script gets when its client is alone.
        std::map<int, QList<QByteArray>> alone;
        for (int k = 1; k <= kClients; ++k)
            alone[k] = RunTogether(net.Port(), {k}).at(k);

        // Reset the channels, then all eight at once.
        for (int k = 1; k <= kClients; ++k) {
            NetClient reset(net.Port());
            QCOMPARE(reset.Ask(":PULS" + QByteArray::number(k) + ":DEL 0"), QByteArray("ok"));
            QCOMPARE(reset.Ask(":PULS" + QByteArray::number(k) + ":WIDT 0.00000001"), QByteArray("ok"));
        }
        net.Rig.Mark();
        QList<int> all;
        for (int k = 1; k <= kClients; ++k)
            all << k;
        const std::map<int, QList<QByteArray>> together = RunTogether(net.Port(), all);

        int compared = 0;
        for (int k = 1; k <= kClients; ++k) {
            QCOMPARE(alone.at(k).size(), kLinesPerClient);
            QCOMPARE(together.at(k).size(), kLinesPerClient);
            for (int i = 0; i < kLinesPerClient; ++i) {
                QVERIFY2(together.at(k).at(i) == alone.at(k).at(i),
                         qPrintable(QStringLiteral("client %1 line %2: %3 instead of %4")
                                        .arg(k)
                                        .arg(i)
                                        .arg(QString::fromLatin1(together.at(k).at(i)),
                                             QString::fromLatin1(alone.at(k).at(i)))));
                ++compared;
            }
        }
        qInfo("%d replies of %d clients compared byte for byte with a lone client's", compared, kClients);

        // Every client's lines reached the generator once and in its order,
        // each accepted set followed by the window's query of it.
        const QStringList wire = net.Wire();
        for (int k = 1; k <= kClients; ++k) {
            const QString own = QStringLiteral(":PULS%1:").arg(k);
            const QList<QByteArray> script = Script(k);
            QStringList expected;
            for (int i = 0; i < script.size(); ++i) {
                const QString line = QString::fromLatin1(script.at(i));
                if (!line.startsWith(own))
                    continue;
                expected << line;
                if (alone.at(k).at(i) == "ok")
                    expected << line.section(QLatin1Char(' '), 0, 0) + QLatin1Char('?');
            }
            QCOMPARE(wire.filter(own), expected);
        }
        // The window shows each channel's last accepted delay.
        for (int k = 1; k <= kClients; ++k)
            QCOMPARE(net.Rig.Form.ChDelayAdj[k]->Value(), (k * 1000 + 195) * 1e-9);
        // Fair turns: while all had lines waiting, every client had one on the
        // wire in every stretch of two rounds (a line and its read-back each).
        const QStringList middle = wire.mid(wire.size() / 2, 4 * kClients);
        QSet<QString> seen;
        for (const QString& line : middle) {
            if (line.startsWith(QStringLiteral(":PULS")))
                seen.insert(line.mid(5, 1));
        }
        QVERIFY2(seen.size() == kClients, qPrintable(middle.join(QLatin1Char(' '))));
    }

    // At the real pace: eight clients that always have lines waiting take
    // strict turns, each gets its own replies in its order, and the generator
    // has the whole pause between each reply (which it sends late here) and
    // the next line, whoever sent it.
    void AtTheRealPaceClientsTakeStrictTurnsAndTheGeneratorKeepsItsPause()
    {
        NetworkRig net;
        QVERIFY(net.Start());
        UseRealPause(net);
        constexpr int kQueries = 12; // per client
        constexpr int kAhead = 3;    // lines each keeps waiting
        constexpr int kReplyDelayMs = 20;
        std::vector<std::unique_ptr<NetClient>> clients;
        std::map<int, QByteArray> own; // each channel's delay as its query's reply
        for (int k = 1; k <= kClients; ++k) {
            clients.push_back(std::make_unique<NetClient>(net.Port()));
            const QByteArray channel = ":PULS" + QByteArray::number(k) + ":DEL";
            QCOMPARE(clients.back()->Ask(channel + ' ' + QByteArray::number(k) + "e-6"), QByteArray("ok"));
            own[k] = clients.back()->Ask(channel + '?');
        }
        QSet<QByteArray> distinct;
        for (const auto& [k, reply] : own)
            distinct.insert(reply);
        QCOMPARE(distinct.size(), kClients);
        QCOMPARE(net.Rig.Sim.Control(QStringLiteral("delay %1").arg(kReplyDelayMs)), QStringLiteral("ok"));
        net.Rig.Mark();
        const qsizetype mark = net.Rig.Sim.Transcript().size();

        std::map<int, int> sent;
        std::map<int, QList<QByteArray>> replies;
        QDeadlineTimer deadline(60000);
        for (bool done = false; !done && !deadline.hasExpired();) {
            done = true;
            for (int k = 1; k <= kClients; ++k) {
                NetClient& client = *clients.at(std::size_t(k - 1));
                while (client.Socket.canReadLine())
                    replies[k] << client.Socket.readLine().chopped(1);
                for (; sent[k] < kQueries && sent[k] - replies[k].size() < kAhead; ++sent[k])
                    client.Send(":PULS" + QByteArray::number(k) + ":DEL?\n");
                done = done && replies[k].size() == kQueries;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        for (int k = 1; k <= kClients; ++k)
            QCOMPARE(replies[k], QList<QByteArray>(kQueries, own.at(k)));

        const QStringList wire = net.Wire();
        QCOMPARE(wire.size(), kClients * kQueries);
        // Once every client has lines waiting, any kClients lines in a row
        // come from kClients different clients.
        for (qsizetype from = kClients; from + kClients <= kClients * (kQueries - kAhead); ++from) {
            QSet<QString> round;
            for (const QString& line : wire.mid(from, kClients))
                round.insert(line);
            QVERIFY2(round.size() == kClients, qPrintable(wire.mid(from, kClients).join(QLatin1Char(' '))));
        }
        // The pause counts from the reply, the status poll's too: no line
        // reaches the generator sooner than the reply delay and the pause
        // after the line before it.
        const QList<TranscriptLine> stamped = net.Rig.Sim.Transcript().mid(mark);
        for (qsizetype i = 1; i < stamped.size(); ++i)
            QVERIFY2(stamped.at(i).Ms - stamped.at(i - 1).Ms >= kReplyDelayMs + Communication::kDefaultPauseMs - 0.5,
                     qPrintable(QStringLiteral("%1 ms from %2 to %3")
                                    .arg(stamped.at(i).Ms - stamped.at(i - 1).Ms)
                                    .arg(stamped.at(i - 1).Line, stamped.at(i).Line)));
    }

    void AClientThatLeavesWithLinesWaitingLosesOnlyItsOwnAndItsLock()
    {
        NetworkRig net;
        QVERIFY(net.Start());
        UseRealPause(net);
        auto leaver = std::make_unique<NetClient>(net.Port());
        NetClient stayer(net.Port());
        QCOMPARE(leaver->Ask("&LOCK"), QByteArray("&LOCK OK max-ms=300000"));
        QCOMPARE(stayer.Ask("&WAIT 20000"), QByteArray("&WAIT 20000"));
        net.Rig.Mark();
        QByteArray many;
        for (int i = 0; i < 40; ++i)
            many += ":PULS3:DEL " + QByteArray::number(i + 1) + "e-6\n";
        leaver->Send(many);
        stayer.Send(":PULS5:DEL 7e-6\n");
        QTRY_VERIFY_WITH_TIMEOUT(net.Wire().size() >= 2, 5000);
        leaver.reset();
        QCOMPARE(stayer.ReadLine(), QByteArray("ok"));
        QCOMPARE(stayer.Ask(":PULS5:DEL?"), QByteArray("0.000007"));
        const QStringList wire = net.Wire();
        const qsizetype leaverLines = wire.filter(QRegularExpression(QStringLiteral("^:PULS3:DEL \\d"))).size();
        QVERIFY2(leaverLines >= 1 && leaverLines < 40, qPrintable(QString::number(leaverLines)));
        QCOMPARE(wire.count(QStringLiteral(":PULS5:DEL 7e-6")), 1);
        QCOMPARE(net.Face->Listener.LockHolder(), 0);
        QCOMPARE(net.Face->Listener.Clients().size(), 1);
    }

    // At the rig's short pause: the deaf client is dropped once 64 KiB of its
    // replies pile up, some 2,600 exchanges, which would take over a minute
    // at the real pause.
    void BadInputAndABadClientCostTheOthersNothing()
    {
        NetworkRig net;
        QVERIFY(net.Start());
        const qint64 residentBefore = ResidentKiB();
        NetClient good(net.Port());
        net.Rig.Mark();

        // Binary bytes and NUL.
        NetClient binary(net.Port());
        QByteArray garbage;
        for (int i = 0; i < 256; ++i)
            garbage += char(i);
        binary.Send(garbage + "\n");
        // The bytes up to the first LF (a NUL among them) are one line, then CR and the rest.
        QCOMPARE(binary.ReadLine(), QByteArray("!ERR bad line: control characters"));
        // A megabyte in one line: refused once, nothing of it kept, the next line whole.
        NetClient huge(net.Port());
        huge.Send(QByteArray(1 << 20, 'A'));
        QCOMPARE(huge.ReadLine(), QByteArray("!ERR too long: a line may hold at most 4096 bytes"));
        huge.Send("\n*IDN?\n");
        QCOMPARE(huge.ReadLine(), QByteArray("LK,M428,1234,1.2.3-4.5.6"));
        // Half a line, then gone.
        {
            NetClient half(net.Port());
            half.Send(":PULS1:DE");
        }
        // Many comings and goings.
        for (int i = 0; i < 100; ++i) {
            NetClient brief(net.Port());
            QVERIFY(brief.Connected());
            if (i % 2 == 0)
                brief.Send("*IDN?\n");
        }
        // One that sends and never reads: dropped once its replies pile up.
        // Lines the panel answers itself pile them up faster than the system's
        // socket buffers take them; the generator's would only come at its pace.
        NetClient deaf(net.Port());
        deaf.Socket.setReadBufferSize(1);
        QByteArray flood;
        for (int i = 0; i < 20000; ++i)
            flood += "&HELP?\n";
        deaf.Send(flood);

        // The well-behaved client is served all along, and the poll goes on.
        QElapsedTimer running;
        running.start();
        int answered = 0;
        while (running.elapsed() < 3000) {
            QCOMPARE(good.Ask(":PULS2:DEL?"), QByteArray("0"));
            ++answered;
        }
        QVERIFY(answered > 10);
        // Dropped on the panel's side: the deaf client itself, reading nothing,
        // may never notice.
        QTRY_VERIFY_WITH_TIMEOUT(net.Face->Listener.Clients().size() == 3, 10000); // good, binary, huge
        QCOMPARE(good.Ask("*IDN?"), QByteArray("LK,M428,1234,1.2.3-4.5.6"));
        QVERIFY2(net.Rig.SinceMark().count(QStringLiteral(":PULS0:STAT?")) >= 2,
                 qPrintable(QString::number(net.Rig.SinceMark().count(QStringLiteral(":PULS0:STAT?")))));
        // The half line never reached the generator, nor did the megabyte.
        for (const QString& line : net.Wire()) {
            QVERIFY2(!line.startsWith(QStringLiteral(":PULS1:DE")) && line.size() < 100, qPrintable(line.left(100)));
        }
        const qint64 grown = ResidentKiB() - residentBefore;
        QVERIFY2(grown < 32 * 1024, qPrintable(QStringLiteral("%1 KiB").arg(grown)));
    }

    void ThePollKeepsItsSecondUnderASteadyStreamOfLines()
    {
        NetworkRig net;
        QVERIFY(net.Start());
        UseRealPause(net);
        net.Rig.Mark();
        std::vector<std::unique_ptr<NetClient>> clients;
        for (int k = 0; k < 4; ++k)
            clients.push_back(std::make_unique<NetClient>(net.Port()));
        QElapsedTimer running;
        running.start();
        std::vector<int> waiting(clients.size(), 0);
        int answered = 0;
        while (running.elapsed() < 6200) {
            for (std::size_t i = 0; i < clients.size(); ++i) {
                NetClient& client = *clients.at(i);
                while (client.Socket.canReadLine()) {
                    QCOMPARE(client.Socket.readLine(), QByteArray("LK,M428,1234,1.2.3-4.5.6\n"));
                    --waiting[i];
                    ++answered;
                }
                // Always a few lines waiting, so the pump never runs dry.
                for (; waiting[i] < 4; ++waiting[i])
                    client.Send("*IDN?\n");
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        QVERIFY2(answered > 100, qPrintable(QString::number(answered)));
        const qsizetype polls = net.Rig.SinceMark().count(QStringLiteral(":PULS0:STAT?"));
        qInfo("%lld polls in 6.2 s", qint64(polls));
        QVERIFY2(polls >= 5, qPrintable(QStringLiteral("%1 polls in 6.2 s").arg(polls)));
    }
};

QTEST_MAIN(NetworkLoadTest)
#include "NetworkLoadTest.moc"
