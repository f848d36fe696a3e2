// The panel keeps going through a fault of a few seconds, in the real window
// against pulsegen-sim over real pseudo-terminals, with its own timers
// running: a device that vanishes and is plugged back (the same generator or
// another one under the same name), a reply that comes late and a generator
// that falls silent for a while, during a reading and during polling. Each
// case counts the boxes the operator had to deal with, the notes the caption
// showed, restarts and exits, and what reached the wire.

#include "WindowRig.h"

#include "network/AddressRules.h"
#include "network/CommandListener.h"
#include "operation/StatusPoll.h"
#include "ui/NetworkFace.h"
#include "ui/TPlusSpinEdit.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QSet>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

const QString kLost = QStringLiteral("Communications lost. Restart?");
const QString kPortGone = QStringLiteral("Port no longer available, restart?");
// What ends a note of the window's own in the caption.
const QString kNoteEnd = QStringLiteral(" (more in the terminal)");

// A panel on COM1 = a symbolic link, so that a simulator started later with
// the same link stands for the same device plugged back.
class LinkPanel {
public:
    explicit LinkPanel(const QString& link)
        : Ports(QStringLiteral("COM1=") + link), Keyboard(QStringList{QStringLiteral("pulsepanel")}, nullptr)
    {
        QStandardPaths::setTestModeEnabled(true);
    }

    // Start-up and the launch reading, with every timer of the window left to
    // run as in the program.
    bool Start()
    {
        if (!CreateWindowStopped(Form, Dialogs, Keyboard, App, Ports))
            return false;
        QObject::connect(&Form, &QWidget::windowTitleChanged, &Form,
                         [this](const QString& title) { Titles.append(title); });
        Form.LaunchTimerTimer();
        return Form.Link->LastReading.Complete();
    }

    TMainFormLink& Link() { return *Form.Link; }

    // The message boxes that waited for an answer (notes wait for none).
    QStringList Boxes() const
    {
        QStringList boxes;
        for (const platform::ScriptedDialogs::Shown& shown : Dialogs.Questions())
            if (!shown.Note)
                boxes.append(shown.Text);
        return boxes;
    }

    // The notes the caption showed, each once, since the start.
    QStringList CaptionNotes() const
    {
        QStringList notes;
        for (const QString& title : Titles) {
            for (const QString& part : title.split(QStringLiteral(" - "))) {
                if (part.endsWith(kNoteEnd) && !notes.contains(part))
                    notes.append(part);
            }
        }
        return notes;
    }

    // The window is read again and works as before: the port back, a whole
    // reading done after it, the poll running.
    bool ReadAgain(int timeoutMs)
    {
        return WindowRig::WaitFor(
            [this] {
                return !Link().Poll.Gone() && !Link().Flags.CommandsDisabled && !Link().Flags.RefreshPending &&
                       Link().LastReading.Complete() && Link().Poll.StatusTimer().isActive() &&
                       Form.windowTitle().contains(QStringLiteral("The generator answers again"));
            },
            timeoutMs);
    }

    platform::PortDirectory Ports;
    platform::ScriptedDialogs Dialogs;
    platform::SwitchKeyboardState Keyboard;
    TRigApplicationControl App;
    TMainForm Form;
    QStringList Titles;
};

QStringList Identity(const QString& serial)
{
    return {QStringLiteral("--model"), QStringLiteral("M424"), QStringLiteral("--serial"), serial};
}

// Settings away from the simulator's defaults, so that the window shows the
// first generator's until it has been read again.
const QStringList kAwayFromDefaults{QStringLiteral(":PULS1:DEL 0.0000125"), QStringLiteral(":PULS2:WIDT 0.000003"),
                                    QStringLiteral(":PULS0:PER 0.002"), QStringLiteral(":PULS1:STAT 1")};

// The window against the simulator's own record of its settings.
void CompareWithDump(LinkPanel& panel, SimPeer& sim)
{
    const QMap<QString, QString> dump = DumpSettings(sim);
    QCOMPARE(panel.Form.ChDelayAdj[1]->Value(), dump.value(QStringLiteral("PULS1:DEL")).toDouble());
    QCOMPARE(panel.Form.ChWidthAdj[2]->Value(), dump.value(QStringLiteral("PULS2:WIDT")).toDouble());
    QCOMPARE(panel.Form.PeriodAdj->Value(), dump.value(QStringLiteral("PULS0:PER")).toDouble());
    QCOMPARE(panel.Form.ChEnablebox[1]->isChecked(), dump.value(QStringLiteral("PULS1:STAT")) == QLatin1String("1"));
}

} // namespace

class PortReturnTest : public QObject {
    Q_OBJECT

private slots:
    // The device vanishes in the middle of a reply of a reading and the same
    // generator (same identity, same device name) is plugged back 5 s later.
    // The operator either leaves "Port no longer available" open, and it
    // closes by itself, or closes it without an answer, and the panel waits.
    // Either way: one box, no restart, no exit, and the window then shows
    // what the generator that came back holds.
    void SameGeneratorIsReadAgainWithoutARestart_data()
    {
        QTest::addColumn<bool>("leaveOpen");
        QTest::newRow("question left open") << true;
        QTest::newRow("question closed") << false;
    }

    void SameGeneratorIsReadAgainWithoutARestart()
    {
        QFETCH(bool, leaveOpen);
        QObject scope; // the timers of this case die with it
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString link = dir.filePath(QStringLiteral("generator"));
        auto first =
            std::make_unique<SimPeer>(Identity(QStringLiteral("1111")) + QStringList{QStringLiteral("--link"), link});
        std::unique_ptr<SimPeer> second;
        LinkPanel panel(link);
        // The launch reading must see the settings: set them on the wire first.
        {
            platform::PortDirectory ports(QStringLiteral("COM1=") + link);
            platform::ScriptedDialogs dialogs;
            TLKComPort port(ports, dialogs);
            port.SetBaud(115200);
            port.SetEndOfResponse(QByteArrayLiteral("#13"));
            port.SetShowErrors(false);
            QVERIFY(port.Open());
            for (const QString& line : kAwayFromDefaults) {
                port.Write(line.toLatin1() + "\r\n");
                QCOMPARE(port.Read(), QByteArray("ok\r"));
            }
        }
        QVERIFY(panel.Start());
        QCOMPARE(panel.Form.ChDelayAdj[1]->Value(), 12.5e-6);
        QVERIFY(panel.Boxes().isEmpty());

        panel.Dialogs.OnQuestion([&panel, leaveOpen](const platform::ScriptedDialogs::Shown& shown) {
            // The operator looks at the box and leaves it; the panel takes it
            // back when the port is there again.
            if (leaveOpen && shown.Text == kPortGone)
                WindowRig::WaitFor([&panel] { return panel.Dialogs.Withdrawing(); }, 30000);
        });
        QCOMPARE(first->Control(QStringLiteral("vanish-mid")), QStringLiteral("ok"));
        panel.Link().Poll.Stop();
        panel.Link().Pump.RequestRefresh();
        auto* plugBack = new QTimer(&scope);
        plugBack->setSingleShot(true);
        QObject::connect(plugBack, &QTimer::timeout, &scope, [&second, &link] {
            second = std::make_unique<SimPeer>(Identity(QStringLiteral("1111")) +
                                               QStringList{QStringLiteral("--link"), link});
        });
        plugBack->start(5000);

        QVERIFY2(panel.ReadAgain(40000), qPrintable(panel.Form.windowTitle()));
        QVERIFY(second != nullptr);
        QCOMPARE(panel.Boxes(), QStringList{kPortGone});
        QCOMPARE(panel.Dialogs.WithdrawnQuestions(), leaveOpen ? 1 : 0);
        QCOMPARE(panel.App.NewCopies, 0);
        QVERIFY(!panel.App.QuitRequested());
        // The reading cut off by the hang-up said nothing of its own; the one
        // after the return says that the window was read again.
        QVERIFY2(panel.CaptionNotes().size() == 1, qPrintable(panel.CaptionNotes().join(QStringLiteral(" | "))));
        QVERIFY(!panel.Form.windowTitle().contains(QStringLiteral("is gone")));
        // What came back was only asked: who it is, then its settings.
        const QStringList wire = second->TranscriptTexts();
        QVERIFY(!wire.isEmpty());
        QCOMPARE(wire.first(), QStringLiteral("*IDN?"));
        QVERIFY2(SetLines(wire).isEmpty(), qPrintable(SetLines(wire).join(QStringLiteral(" | "))));
        CompareWithDump(panel, *second);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(panel.Form.ChDelayAdj[1]->Value(), 0.0);
    }

    // Another generator comes back under the name: it is asked who it is,
    // and nothing else; the question is the replaced device's, and the
    // panel ends as it did before there was a watch.
    void AnotherGeneratorIsTheReplacedDeviceQuestion()
    {
        QObject scope;
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString link = dir.filePath(QStringLiteral("generator"));
        SimPeer first(Identity(QStringLiteral("1111")) + QStringList{QStringLiteral("--link"), link});
        std::unique_ptr<SimPeer> second;
        LinkPanel panel(link);
        QVERIFY(panel.Start());
        panel.Dialogs.OnQuestion([&panel](const platform::ScriptedDialogs::Shown& shown) {
            if (shown.Text == kPortGone)
                WindowRig::WaitFor([&panel] { return panel.Dialogs.Withdrawing(); }, 30000);
        });
        QCOMPARE(first.Control(QStringLiteral("vanish")), QStringLiteral("ok"));
        auto* plugBack = new QTimer(&scope);
        plugBack->setSingleShot(true);
        QObject::connect(plugBack, &QTimer::timeout, &scope, [&second, &link] {
            second = std::make_unique<SimPeer>(Identity(QStringLiteral("2222")) +
                                               QStringList{QStringLiteral("--link"), link});
        });
        plugBack->start(2000);

        QVERIFY(WindowRig::WaitFor([&panel] { return panel.App.QuitRequested(); }, 30000));
        const QStringList boxes = panel.Boxes();
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes.at(0), kPortGone);
        QVERIFY(boxes.at(1).startsWith(kPortGone + QStringLiteral("\n\n")));
        QVERIFY(boxes.at(1).contains(QStringLiteral("COM1 now leads to another device")));
        QCOMPARE(panel.Dialogs.WithdrawnQuestions(), 1);
        QCOMPARE(panel.App.NewCopies, 0);
        QVERIFY(second != nullptr);
        QCOMPARE(second->TranscriptTexts(), QStringList{QStringLiteral("*IDN?")});
    }

    // A reply 3.5 s late (the wait is 3 s) and a generator silent for 5 s,
    // during a reading and during polling: no question, one note, and the
    // window read again once the generator answers.
    void ShortFaultsCostNoQuestion_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("inReading");
        QTest::newRow("late reply, polling") << QStringLiteral("late 3500") << false;
        QTest::newRow("5 s silence, polling") << QStringLiteral("silent-after 1 5000") << false;
        QTest::newRow("late reply, reading") << QStringLiteral("late 3500") << true;
        QTest::newRow("5 s silence, reading") << QStringLiteral("silent-after 20 5000") << true;
    }

    void ShortFaultsCostNoQuestion()
    {
        QFETCH(QString, fault);
        QFETCH(bool, inReading);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString link = dir.filePath(QStringLiteral("generator"));
        SimPeer sim(Identity(QStringLiteral("1111")) + QStringList{QStringLiteral("--link"), link});
        LinkPanel panel(link);
        QVERIFY(panel.Start());
        const qsizetype mark = sim.TranscriptTexts().size();
        QCOMPARE(sim.Control(fault), QStringLiteral("ok"));
        if (inReading) {
            panel.Link().Poll.Stop();
            panel.Link().Pump.RequestRefresh();
        }

        QVERIFY2(panel.ReadAgain(40000), qPrintable(panel.Form.windowTitle()));
        QVERIFY2(panel.Boxes().isEmpty(), qPrintable(panel.Boxes().join(QStringLiteral(" | "))));
        QVERIFY2(panel.CaptionNotes().size() == 1, qPrintable(panel.CaptionNotes().join(QStringLiteral(" | "))));
        QCOMPARE(panel.App.NewCopies, 0);
        QVERIFY(!panel.App.QuitRequested());
        const QStringList wire = sim.TranscriptTexts().mid(mark);
        QVERIFY2(SetLines(wire).isEmpty(), qPrintable(SetLines(wire).join(QStringLiteral(" | "))));
        CompareWithDump(panel, sim);
    }

    // The simulator ends while the window idles between two polls, just
    // after one has ended, the moment farthest from the next: its
    // pseudo-terminal hangs up, and the window knows the port is gone within
    // a second, without waiting for that poll.
    void SimulatorThatEndsBetweenPollsIsNoticedWithinASecond()
    {
        QObject scope;
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString link = dir.filePath(QStringLiteral("generator"));
        auto sim =
            std::make_unique<SimPeer>(Identity(QStringLiteral("1111")) + QStringList{QStringLiteral("--link"), link});
        LinkPanel panel(link);
        QVERIFY(panel.Start());
        QVERIFY(panel.Link().Poll.StatusTimer().isActive());

        QElapsedTimer clock;
        qint64 noticedMs = -1;
        panel.Dialogs.OnQuestion([&](const platform::ScriptedDialogs::Shown& shown) {
            if (shown.Text == kPortGone && noticedMs < 0)
                noticedMs = clock.elapsed();
        });
        bool ended = false;
        bool goneBeforeEnd = true;
        QObject::connect(&panel.Link().Poll, &StatusPoll::PollEnded, &scope, [&] {
            if (ended)
                return;
            ended = true;
            goneBeforeEnd = panel.Link().Poll.Gone() || panel.Link().ComPort.DeviceGone();
            clock.start();
            sim.reset();
        });
        QVERIFY(WindowRig::WaitFor([&] { return ended; }, 3 * StatusPoll::kIntervalMs));
        QVERIFY(!goneBeforeEnd);
        QVERIFY(WindowRig::WaitFor([&] { return noticedMs >= 0; }, 5000));
        qInfo("the hang-up was noticed %lld ms after the simulator ended", noticedMs);
        QVERIFY2(noticedMs <= 1000, qPrintable(QString::number(noticedMs)));
        QVERIFY(panel.Link().Poll.Gone());
        // One question for the one fault: not "Communications lost" first.
        QCOMPARE(panel.Boxes(), QStringList{kPortGone});
    }

    // While the port is gone a network client's line goes nowhere: the
    // client gets an error line at once, and a device that is back under the
    // port's name hears nothing before the watch has asked who it is.
    void ClientLineWhileThePortIsGoneReachesNoDevice()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString link = dir.filePath(QStringLiteral("generator"));
        SimPeer first(Identity(QStringLiteral("1111")) + QStringList{QStringLiteral("--link"), link});
        std::unique_ptr<SimPeer> second;
        LinkPanel panel(link);
        QVERIFY(panel.Start());
        ListenOptions options;
        options.Where = *ParseListenAddresses(QStringLiteral("127.0.0.1:0"));
        TNetworkFace* face = TNetworkFace::Attach(panel.Form, options);
        QVERIFY(face != nullptr && face->StartListening());
        QTcpSocket client;
        client.connectToHost(QHostAddress(QHostAddress::LocalHost), face->Listener.Port());
        QVERIFY(WindowRig::WaitFor([&] { return client.state() == QAbstractSocket::ConnectedState; }, 5000));

        // The operator closes the question without an answer: the panel
        // waits for its port, with no box open that would hold clients off.
        QCOMPARE(first.Control(QStringLiteral("vanish")), QStringLiteral("ok"));
        QVERIFY(WindowRig::WaitFor(
            [&] { return panel.Link().Poll.Gone() && panel.Boxes().size() == 1 && !panel.Dialogs.Asking(); }, 10000));
        // The watch held still, so that the device is back and not yet asked.
        panel.Link().Poll.WatchTimer().stop();
        second =
            std::make_unique<SimPeer>(Identity(QStringLiteral("1111")) + QStringList{QStringLiteral("--link"), link});

        client.write(QByteArrayLiteral(":PULS1:DEL 0.00002\n"));
        QVERIFY(WindowRig::WaitFor([&] { return client.canReadLine(); }, 10000));
        QCOMPARE(client.readLine(), QByteArrayLiteral("!ERR not sent: the panel could not send the line\n"));
        QVERIFY2(second->TranscriptTexts().isEmpty(), qPrintable(second->TranscriptTexts().join(QLatin1Char(' '))));

        // The watch goes on: who it is comes first, then its settings.
        panel.Link().Poll.WatchTimer().start();
        QVERIFY2(panel.ReadAgain(20000), qPrintable(panel.Form.windowTitle()));
        const QStringList wire = second->TranscriptTexts();
        QVERIFY(!wire.isEmpty());
        QCOMPARE(wire.first(), QStringLiteral("*IDN?"));
        QVERIFY2(SetLines(wire).isEmpty(), qPrintable(SetLines(wire).join(QStringLiteral(" | "))));
    }
};

QTEST_MAIN(PortReturnTest)
#include "PortReturnTest.moc"
