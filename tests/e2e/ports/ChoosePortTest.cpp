// File › Choose Port… against two pulsegen-sim generators (COM1 and COM2): the
// picker lists the ports while the panel keeps talking on its own, OK restarts
// the program the way Restart App does with the choice in the new copy's
// environment, Cancel changes nothing, and the new copy opens the port
// handed to it instead of searching and asks who answers there, as discovery
// does; only when nothing does it go on unidentified, and says so.

#include "SimPeer.h"

#include "operation/Startup.h"
#include "platform/ApplicationControl.h"
#include "platform/KeyboardState.h"
#include "platform/PortDirectory.h"
#include "platform/PortHandOver.h"
#include "platform/ScriptedDialogs.h"
#include "platform/Version.h"
#include "ui/SpinEditEntry.h"
#include "ui/TMainForm.h"
#include "ui/TMainFormLink.h"
#include "ui/TPlusSpinEdit.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// "The program's own file" is a script that notes its arguments and the
// port handed to it, so the restart starts a real process.
struct RecordingStarter {
    QTemporaryDir Dir;
    QString Script = Dir.filePath(QStringLiteral("panel-copy.sh"));
    QString Record = Dir.filePath(QStringLiteral("started.txt"));
    RecordingStarter()
    {
        QFile file(Script);
        file.open(QIODevice::WriteOnly);
        file.write("#!/bin/sh\necho \"$#:$*:${" + platform::HandOverVariable() + "}\" > '" + Record.toLocal8Bit() +
                   "'\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // What the new copy was started with, once it has run.
    QString Started() const
    {
        QDeadlineTimer deadline(10000);
        QFile file(Record);
        while (!file.exists() && !deadline.hasExpired())
            QTest::qWait(20);
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()).trimmed() : QString();
    }
};

// One copy of the panel on the two generators, started by its creation
// handler; the launch reading is left to the test.
struct Panel {
    explicit Panel(const QString& portsText)
        : Ports(portsText), Keyboard(QStringList{QStringLiteral("pulsepanel")}, nullptr), App(Starter.Script)
    {}

    bool Start()
    {
        TStartupServices services;
        services.Dialogs = &Dialogs;
        services.Keyboard = &Keyboard;
        services.App = &App;
        services.Ports = &Ports;
        services.Arguments = QStringList{QStringLiteral("pulsepanel")};
        services.PauseMs = 2;
        if (!Form.FormCreate(services) || Form.Link == nullptr)
            return false;
        Form.Link->LaunchTimer.stop();
        return true;
    }

    // The queued lines handed to the port, pass by pass, until none is left.
    void Send()
    {
        QDeadlineTimer deadline(10000);
        do {
            Form.ProcessTasks();
        } while (!Form.Link->Pump.CommandQueue().isEmpty() && !deadline.hasExpired());
    }

    QAction* ChoosePortItem() const { return Form.findChild<QAction*>(QStringLiteral("ChoosePort1")); }

    // The launch reading as the launch timer runs it, with the status poll
    // kept still afterwards (a test counts the lines itself).
    void Read()
    {
        Form.LaunchTimerTimer();
        Form.Link->Poll.Stop();
    }

    // `text` typed into the control's whole-value entry and Enter pressed
    // once; true when the entry took it at once (no note to confirm).
    bool TypeWhole(TPlusSpinEdit* spin, const QString& text)
    {
        SpinEditEntry* entry = SpinEditEntry::Open(spin);
        if (entry == nullptr)
            return false;
        QTest::keyClicks(entry->Editor(), text);
        QTest::keyClick(entry->Editor(), Qt::Key_Return);
        const bool taken = SpinEditEntry::OpenIn(&Form) == nullptr;
        Send();
        return taken;
    }

    platform::PortDirectory Ports;
    platform::ScriptedDialogs Dialogs;
    platform::SwitchKeyboardState Keyboard;
    RecordingStarter Starter;
    platform::SystemApplicationControl App;
    TMainForm Form;
};

QString HandedValue()
{
    return QString::fromLatin1(qgetenv(platform::HandOverVariable().constData()));
}

} // namespace

class ChoosePortTest : public QObject {
    Q_OBJECT

    SimPeer* fFirst = nullptr;
    SimPeer* fSecond = nullptr;

    QString PortsText() const
    {
        return QStringLiteral("COM1=") + fFirst->Device() + QStringLiteral(";COM2=") + fSecond->Device();
    }

private slots:
    void init()
    {
        qunsetenv(platform::HandOverVariable().constData());
        fFirst = new SimPeer({QStringLiteral("--model"), QStringLiteral("M424")});
        fSecond = new SimPeer({QStringLiteral("--model"), QStringLiteral("M428")});
    }

    void cleanup()
    {
        qunsetenv(platform::HandOverVariable().constData());
        delete fFirst;
        delete fSecond;
    }

    // The item is the File menu's last, and it works from the menu.
    void ItemEndsTheFileMenu()
    {
        Panel panel(PortsText());
        QVERIFY(panel.Start());
        const QMenu* file = panel.Form.findChild<QMenu*>(QStringLiteral("File1"));
        QVERIFY(file != nullptr);
        QVERIFY(!file->actions().isEmpty());
        QCOMPARE(file->actions().last(), panel.ChoosePortItem());
        QCOMPARE(panel.ChoosePortItem()->text(), QStringLiteral("Choose &Port\u2026"));
        panel.Dialogs.AnswerPick(-1);
        panel.ChoosePortItem()->trigger();
        QCOMPARE(panel.Dialogs.Questions().size(), 1);
    }

    // OK on COM2 while the panel talks to COM1: the picker offers both ports
    // with the one in use selected; while it is open the panel's lines still
    // go to COM1 (its port was not taken away for the listing); then the
    // program restarts with no arguments and the choice in its environment,
    // and this copy sends nothing more.
    void OkRestartsWithTheChoice()
    {
        Panel panel(PortsText());
        QVERIFY(panel.Start());
        QCOMPARE(panel.Form.Link->ComPort.Port(), 1);
        const qsizetype firstBefore = fFirst->TranscriptTexts().size();
        const qsizetype secondBefore = fSecond->TranscriptTexts().size();
        QStringList entries;
        int selected = -2;
        bool stillOnFirst = false;
        panel.Dialogs.OnQuestion([&](const platform::ScriptedDialogs::Shown& shown) {
            entries = shown.Entries;
            selected = shown.Selected;
            panel.Form.QueuedCommandToPort(QStringLiteral(":PULS0:BCO 250"));
            panel.Send();
            QTRY_VERIFY_WITH_TIMEOUT(fFirst->TranscriptTexts().size() > firstBefore, 5000);
            stillOnFirst = fFirst->TranscriptTexts().mid(firstBefore) == QStringList{QStringLiteral(":PULS0:BCO 250")};
        });
        panel.Dialogs.AnswerPick(1);
        panel.Form.ChoosePort1Click();

        QCOMPARE(entries.size(), 2);
        QVERIFY(entries.at(0).startsWith(QStringLiteral("COM1  ")));
        QVERIFY(entries.at(1).startsWith(QStringLiteral("COM2  ")));
        QCOMPARE(selected, 0);
        QVERIFY(stillOnFirst);
        QCOMPARE(fSecond->TranscriptTexts().size(), secondBefore);

        QCOMPARE(panel.Starter.Started(), QStringLiteral("0::2"));
        QVERIFY(panel.App.QuitRequested());
        QVERIFY(panel.Form.Link->ComPort.IsShutDown());
        QVERIFY(panel.Form.EndRequested());
    }

    // Cancel, or a picker closed without a choice: no restart, nothing handed
    // on, and the panel goes on on COM1.
    void CancelChangesNothing()
    {
        Panel panel(PortsText());
        QVERIFY(panel.Start());
        panel.Dialogs.AnswerPick(-1);
        panel.Form.ChoosePort1Click();
        QCOMPARE(panel.Dialogs.Questions().size(), 1);
        QVERIFY(!panel.App.QuitRequested());
        QVERIFY(HandedValue().isEmpty());
        QVERIFY(!QFile::exists(panel.Starter.Record));
        QVERIFY(panel.Form.Link->ComPort.Opened());
        QCOMPARE(panel.Form.Link->ComPort.Port(), 1);
        const qsizetype firstBefore = fFirst->TranscriptTexts().size();
        panel.Form.QueuedCommandToPort(QStringLiteral(":PULS0:BCO 7"));
        panel.Send();
        QTRY_COMPARE_WITH_TIMEOUT(fFirst->TranscriptTexts().mid(firstBefore),
                                  QStringList{QStringLiteral(":PULS0:BCO 7")}, 5000);
    }

    void NewCopyTakesTheHandedPort_data()
    {
        QTest::addColumn<QByteArray>("handed");
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("searched");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("COM2, opens") << QByteArray("2") << 2 << false << QStringList();
        QTest::newRow("COM9, no such device")
            << QByteArray("9") << 1 << true << QStringList{Startup::HandedPortFailedText(9)};
        QTest::newRow("not a number") << QByteArray("COM2") << 1 << true << QStringList();
        QTest::newRow("nothing handed") << QByteArray() << 1 << true << QStringList();
    }

    // The copy that the restart started: with a port handed to it that opens,
    // it asks who answers there (two identity queries, at 115200 baud where
    // the generator is found) and searches no other port; the launch reading
    // then talks to that port. A port that does not open is said, and the
    // ports are searched as at any start. The value is gone afterwards, so a
    // later Restart App searches again.
    void NewCopyTakesTheHandedPort()
    {
        QFETCH(QByteArray, handed);
        QFETCH(int, port);
        QFETCH(bool, searched);
        QFETCH(QStringList, messages);
        if (!handed.isEmpty())
            qputenv(platform::HandOverVariable().constData(), handed);
        Panel copy(PortsText());
        QVERIFY(copy.Start());
        QVERIFY(HandedValue().isEmpty());
        QCOMPARE(copy.Dialogs.Texts(), messages);
        TLKComPort& comPort = copy.Form.Link->ComPort;
        QVERIFY(comPort.Opened());
        QCOMPARE(comPort.Port(), port);
        QCOMPARE(comPort.Baud(), 115200);
        QCOMPARE(comPort.ResponseTime(), 3000u);
        QVERIFY(comPort.AllowEvents());
        QVERIFY(!comPort.ShowErrors());
        // The search asks COM1 who it is; the handed port is asked alone.
        QCOMPARE(!fFirst->TranscriptTexts().isEmpty(), searched);
        QCOMPARE(fSecond->TranscriptTexts(),
                 port == 2 ? QStringList({QStringLiteral("*IDN?"), QStringLiteral("*IDN?")}) : QStringList());
        QCOMPARE(copy.Form.Link->Info.Model, port == 2 ? QStringLiteral("M428") : QStringLiteral("M424"));

        const qsizetype firstBefore = fFirst->TranscriptTexts().size();
        const qsizetype secondBefore = fSecond->TranscriptTexts().size();
        copy.Form.LaunchTimerTimer();
        SimPeer* talkedTo = port == 2 ? fSecond : fFirst;
        SimPeer* other = port == 2 ? fFirst : fSecond;
        QVERIFY(talkedTo->TranscriptTexts().size() > (port == 2 ? secondBefore : firstBefore));
        QCOMPARE(other->TranscriptTexts().size(), port == 2 ? firstBefore : secondBefore);
    }

    // OK on COM2, then the copy the restart starts (here in this process,
    // with the choice the restart handed on): it knows the M428 on COM2, its
    // caption says so, and a delay typed whole goes out as typed.
    void ChosenGeneratorIsIdentifiedAndTakesATypedDelay()
    {
        {
            Panel panel(PortsText());
            QVERIFY(panel.Start());
            panel.Dialogs.AnswerPick(1);
            panel.Form.ChoosePort1Click();
            QCOMPARE(panel.Starter.Started(), QStringLiteral("0::2"));
        }
        QCOMPARE(HandedValue(), QStringLiteral("2"));
        Panel copy(PortsText());
        QVERIFY(copy.Start());
        QCOMPARE(copy.Dialogs.Texts(), QStringList());
        copy.Form.show();
        copy.Read();

        QCOMPARE(copy.Form.windowTitle(), QStringLiteral("Larkspire Model M428  SW Version: ") +
                                              platform::ApplicationVersion() +
                                              QStringLiteral(" ComPort: 2 Baud: 115200"));
        QVERIFY(copy.Form.Link->LastReading.Complete());
        const qsizetype mark = fSecond->TranscriptTexts().size();
        QVERIFY(copy.TypeWhole(copy.Form.ChDelayAdj[1], QStringLiteral("12.5u")));
        QCOMPARE(fSecond->TranscriptTexts().mid(mark), QStringList{QStringLiteral(":PULS1:DEL 0.00001250000")});
    }

    // Nothing on the chosen port says it is a generator of the list (here one
    // whose identity is no model's): every rate is tried, then the copy goes
    // on with the port as if picked by hand, unidentified, and a note says
    // so. No range of a model holds its values: a delay typed whole goes out
    // as typed.
    void NothingIdentifiedFallsBackToTheHandPickedPortWithANote()
    {
        SimPeer unknown({QStringLiteral("--model"), QStringLiteral("M424"), QStringLiteral("--idn"),
                         QStringLiteral("ACME,PG-1,77,1.0-1.0")});
        qputenv(platform::HandOverVariable().constData(), "3");
        Panel copy(PortsText() + QStringLiteral(";COM3=") + unknown.Device());
        QVERIFY(copy.Start());

        QCOMPARE(copy.Dialogs.Texts(), QStringList{Startup::HandedPortUnidentifiedText(3)});
        QCOMPARE(copy.Dialogs.Notes(), 1);
        QCOMPARE(unknown.TranscriptTexts(), QStringList(12, QStringLiteral("*IDN?")));
        QVERIFY(fFirst->TranscriptTexts().isEmpty());
        QVERIFY(fSecond->TranscriptTexts().isEmpty());
        TLKComPort& comPort = copy.Form.Link->ComPort;
        QCOMPARE(comPort.Port(), 3);
        QCOMPARE(comPort.Baud(), 115200);
        QCOMPARE(comPort.ResponseTime(), 3000u);
        QCOMPARE(copy.Form.Link->Info.Model, QString());
        QCOMPARE(copy.Form.Link->Info.BrandCode, QString());

        copy.Form.show();
        copy.Read();
        const qsizetype mark = unknown.TranscriptTexts().size();
        QVERIFY(copy.TypeWhole(copy.Form.ChDelayAdj[1], QStringLiteral("12.5u")));
        QCOMPARE(unknown.TranscriptTexts().mid(mark), QStringList{QStringLiteral(":PULS1:DEL 0.00001250000")});
    }

    // The real program started as the restart starts it (no arguments, the
    // choice in its environment) reads its generator on COM2 and asks COM1
    // nothing.
    void ProgramStartsOnTheHandedPort()
    {
        QProcess panel;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PULSEPANEL_PORTS"), PortsText());
        env.insert(QString::fromLatin1(platform::HandOverVariable()), QStringLiteral("2"));
        panel.setProcessEnvironment(env);
        panel.start(QStringLiteral(PULSEPANEL_PATH), {});
        QVERIFY(panel.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(fSecond->TranscriptTexts().size() > 10, 20000);
        QVERIFY(fFirst->TranscriptTexts().isEmpty());
        panel.terminate();
        if (!panel.waitForFinished(5000)) {
            panel.kill();
            panel.waitForFinished(5000);
        }
    }
};

QTEST_MAIN(ChoosePortTest)
#include "ChoosePortTest.moc"
