// The main menu's commands in the real window, created against pulsegen-sim:
// memory bins and refresh through the task pump, the communication log
// switched on at start, the capture of the window, and the About box.

#include "CrLfFile.h"
#include "InFolder.h"
#include "WindowRig.h"

#include "link/CommLogFile.h"
#include "platform/gui/GuiDialogs.h"
#include "ui/JpegImage.h"
#include "ui/TMessageForm.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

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

// Chooses a menu item from inside a running reading, once the generator has
// answered `queries` of its queries. A reading lets window events run while
// it waits for each reply; that is where an operator's menu click lands.
class MidReadingChoice : public QObject {
public:
    MidReadingChoice(WindowRig& rig, const char* item, int queries) : fRig(rig), fItem(item), fQueries(queries)
    {
        connect(&fTimer, &QTimer::timeout, this, &MidReadingChoice::Look);
        fTimer.start(1);
    }

    bool Chosen = false;
    qsizetype QueriesThen = 0;

private:
    void Look()
    {
        if (Chosen || !fRig.Link().Flags.CommandsDisabled)
            return;
        const qsizetype queries = fRig.SinceMark().size();
        if (queries < fQueries)
            return;
        Chosen = true;
        QueriesThen = queries;
        fTimer.stop();
        MenuAction(fRig.Form, fItem)->trigger();
    }

    WindowRig& fRig;
    const char* fItem;
    int fQueries;
    QTimer fTimer;
};

// The window created against the simulator with the program's real message
// boxes and file dialogs, for what only the real ones show.
bool StartWithRealDialogs(WindowRig& rig, platform::Dialogs& dialogs)
{
    TStartupServices services;
    services.Dialogs = &dialogs;
    services.Keyboard = &rig.Keyboard;
    services.App = &rig.App;
    services.Ports = &rig.Ports;
    services.Arguments = QStringList{QStringLiteral("pulsepanel")};
    services.PauseMs = 2;
    if (!rig.Form.FormCreate(services) || rig.Form.Link == nullptr || rig.Form.Link->Flags.DemoMode)
        return false;
    rig.Form.Link->LaunchTimer.stop();
    return true;
}

// Answers the real modal windows as an operator would: a file dialog gets
// `FileName` typed into its name field and Enter; a message box is noted
// (text and place) and closed with its OK button.
class ModalOperator : public QObject {
public:
    ModalOperator()
    {
        connect(&fTimer, &QTimer::timeout, this, &ModalOperator::Look);
        fTimer.start(20);
    }

    struct Box {
        QString Text;
        QRect Frame;
        QRect Screen;
    };

    QString FileName;
    QList<Box> Boxes;
    int FileDialogs = 0;
    int RefusedNames = 0;

    QStringList Texts() const
    {
        QStringList texts;
        for (const Box& box : Boxes)
            texts.append(box.Text);
        return texts;
    }

private:
    void Look()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || fHandled.contains(modal))
            return;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            fHandled.append(box);
            Boxes.append({box->text(), box->frameGeometry(), box->screen()->availableGeometry()});
            // A file dialog that refuses the name says so in a box of its own;
            // the operator then gives up on the dialog.
            QPointer<QFileDialog> refusing = qobject_cast<QFileDialog*>(box->parentWidget());
            QAbstractButton* ok = box->button(QMessageBox::Ok);
            if (ok != nullptr)
                ok->click();
            else
                box->reject();
            if (refusing != nullptr)
                QTimer::singleShot(0, refusing, [refusing] { refusing->reject(); });
            return;
        }
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (name == nullptr || !name->isVisible())
                return;
            fHandled.append(dialog);
            ++FileDialogs;
            // Typed from a call of its own: a box the dialog opens in answer
            // runs its own event loop, and this look must have returned so
            // that the next one can see that box.
            QPointer<QFileDialog> open = dialog;
            QPointer<QLineEdit> field = name;
            QTimer::singleShot(0, this, [this, open, field] {
                if (field == nullptr)
                    return;
                field->setText(FileName);
                QTest::keyClick(field, Qt::Key_Return);
                // A dialog that does not take the name stays open (or says
                // why in a box of its own): the operator gives up on it.
                if (open != nullptr && open->isVisible()) {
                    ++RefusedNames;
                    open->reject();
                }
            });
        }
    }

    QTimer fTimer;
    QList<QPointer<QWidget>> fHandled;
};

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
        QTRY_VERIFY(QFile::exists(path));
        QCOMPARE(JpegImage::Load(path).size(), rig.Form.frameGeometry().size());
        QVERIFY(rig.Dialogs.Questions().isEmpty()); // nothing shown on success
    }

    // Chosen from the open Tools menu, the capture shows the window where the
    // menu stood, not the menu: it waits until the menu has gone and the
    // window has painted what the menu covered.
    void CaptureFromTheToolsMenuShowsTheWindowWithoutTheMenu()
    {
        QTemporaryDir folder;
        InFolder in(folder.path());
        WindowRig rig(QStringLiteral("M424"));
        QVERIFY(rig.Start());
        rig.Form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rig.Form));
        rig.Form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&rig.Form));

        auto* tools = rig.Form.findChild<QMenu*>(QStringLiteral("ools1"));
        QVERIFY(tools != nullptr);
        QMenuBar* bar = rig.Form.menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(tools->menuAction()).center());
        QTRY_VERIFY(tools->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(tools));
        QTest::qWait(100); // the menu is on the screen
        const QRect menu = tools->geometry();
        QTest::mouseClick(tools, Qt::LeftButton, {},
                          tools->actionGeometry(MenuAction(rig.Form, "CaptureScreenShot1")).center());

        const QString path = QDir(folder.path()).filePath(QStringLiteral("LKMxxxScreenShot.jpg"));
        QTRY_VERIFY(QFile::exists(path));
        QString error;
        const QImage picture = JpegImage::Load(path, &error);
        QVERIFY2(!picture.isNull(), qPrintable(error));
        QCOMPARE(picture.size(), rig.Form.frameGeometry().size());

        // Where the menu stood over the client area, the picture shows what
        // the window draws there.
        const QImage drawn = rig.Form.grab().toImage();
        const QRect area = menu.intersected(rig.Form.geometry());
        QVERIFY(area.width() > 20 && area.height() > 20);
        int different = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QRgb a = drawn.pixel(x - rig.Form.geometry().x(), y - rig.Form.geometry().y());
                const QRgb b = picture.pixel(x - rig.Form.frameGeometry().x(), y - rig.Form.frameGeometry().y());
                if (qMax(qAbs(qRed(a) - qRed(b)), qMax(qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b)))) > 100)
                    ++different;
            }
        const int pixels = area.width() * area.height();
        QVERIFY2(
            different * 100 < pixels,
            qPrintable(
                QStringLiteral("%1 of %2 pixels under the menu differ from the window").arg(different).arg(pixels)));
    }

    void AboutBoxStandsInTheMiddleOfTheScreen()
    {
        WindowRig rig(QStringLiteral("M424"));
        platform::GuiDialogs dialogs;
        QVERIFY(StartWithRealDialogs(rig, dialogs));
        rig.Form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rig.Form));
        // Well away from the middle, so a box centred on the window is not
        // centred on the screen.
        rig.Form.move(0, 0);
        const QRect screen = rig.Form.screen()->availableGeometry();
        QTRY_VERIFY((rig.Form.frameGeometry().center() - screen.center()).manhattanLength() > 100);

        ModalOperator operatorAtTheScreen;
        MenuAction(rig.Form, "About1")->trigger();
        QCOMPARE(operatorAtTheScreen.Boxes.size(), 1);
        const ModalOperator::Box& box = operatorAtTheScreen.Boxes.first();
        QVERIFY(box.Text.startsWith(QStringLiteral("Company: Larkspire\r\nModel Number: M424")));
        QCOMPARE(box.Screen, screen);
        const QPoint offset = box.Frame.center() - screen.center();
        QVERIFY2(qAbs(offset.x()) <= 1 && qAbs(offset.y()) <= 1,
                 qPrintable(QStringLiteral("box at %1,%2 %3x%4 on a screen of %5x%6")
                                .arg(box.Frame.x())
                                .arg(box.Frame.y())
                                .arg(box.Frame.width())
                                .arg(box.Frame.height())
                                .arg(screen.width())
                                .arg(screen.height())));
    }

    // Typed without its ".txt" in the real open dialog, the name finds the
    // ".txt" file and every line of it goes out.
    void TypedNameWithoutTxtRestoresTheTxtFile()
    {
        QTemporaryDir folder;
        InFolder in(folder.path());
        QFile file(QDir(folder.path()).filePath(QStringLiteral("bench.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("// bench settings\r\n:PULS0:PER 0.002\r\n:PULS1:WIDT 0.0000015\r\n");
        file.close();

        WindowRig rig(QStringLiteral("M424"));
        platform::GuiDialogs dialogs;
        QVERIFY(StartWithRealDialogs(rig, dialogs));
        rig.Form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rig.Form));
        rig.Mark();

        ModalOperator operatorAtTheScreen;
        operatorAtTheScreen.FileName = QStringLiteral("bench");
        MenuAction(rig.Form, "RestoreSettingsFromFile1")->trigger();
        QCOMPARE(operatorAtTheScreen.FileDialogs, 1);
        QCOMPARE(operatorAtTheScreen.RefusedNames, 0);
        QCOMPARE(operatorAtTheScreen.Texts(), QStringList{QStringLiteral("Settings loaded.")});
        QCOMPARE(SetLines(rig.SinceMark()),
                 (QStringList{QStringLiteral(":PULS0:PER 0.002"), QStringLiteral(":PULS1:WIDT 0.0000015")}));
    }

    // Chosen while the launch reading fills the window, the save waits for it
    // to end, then reads the generator itself and writes that whole reading:
    // never the half-built snapshot.
    void SaveChosenDuringAReadingWritesAWholeReadingAfterIt()
    {
        QTemporaryDir folder;
        WindowRig rig(QStringLiteral("M428"));
        QVERIFY(rig.Start());
        const QString path = QDir(folder.path()).filePath(QStringLiteral("during.txt"));
        rig.Dialogs.AnswerFile(path);
        rig.Mark();

        MidReadingChoice choice(rig, "SaveToFile1", 40);
        rig.RunLaunchReading();
        QVERIFY(choice.Chosen);
        const qsizetype readingQueries = rig.SinceMark().size();
        QVERIFY(choice.QueriesThen < readingQueries);
        QVERIFY(!QFile::exists(path));

        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path), 30000);
        const QStringList lines = CrLfFileLines(path);
        QCOMPARE(lines.size(), 132); // an eight-channel unit's whole reading
        QVERIFY(lines.last().startsWith(QStringLiteral(":PULS8:")));
        QCOMPARE(lines.mid(1), rig.Link().SettingsSnapshot.mid(1));
        // Two readings, one after the other: the launch reading and the save's own.
        QCOMPARE(rig.SinceMark().count(QStringLiteral(":PULS8:MUX?")), 2);
        QCOMPARE(rig.Dialogs.Questions().size(), 1); // the save dialog only
    }

    // Chosen twice while the launch reading runs (Ctrl+S pressed again while
    // nothing seems to happen), the save waits once, says so in the caption,
    // and runs once: one reading of its own, one dialog, one file.
    void SaveChosenTwiceDuringAReadingSavesOnce()
    {
        QTemporaryDir folder;
        WindowRig rig(QStringLiteral("M428"));
        QVERIFY(rig.Start());
        const QString path = QDir(folder.path()).filePath(QStringLiteral("twice.txt"));
        rig.Dialogs.AnswerFile(path);
        rig.Dialogs.AnswerFile(QDir(folder.path()).filePath(QStringLiteral("second.txt")));
        rig.Mark();

        MidReadingChoice first(rig, "SaveToFile1", 40);
        MidReadingChoice second(rig, "SaveToFile1", 80);
        QString captionWhileWaiting;
        QTimer look;
        connect(&look, &QTimer::timeout, &look, [&] {
            if (second.Chosen && captionWhileWaiting.isEmpty())
                captionWhileWaiting = rig.Form.windowTitle();
        });
        look.start(1);
        rig.RunLaunchReading();
        QVERIFY(first.Chosen);
        QVERIFY(second.Chosen);
        QCOMPARE(rig.Link().WaitingFileCommands().size(), 1);

        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.Link().FileCommands.Running(), 10000);
        QTest::qWait(500);
        QVERIFY(
            captionWhileWaiting.endsWith(QStringLiteral(" - Save Settings To File waits for the panel to be free")));
        QVERIFY(!rig.Form.windowTitle().contains(QStringLiteral("waits")));
        QCOMPARE(CrLfFileLines(path).size(), 132);
        QVERIFY(!QFile::exists(QDir(folder.path()).filePath(QStringLiteral("second.txt"))));
        QCOMPARE(rig.SinceMark().count(QStringLiteral(":PULS8:MUX?")), 2);
        QCOMPARE(rig.Dialogs.Questions().size(), 1);
    }

    // Chosen while a reading runs, the restore waits for it to end and then
    // sends every command line of the file; only then does it say so.
    void RestoreChosenDuringAReadingSendsEveryLineAfterIt()
    {
        QTemporaryDir folder;
        const QString path = QDir(folder.path()).filePath(QStringLiteral("bench.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("// bench settings\r\n:PULS0:PER 0.002\r\n:PULS1:WIDT 0.0000015\r\n:PULS2:DEL 0.000003\r\n");
        file.close();
        const QStringList expected = {QStringLiteral(":PULS0:PER 0.002"), QStringLiteral(":PULS1:WIDT 0.0000015"),
                                      QStringLiteral(":PULS2:DEL 0.000003")};

        WindowRig rig(QStringLiteral("M424"));
        QVERIFY(rig.Start());
        rig.Dialogs.AnswerFile(path);
        QStringList sentWhenLoaded;
        rig.Dialogs.OnQuestion([&](const platform::ScriptedDialogs::Shown& shown) {
            if (shown.Text == QStringLiteral("Settings loaded."))
                sentWhenLoaded = SetLines(rig.SinceMark());
        });
        rig.Mark();

        MidReadingChoice choice(rig, "RestoreSettingsFromFile1", 20);
        rig.RunLaunchReading();
        QVERIFY(choice.Chosen);
        QTRY_VERIFY_WITH_TIMEOUT(rig.Dialogs.Texts().contains(QStringLiteral("Settings loaded.")), 30000);
        QCOMPARE(sentWhenLoaded, expected);
        QCOMPARE(SetLines(rig.SinceMark()), expected);
        QCOMPARE(rig.Dialogs.Texts().count(QStringLiteral("Settings loaded.")), 1);
    }

    // The command terminal sends what was typed, not the earlier line that
    // begins with it.
    void TerminalSendsTheLineAsTypedNotAnEarlierOne()
    {
        WindowRig rig(QStringLiteral("M424"));
        QVERIFY(rig.Start());
        rig.Form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rig.Form));
        rig.Form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&rig.Form));
        QComboBox* edit = rig.Form.SendEdit;
        edit->setFocus();
        QTRY_VERIFY(edit->lineEdit()->hasFocus());
        rig.Mark();
        for (const QString& line : {QStringLiteral(":PULS1:WIDT 0.0000015"), QStringLiteral(":PULS1:WIDT 0.00000")}) {
            edit->lineEdit()->selectAll();
            QTest::keyClicks(edit, line);
            QTest::keyClick(edit, Qt::Key_Return);
        }
        QCOMPARE(SetLines(rig.Send(2)),
                 (QStringList{QStringLiteral(":PULS1:WIDT 0.0000015"), QStringLiteral(":PULS1:WIDT 0.00000")}));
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
