// Compare with File… for the keyboard and the eye, in the real window against
// pulsegen-sim: the values in the window's own form with their units, the
// reading's progress with Cancel in the message window, the old differences
// taken away while the file is restored, and Escape pressed in the Compare
// window cancelling a restore started there (the window stays open).

#include "CrLfFile.h"
#include "WindowRig.h"

#include "storage/SettingsCompare.h"
#include "storage/SettingsFileCommands.h"
#include "ui/CompareWindow.h"
#include "ui/TMessageForm.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

QAction* MenuAction(TMainForm& form, const char* name)
{
    return form.findChild<QAction*>(QString::fromLatin1(name));
}

TCompareWindow* Window(TMainForm& form)
{
    return form.findChild<TCompareWindow*>(QStringLiteral("CompareWindow"));
}

// Runs `act` once, from inside whatever the window is doing (a reading or a
// replay lets events run while it waits for each reply), as soon as `ready`
// holds.
class Meanwhile : public QObject {
public:
    Meanwhile(std::function<bool()> ready, std::function<void()> act) : fReady(std::move(ready)), fAct(std::move(act))
    {
        connect(&fTimer, &QTimer::timeout, this, [this] {
            if (Done || !fReady())
                return;
            Done = true;
            fTimer.stop();
            fAct();
        });
        fTimer.start(1);
    }

    bool Done = false;

private:
    std::function<bool()> fReady;
    std::function<void()> fAct;
    QTimer fTimer;
};

// Clicks Cancel as soon as the message window counts a reading's queries,
// noting whether the count and an enabled Cancel were there.
class CancelAtTheFirstCount {
public:
    explicit CancelAtTheFirstCount(TMessageForm& message)
        : fAct([&message] { return message.isVisible() && message.ProgressBar->isVisible(); },
               [this, &message] {
                   ProgressShown = message.ProgressLabel->text().endsWith(QLatin1String(" queries"));
                   CancelOffered = message.CancelBtn->isVisible() && message.CancelBtn->isEnabled();
                   message.CancelBtn->click();
               }),
          Done(fAct.Done)
    {
    }

    bool ProgressShown = false;
    bool CancelOffered = false;

private:
    Meanwhile fAct;

public:
    const bool& Done;
};

} // namespace

class CompareKeyboardTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // GIVEN a comparison that shows a changed delay WHEN Restore File runs
    // and Escape is pressed in the Compare window THEN the rows of before are
    // gone while it runs, the restore stops part-way, and the window stays.
    void EscapeInCompareCancelsItsRestoreAndTheOldRowsGo()
    {
        QTemporaryDir folder;
        const QString path = QDir(folder.path()).filePath(QStringLiteral("setup.txt"));
        WindowRig rig(QStringLiteral("M428"));
        QVERIFY(rig.Start());
        rig.Form.show();
        rig.Dialogs.AnswerFile(path);
        MenuAction(rig.Form, "SaveToFile1")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path), 30000);
        // The file's command lines: all but the comments.
        const int fileLines = int(CrLfFileLines(path).filter(QRegularExpression(QStringLiteral("^(?!.*//)"))).size());
        QVERIFY(fileLines > 20);

        rig.Mark();
        rig.Form.QueuedCommandToPort(QStringLiteral(":PULS2:DEL 0.00002"));
        QCOMPARE(rig.Send(1), QStringList{QStringLiteral(":PULS2:DEL 0.00002")});
        rig.Dialogs.AnswerFile(path);
        MenuAction(rig.Form, "CompareWithFile1")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(Window(rig.Form) != nullptr && Window(rig.Form)->isVisible(), 30000);
        TCompareWindow& window = *Window(rig.Form);
        // The values in the window's form: the generator's 2E-5 as 20 µs.
        QCOMPARE(window.DifferencesTable->rowCount(), 1);
        QCOMPARE(window.DifferencesTable->item(0, 1)->text(), QStringLiteral("20 \u00B5s"));
        QVERIFY(!window.DifferencesTable->item(0, 2)->text().contains(QLatin1Char('E')));
        QVERIFY(window.DifferencesTable->item(0, 2)->text().endsWith(QLatin1String("s")));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.DifferencesTable->setFocus(Qt::TabFocusReason);

        rig.Mark();
        int rowsWhileRestoring = -1;
        QString summaryWhileRestoring;
        Meanwhile escape([&] { return SetLines(rig.SinceMark()).size() >= 5; },
                         [&] {
                             rowsWhileRestoring = window.DifferencesTable->rowCount();
                             summaryWhileRestoring = window.SummaryLbl->text();
                             QTest::keyClick(window.DifferencesTable, Qt::Key_Escape);
                         });
        const qsizetype told = rig.Dialogs.Texts().size();
        window.RestoreBtn->click();
        QTRY_VERIFY_WITH_TIMEOUT(rig.Dialogs.Texts().size() > told, 30000);

        QVERIFY(escape.Done);
        QCOMPARE(rowsWhileRestoring, 0);
        QCOMPARE(summaryWhileRestoring, TCompareWindow::RestoringText());
        const QString report = rig.Dialogs.Texts().last();
        QVERIFY2(report.startsWith(QLatin1String("Restore cancelled")), qPrintable(report));
        QVERIFY2(SetLines(rig.SinceMark()).size() < fileLines,
                 qPrintable(QString::number(SetLines(rig.SinceMark()).size())));
        // Escape went to the restore, not to the window; the comparison is
        // made again from the reading that ended the restore.
        QVERIFY(window.isVisible());
        QVERIFY(window.SummaryLbl->text() != TCompareWindow::RestoringText());
    }

    // GIVEN a generator that takes a while to answer WHEN Compare with File
    // reads it THEN the message window shows the reading's progress with
    // Cancel, and Cancel gives the comparison up.
    void TheReadingShowsItsProgressAndCancelGivesTheComparisonUp()
    {
        QTemporaryDir folder;
        const QString path = QDir(folder.path()).filePath(QStringLiteral("setup.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(":PULS2:DEL 0.00002000000\r\n");
        file.close();
        WindowRig rig(QStringLiteral("M424"), {QStringLiteral("--reply-delay"), QStringLiteral("10")});
        QVERIFY(rig.Start());
        rig.Form.show();
        TMessageForm& message = *rig.Form.MessageForm;

        CancelAtTheFirstCount cancel(message);
        rig.Dialogs.AnswerFile(path);
        MenuAction(rig.Form, "CompareWithFile1")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(cancel.Done && !message.isVisible(), 30000);
        QVERIFY(cancel.ProgressShown);
        QVERIFY(cancel.CancelOffered);
        QTest::qWait(200);
        QVERIFY(Window(rig.Form) == nullptr || !Window(rig.Form)->isVisible());
    }

    // A save reads the generator first: the message window counts that
    // reading's queries, and its Cancel gives the save up before any file is
    // asked for, saying so.
    void TheSavesReadingShowsItsProgressAndCancelGivesTheSaveUp()
    {
        QTemporaryDir folder;
        const QString path = QDir(folder.path()).filePath(QStringLiteral("saved.txt"));
        WindowRig rig(QStringLiteral("M424"), {QStringLiteral("--reply-delay"), QStringLiteral("10")});
        QVERIFY(rig.Start());
        rig.Form.show();
        TMessageForm& message = *rig.Form.MessageForm;

        CancelAtTheFirstCount cancel(message);
        rig.Dialogs.AnswerFile(path);
        const SaveOutcome outcome = rig.Link().FileCommands.SaveToFile();
        QVERIFY(cancel.Done);
        QVERIFY(!message.isVisible());
        QVERIFY(cancel.ProgressShown);
        QVERIFY(cancel.CancelOffered);
        QCOMPARE(outcome.Result, SaveOutcome::Kind::NoFileChosen);
        QVERIFY(!QFile::exists(path));
        QCOMPARE(rig.Dialogs.Texts().last(), QStringLiteral("Save to file was cancelled"));
    }
};

QTEST_MAIN(CompareKeyboardTest)
#include "CompareKeyboardTest.moc"
