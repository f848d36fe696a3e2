// Storage › Compare with File… in the real window against pulsegen-sim: the
// rows that differ after a setting changed on the generator, Restore File
// bringing the generator back, a reading that did not complete, and a file
// that cannot be read.

#include "CrLfFile.h"
#include "WindowRig.h"

#include "ui/CompareWindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

QAction* MenuAction(TMainForm& form, const char* name)
{
    return form.findChild<QAction*>(QString::fromLatin1(name));
}

TCompareWindow* Window(TMainForm& form)
{
    return form.findChild<TCompareWindow*>(QStringLiteral("CompareWindow"));
}

// The value of `header`'s line in a settings file.
QString FileValue(const QString& path, const QString& header)
{
    for (const QString& line : CrLfFileLines(path)) {
        if (line.startsWith(header + QLatin1Char(' ')))
            return line.mid(header.size() + 1);
    }
    return QString();
}

QStringList Rows(const TCompareWindow& window)
{
    QStringList rows;
    const QTableWidget* table = window.DifferencesTable;
    for (int row = 0; row < table->rowCount(); ++row)
        rows.append(table->item(row, 0)->data(Qt::UserRole).toString() + QLatin1Char(' ') +
                    table->item(row, 1)->text() + QLatin1Char(' ') + table->item(row, 2)->text());
    return rows;
}

// Chooses Compare with File from inside the launch reading, once the
// generator has answered `queries` of its queries: a reading lets window
// events run while it waits for each reply, and a menu click lands there.
class MidReadingChoice : public QObject {
public:
    MidReadingChoice(WindowRig& rig, int queries) : fRig(rig), fQueries(queries)
    {
        connect(&fTimer, &QTimer::timeout, this, &MidReadingChoice::Look);
        fTimer.start(1);
    }

    bool Chosen = false;

private:
    void Look()
    {
        if (Chosen || !fRig.Link().Flags.CommandsDisabled || fRig.SinceMark().size() < fQueries)
            return;
        Chosen = true;
        fTimer.stop();
        MenuAction(fRig.Form, "CompareWithFile1")->trigger();
    }

    WindowRig& fRig;
    int fQueries;
    QTimer fTimer;
};

} // namespace

class CompareTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The recent list goes to a settings file of the test's own.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("pulsepanel"),
                          QStringLiteral("pulsepanel"))
                    .fileName()
                    .contains(QStringLiteral("qttest")));
    }

    // Our entries come last in the Storage menu, after the designed ones.
    void EntriesFollowRestoreSettingsFromFile()
    {
        WindowRig rig(QStringLiteral("M424"));
        auto* storage = rig.Form.findChild<QMenu*>(QStringLiteral("Storage1"));
        QVERIFY(storage != nullptr);
        QStringList names;
        for (const QAction* action : storage->actions())
            names.append(action->menu() != nullptr ? action->menu()->objectName() : action->objectName());
        QCOMPARE(names.mid(names.size() - 3),
                 (QStringList{QStringLiteral("RestoreSettingsFromFile1"), QStringLiteral("CompareWithFile1"),
                              QStringLiteral("RecentSettingsFiles1")}));
        QCOMPARE(MenuAction(rig.Form, "CompareWithFile1")->text(), QStringLiteral("&Compare with File\u2026"));
    }

    void ChangedSettingIsTheOneRowAndRestoreFileBringsTheGeneratorBack()
    {
        QTemporaryDir folder;
        const QString path = QDir(folder.path()).filePath(QStringLiteral("setup.txt"));
        WindowRig rig(QStringLiteral("M424"));
        QVERIFY(rig.Start());
        rig.Dialogs.AnswerFile(path);
        MenuAction(rig.Form, "SaveToFile1")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path), 30000);
        const QMap<QString, QString> saved = DumpSettings(rig.Sim);
        const QString savedDelay = FileValue(path, QStringLiteral(":PULS2:DEL"));
        QVERIFY(!savedDelay.isEmpty());

        // One setting changed on the generator.
        rig.Mark();
        rig.Form.QueuedCommandToPort(QStringLiteral(":PULS2:DEL 0.00002"));
        QCOMPARE(rig.Send(1), QStringList{QStringLiteral(":PULS2:DEL 0.00002")});
        QVERIFY(DumpSettings(rig.Sim) != saved);

        rig.Mark();
        rig.Dialogs.AnswerFile(path);
        MenuAction(rig.Form, "CompareWithFile1")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(Window(rig.Form) != nullptr && Window(rig.Form)->isVisible(), 30000);
        TCompareWindow& window = *Window(rig.Form);
        QCOMPARE(window.windowTitle(), QStringLiteral("Compare with File \u2014 setup.txt"));
        QCOMPARE(window.SummaryLbl->text(), QStringLiteral("1 setting differs."));
        // Both values in the window's form, with their unit.
        QCOMPARE(Rows(window), QStringList{QStringLiteral(":PULS2:DEL 20 \u00B5s ") +
                                           SettingsCompare::DisplayValue(QStringLiteral(":PULS2:DEL"), savedDelay)});
        QCOMPARE(window.DifferencesTable->item(0, 0)->text(), QStringLiteral("Channel B delay (:PULS2:DEL)"));
        QVERIFY(window.DifferencesTable->isVisible());
        // A whole reading of its own, and nothing sent.
        QVERIFY(rig.SinceMark().contains(QStringLiteral(":PULS4:MUX?")));
        QCOMPARE(SetLines(rig.SinceMark()), QStringList());

        // Restore File: every line of the file goes out, the generator holds
        // what it held at the save, and the window says they agree.
        rig.Mark();
        const qsizetype asked = rig.Dialogs.Questions().size();
        window.RestoreBtn->click();
        QTRY_VERIFY_WITH_TIMEOUT(rig.Dialogs.Texts().contains(QStringLiteral("Settings loaded.")), 30000);
        // No file dialog: the window's file.
        QCOMPARE(rig.Dialogs.Texts().mid(asked), QStringList{QStringLiteral("Settings loaded.")});
        QCOMPARE(SetLines(rig.SinceMark()).size(), CrLfFileLines(path).size() - 5);
        QCOMPARE(DumpSettings(rig.Sim), saved);
        QTRY_COMPARE(window.SummaryLbl->text(), QStringLiteral("The generator and the file agree on every setting."));
        QCOMPARE(window.DifferencesTable->rowCount(), 0);
        QVERIFY(!window.DifferencesTable->isVisible());

        // A second comparison from the menu says the same.
        window.close();
        rig.Dialogs.AnswerFile(path);
        MenuAction(rig.Form, "CompareWithFile1")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(window.isVisible(), 30000);
        QCOMPARE(window.SummaryLbl->text(), QStringLiteral("The generator and the file agree on every setting."));
        QCOMPARE(window.DifferencesTable->rowCount(), 0);

        window.CloseBtn->click();
        QVERIFY(!window.isVisible());
    }

    // Escape closes the window wherever its focus is, as its Close button
    // does: the window is no dialog, so nothing gives it Escape for free.
    void EscapeClosesTheWindow()
    {
        WindowRig rig(QStringLiteral("M424"));
        QVERIFY(rig.Start());
        rig.Form.show();
        CompareOutcome outcome;
        outcome.Result = CompareOutcome::Kind::Compared;
        outcome.Path = QStringLiteral("setup.txt");
        outcome.Differences = {{SettingDifference::Kind::Differs, QStringLiteral(":PULS2:DEL"),
                                QStringLiteral("Channel B delay"), QStringLiteral("2E-5"), QStringLiteral("0")}};
        TCompareWindow* window = TCompareWindow::ShowFor(rig.Form, outcome);
        QVERIFY(QTest::qWaitForWindowActive(window));
        for (QWidget* focus :
             {static_cast<QWidget*>(window->DifferencesTable), static_cast<QWidget*>(window->RestoreBtn)}) {
            focus->setFocus(Qt::TabFocusReason);
            QTRY_COMPARE(QApplication::focusWidget(), focus);
            QTest::keyClick(focus, Qt::Key_Escape);
            QTRY_VERIFY2(!window->isVisible(), qPrintable(focus->objectName()));
            QCOMPARE(TCompareWindow::ShowFor(rig.Form, outcome), window);
            QVERIFY(QTest::qWaitForWindowActive(window));
        }
        window->CloseBtn->click();
        QVERIFY(!window->isVisible());
    }

    // Chosen while the launch reading runs, the comparison waits for it to
    // end and then reads the generator itself: never against the half-built
    // snapshot of the reading it interrupted.
    void ChosenDuringAReadingComparesAWholeReadingAfterIt()
    {
        QTemporaryDir folder;
        const QString path = QDir(folder.path()).filePath(QStringLiteral("setup.txt"));
        WindowRig rig(QStringLiteral("M428"));
        QVERIFY(rig.Start());
        rig.Dialogs.AnswerFile(path);
        MenuAction(rig.Form, "SaveToFile1")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path), 30000);

        rig.Mark();
        rig.Dialogs.AnswerFile(path);
        MidReadingChoice choice(rig, 40);
        QString captionWhileWaiting;
        QTimer look;
        connect(&look, &QTimer::timeout, &look, [&] {
            if (choice.Chosen && captionWhileWaiting.isEmpty())
                captionWhileWaiting = rig.Form.windowTitle();
        });
        look.start(1);
        rig.RunLaunchReading();
        QVERIFY(choice.Chosen);
        QVERIFY2(captionWhileWaiting.endsWith(QStringLiteral(" - Compare with File waits for the panel to be free")),
                 qPrintable(captionWhileWaiting));
        QTRY_VERIFY_WITH_TIMEOUT(Window(rig.Form) != nullptr && Window(rig.Form)->isVisible(), 30000);
        QCOMPARE(Window(rig.Form)->SummaryLbl->text(),
                 QStringLiteral("The generator and the file agree on every setting."));
        // Two whole readings, one after the other: the launch reading and the comparison's own.
        QCOMPARE(rig.SinceMark().count(QStringLiteral(":PULS8:MUX?")), 2);
        QCOMPARE(SetLines(rig.SinceMark()), QStringList());
    }

    // Replies that are no values make the reading incomplete: the window says
    // why and shows no table, whatever the file holds.
    void IncompleteReadingShowsItsReasonAndNoTable()
    {
        QTemporaryDir folder;
        const QString path = QDir(folder.path()).filePath(QStringLiteral("other.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("// by hand\r\n:PULS0:PER 0.5\r\n:PULS1:DEL 0.25\r\n");
        file.close();

        WindowRig rig(QStringLiteral("M424"));
        QVERIFY(rig.Start());
        QCOMPARE(rig.Sim.Control(QStringLiteral("garbage-after 20 ?1")), QStringLiteral("ok"));
        rig.Dialogs.AnswerFile(path);
        MenuAction(rig.Form, "CompareWithFile1")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(Window(rig.Form) != nullptr && Window(rig.Form)->isVisible(), 30000);
        const TCompareWindow& window = *Window(rig.Form);
        QVERIFY(!rig.Link().LastReading.Complete());
        QVERIFY2(
            window.SummaryLbl->text().startsWith(QStringLiteral("The generator was not compared with the file.\n")),
            qPrintable(window.SummaryLbl->text()));
        QVERIFY(window.SummaryLbl->text().endsWith(rig.Link().LastReading.Report()));
        QCOMPARE(window.DifferencesTable->rowCount(), 0);
        QVERIFY(!window.DifferencesTable->isVisible());
    }

    // A file that cannot be read is said so in a box before any reading.
    void MissingFileIsAnErrorBoxAndNoReading()
    {
        QTemporaryDir folder;
        const QString path = QDir(folder.path()).filePath(QStringLiteral("missing.txt"));
        WindowRig rig(QStringLiteral("M424"));
        QVERIFY(rig.Start());
        rig.Mark();
        rig.Dialogs.AnswerFile(path);
        MenuAction(rig.Form, "CompareWithFile1")->trigger();
        QTRY_COMPARE(rig.Dialogs.Questions().size(), 2);
        const platform::ScriptedDialogs::Shown& box = rig.Dialogs.Questions().last();
        QCOMPARE(box.Kind, platform::DialogKind::Error);
        QVERIFY2(box.Text.contains(QStringLiteral("does not exist")), qPrintable(box.Text));
        QVERIFY(box.Text.contains(QDir::toNativeSeparators(path)));
        QCOMPARE(rig.SinceMark(), QStringList());
        QVERIFY(Window(rig.Form) == nullptr);
    }
};

QTEST_MAIN(CompareTest)
#include "CompareTest.moc"
