// The main menu's commands in the real window, created against pulsegen-sim:
// memory bins and refresh through the task pump, the communication log
// switched on at start, the capture of the window, and the About box.

#include "InFolder.h"
#include "WindowRig.h"

#include "link/CommLogFile.h"
#include "ui/TMessageForm.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Counts how often a widget is shown.
class ShowCounter : public QObject {
public:
    int Shows = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            ++Shows;
        return QObject::eventFilter(watched, event);
    }
};

QAction* MenuAction(TMainForm& form, const char* name)
{
    return form.findChild<QAction*>(QString::fromLatin1(name));
}

} // namespace

class MenuCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void RecallOfDefaultsSendsItsLineThenReadsWithTheMessageWindow()
    {
        WindowRig rig(QStringLiteral("M424"));
        QVERIFY(rig.Start());
        ShowCounter shows;
        rig.Form.MessageForm->installEventFilter(&shows);
        rig.Mark();

        MenuAction(rig.Form, "Default01")->trigger();
        QVERIFY(rig.Link().Flags.RecallPending);
        rig.Form.ProcessTasks();

        const QStringList sent = rig.SinceMark();
        QVERIFY(!sent.isEmpty());
        QCOMPARE(sent.first(), QStringLiteral("*RCL 0"));
        QVERIFY(!rig.Link().Flags.RecallPending);
        QCOMPARE(shows.Shows, 1);
        QVERIFY(!rig.Form.MessageForm->isVisible());
        QVERIFY(rig.Form.windowTitle().startsWith(QStringLiteral("Larkspire Model M424  SW Version: ")));
    }

    void TwoRestoreChoicesBeforeThePumpRunsRecallOnlyTheLast()
    {
        WindowRig rig(QStringLiteral("M424"));
        QVERIFY(rig.Start());
        rig.Mark();
        MenuAction(rig.Form, "Restore3")->trigger();
        MenuAction(rig.Form, "Restore7")->trigger();
        rig.Form.ProcessTasks();
        QCOMPARE(rig.SinceMark().filter(QStringLiteral("*RCL")), QStringList{QStringLiteral("*RCL 7")});
    }

    void SaveToBinIsQueuedAndDroppedDuringAReading()
    {
        WindowRig rig(QStringLiteral("M424"));
        QVERIFY(rig.Start());
        rig.Mark();
        MenuAction(rig.Form, "Save12")->trigger();
        QCOMPARE(rig.Send(1), QStringList{QStringLiteral("*SAV 12")});

        rig.Mark();
        rig.Link().Flags.CommandsDisabled = true;
        MenuAction(rig.Form, "Save5")->trigger();
        rig.Link().Flags.CommandsDisabled = false;
        QVERIFY(rig.Send().isEmpty());
    }

    void RefreshSendsNoCommandOfItsOwn()
    {
        WindowRig rig(QStringLiteral("M424"));
        QVERIFY(rig.Start());
        rig.Mark();
        MenuAction(rig.Form, "Up1")->trigger();
        rig.Form.ProcessTasks();
        for (const QString& line : rig.SinceMark())
            QVERIFY2(line.endsWith(QLatin1Char('?')), qPrintable(line));
    }

    void LogSwitchAtStartWritesTheFileBeforeTheWindowShows()
    {
        QTemporaryDir folder;
        InFolder in(folder.path());
        WindowRig rig(QStringLiteral("M424"));
        TStartupServices services;
        services.Dialogs = &rig.Dialogs;
        services.Keyboard = &rig.Keyboard;
        services.App = &rig.App;
        services.Ports = &rig.Ports;
        services.Arguments = QStringList{QStringLiteral("pulsepanel"), QStringLiteral("/LOG")};
        services.PauseMs = 2;
        QVERIFY(rig.Form.FormCreate(services));
        rig.Form.Link->LaunchTimer.stop();
        QVERIFY(!rig.Form.isVisible());

        QVERIFY(rig.Link().Flags.LoggingEnabled);
        QVERIFY(rig.Form.EnableLoggingMenu->isChecked());
        const QString name = rig.Link().LogFile.FileName();
        QVERIFY(name.startsWith(QStringLiteral("MxxxLogFile_")));
        QVERIFY(QFile::exists(QDir(folder.path()).filePath(name)));

        rig.Link().Comm.QueryValue(":PULS0:STAT");
        QFile file(QDir(folder.path()).filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"));
        QVERIFY(lines.first().startsWith(QStringLiteral("Mxxx Communication Log File ")));
        QVERIFY(lines.size() >= 3);
        QVERIFY(lines.at(lines.size() - 3).startsWith(QStringLiteral("Sent    (")));
        QVERIFY(lines.at(lines.size() - 3).endsWith(QStringLiteral("): :PULS0:STAT?")));
        QVERIFY(lines.at(lines.size() - 2).startsWith(QStringLiteral("Received(")));
        QVERIFY(lines.at(lines.size() - 2).endsWith(QStringLiteral("): 0")));

        // Off from the menu: the check mark goes, and nothing more is written.
        MenuAction(rig.Form, "EnableLoggingMenu")->trigger();
        QVERIFY(!rig.Link().Flags.LoggingEnabled);
        QVERIFY(!rig.Form.EnableLoggingMenu->isChecked());
    }

    void CaptureWritesTheWindowAsAPicture()
    {
        QTemporaryDir folder;
        InFolder in(folder.path());
        WindowRig rig(QStringLiteral("M424"));
        QVERIFY(rig.Start());
        rig.Form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rig.Form));

        MenuAction(rig.Form, "CaptureScreenShot1")->trigger();

        const QString path = QDir(folder.path()).filePath(QStringLiteral("LKMxxxScreenShot.jpg"));
        QVERIFY(QFile::exists(path));
        QCOMPARE(QImage(path).size(), rig.Form.frameGeometry().size());
        QVERIFY(rig.Dialogs.Questions().isEmpty()); // nothing shown on success
    }

    void AboutShowsTheIdentityAndTheVersion()
    {
        WindowRig rig(QStringLiteral("M424"),
                      {QStringLiteral("--serial"), QStringLiteral("1234"), QStringLiteral("--firmware"),
                       QStringLiteral("1.2.3"), QStringLiteral("--fpga"), QStringLiteral("4.5.6")});
        QVERIFY(rig.Start());
        MenuAction(rig.Form, "About1")->trigger();
        QCOMPARE(rig.Dialogs.Questions().size(), 1);
        const QStringList lines = rig.Dialogs.Questions().first().Text.split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 6);
        QCOMPARE(lines.at(0), QStringLiteral("Company: Larkspire"));
        QCOMPARE(lines.at(1), QStringLiteral("Model Number: M424"));
        QCOMPARE(lines.at(2), QStringLiteral("Serial Number: 1234"));
        QCOMPARE(lines.at(3), QStringLiteral("Firmware Version: 1.2.3"));
        QCOMPARE(lines.at(4), QStringLiteral("FPGA Version: 4.5.6"));
        QVERIFY(lines.at(5).startsWith(QStringLiteral("Software Version: ")));
    }
};

QTEST_MAIN(MenuCommandsTest)
#include "MenuCommandsTest.moc"
