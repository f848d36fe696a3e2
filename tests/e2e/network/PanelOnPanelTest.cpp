// A panel on another panel: the window here reaches the generator through a
// listening panel program's socket (tcp://127.0.0.1:PORT as its port). What
// either side changes shows on the other within the poll interval, the
// generator gets each line once, and a lock held there by another client is
// said in the caption rather than taken for a silent generator. And, on the
// listening side, what the window (not only a client) changed is told to a
// client that asks &CHANGES?.

#include "NetworkRig.h"
#include "PanelProcess.h"

#include "network/FarPanel.h"
#include "ui/TPlusSpinEdit.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// The settings the reading shows, from the simulator's dump ("PULS2:DEL" → value).
double DumpValue(SimPeer& sim, const QString& name)
{
    return DumpSettings(sim).value(name).toDouble();
}

} // namespace

class PanelOnPanelTest : public QObject {
    Q_OBJECT

private slots:
    void AFollowingClientIsToldWhatTheWindowAndOtherClientsChanged()
    {
        NetworkRig net(QStringLiteral("M424"));
        QVERIFY(net.Start());
        NetClient follower(net.Port());
        NetClient other(net.Port());
        QVERIFY(follower.Connected() && other.Connected());
        // "&CHANGES 41 ..." → 41, and the lines after the number.
        quint64 seen = 0;
        const auto changesSince = [&](NetClient& client) {
            const QByteArray reply = client.Ask("&CHANGES? " + QByteArray::number(seen));
            const QList<QByteArray> words = reply.split(' ');
            if (words.size() < 2 || words.at(0) != "&CHANGES")
                return "no answer: " + reply;
            seen = words.at(1).toULongLong();
            return reply.mid(words.at(0).size() + words.at(1).size() + 2);
        };
        const QByteArray first = follower.Ask("&CHANGES?");
        QVERIFY2(first.startsWith("&CHANGES "), first.constData());
        seen = first.mid(9).toULongLong();
        QCOMPARE(changesSince(follower), QByteArray());

        // The window's own change, through its pump, as the operator makes it.
        net.Rig.Mark();
        net.Rig.Form.ChDelayAdj[2]->setValue(0.0000125);
        const QStringList sent = SetLines(net.Rig.Send(1));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(changesSince(follower), sent.first().toLatin1());
        QCOMPARE(changesSince(follower), QByteArray());

        // Another connection's lines reach the follower, not their sender; a
        // refused line and a query reach nobody. The number an exchange
        // sends with the "?" after it is taken as well.
        const quint64 before = seen;
        QCOMPARE(other.Ask(":PULS3:DEL 0.000002"), QByteArray("ok"));
        QCOMPARE(other.Ask(":PULS3:DEL nonsense"), QByteArray("?2"));
        QCOMPARE(other.Ask(":PULS3:DEL?"), QByteArray("0.000002"));
        QCOMPARE(other.Ask("*RCL 0;:PULS1:WIDT 0.000003"), QByteArray("ok;ok"));
        QCOMPARE(changesSince(other), QByteArray());
        const QByteArray changes = follower.Ask("&CHANGES " + QByteArray::number(before) + "?");
        QCOMPARE(changes,
                 "&CHANGES " + QByteArray::number(before + 2) + " :PULS3:DEL 0.000002;*RCL 0;:PULS1:WIDT 0.000003");
        // What the follower makes of it: a recall among them, so all of it.
        quint64 number = 0;
        const std::optional<FollowUp> follow =
            FarPanel::ChangesFollowUp(QString::fromLatin1(changes), ModelFamily::M42, 4, &number);
        QVERIFY(follow.has_value() && follow->FullReading);
        QCOMPARE(number, before + 2);

        // More than the panel keeps, or a number it never gave: the follower
        // reads everything.
        seen = number;
        for (int i = 0; i < 300; ++i)
            other.Send(":PULS3:WIDT 0.000001\n");
        for (int i = 0; i < 300; ++i)
            QCOMPARE(other.ReadLine(), QByteArray("ok"));
        QCOMPARE(changesSince(follower), QByteArray("ALL"));
        seen += 1000;
        QCOMPARE(changesSince(follower), QByteArray("ALL"));

        // Where the generator is, for a client that shows it.
        QVERIFY2(follower.Ask("&STATUS?").endsWith(" port=COM1 baud=115200 device=" + net.Rig.Sim.Device().toUtf8()),
                 "&STATUS? names the port");
    }

    void BothWindowsShowAChangeMadeOnEitherSide()
    {
        QTemporaryDir runtime;
        SimPeer sim({QStringLiteral("--model"), QStringLiteral("M424")});
        PanelProcess far(sim, runtime.path());
        QVERIFY(far.WaitReady());

        // This window's port is the far panel's socket.
        WindowRig near(QStringLiteral("M424"));
        near.Ports = platform::PortDirectory(QStringLiteral("COM7=tcp://") + far.Endpoint());
        QVERIFY(near.Start());
        TNetworkFace* face = TNetworkFace::Attach(near.Form, ListenOptions());
        QVERIFY(face != nullptr);
        QVERIFY(face->FarPanel());
        // The far panel paces the generator: no second pause here.
        QCOMPARE(near.Link().Comm.PauseMs(), 0);
        near.RunLaunchReading();
        QCOMPARE(near.Form.ChDelayAdj[1]->Value(), DumpValue(sim, QStringLiteral("PULS1:DEL")));

        // A change there (another client of the far panel) shows here within
        // the poll interval and what its reading back takes.
        NetClient client(far.Port);
        QVERIFY(client.Connected());
        QCOMPARE(client.Ask(":PULS2:DEL 0.0000125"), QByteArray("ok"));
        QElapsedTimer shown;
        shown.start();
        QVERIFY(WindowRig::WaitFor([&] { return near.Form.ChDelayAdj[2]->Value() == 0.0000125; }, 5000));
        QVERIFY2(shown.elapsed() < StatusPoll::kIntervalMs + 1500, "shown later than the poll interval allows");

        // A change here goes to the generator once, and the far panel reads
        // it back for its window at once.
        const qsizetype before = sim.TranscriptTexts().size();
        near.Form.ChDelayAdj[3]->setValue(0.000004);
        near.Send();
        QVERIFY(WindowRig::WaitFor(
            [&] { return sim.TranscriptTexts().mid(before).contains(QStringLiteral(":PULS3:DEL?")); }, 5000));
        QStringList received = sim.TranscriptTexts().mid(before);
        received.removeAll(QStringLiteral(":PULS0:STAT?"));
        const QStringList sets = SetLines(received);
        QCOMPARE(sets.size(), 1);
        QVERIFY2(sets.first().startsWith(QStringLiteral(":PULS3:DEL ")), qPrintable(sets.first()));
        QCOMPARE(received.at(received.indexOf(sets.first()) + 1), QStringLiteral(":PULS3:DEL?"));
        QCOMPARE(DumpValue(sim, QStringLiteral("PULS3:DEL")), 0.000004);

        // Another client locks the generator there: the caption says so,
        // and no question about a silent generator is asked here.
        NetClient holder(far.Port);
        QVERIFY(holder.Ask("&LOCK").startsWith("&LOCK OK"));
        const QString note = TNetworkFace::FarLockNote(QStringLiteral("tcp://") + far.Endpoint());
        QVERIFY(WindowRig::WaitFor([&] { return near.Form.windowTitle().contains(note); }, 15000));
        QCOMPARE(holder.Ask("&UNLOCK"), QByteArray("&UNLOCK OK"));
        QVERIFY(WindowRig::WaitFor([&] { return !near.Form.windowTitle().contains(note); }, 15000));
        QVERIFY2(near.Dialogs.Texts().isEmpty(), qPrintable(near.Dialogs.Texts().join(QStringLiteral(" | "))));
        QVERIFY(!near.Link().Comm.Silent());
    }
};

QTEST_MAIN(PanelOnPanelTest)
#include "PanelOnPanelTest.moc"
