// The message window's progress strip against pulsegen-sim: a reading counts
// its queries, a restore counts its lines and stops at Cancel after the line
// on its way, reads the generator back and says how many lines went out. The
// wire carries nothing that a reading or a restore without the strip would
// not carry.

#include "WindowRig.h"

#include "storage/SettingsFileCommands.h"
#include "ui/TMessageForm.h"
#include "ui/TPlusSpinEdit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// The strip each time it was brought up to date, as the operator saw it.
struct Seen {
    int Value = 0;
    int Maximum = 0;
    QString Text;
    bool Shown = false;
};

class ProgressWatch : public QObject {
public:
    explicit ProgressWatch(TMessageForm& form)
    {
        connect(&form, &TMessageForm::ProgressShown, this, [this, &form] {
            Changes.append({form.ProgressBar->value(), form.ProgressBar->maximum(), form.ProgressLabel->text(),
                            form.isVisible() && form.ProgressBar->isVisible()});
        });
    }
    QList<Seen> Changes;
};

QStringList FileLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

QStringList CommandLines(const QStringList& lines)
{
    QStringList commands;
    for (const QString& line : lines)
        if (!line.contains(QStringLiteral("//")))
            commands.append(line);
    return commands;
}

bool AllQueries(const QStringList& lines)
{
    return std::all_of(lines.cbegin(), lines.cend(), [](const QString& line) { return line.endsWith(u'?'); });
}

} // namespace

class ProgressTest : public QObject {
    Q_OBJECT

private slots:
    // A refresh of an M424 shows the message window with its bar counting
    // the queries one by one up to the number of queries the simulator
    // received; it asks exactly what the launch reading asked.
    void ReadingCountsItsQueries()
    {
        WindowRig rig(QStringLiteral("M424"));
        QVERIFY(rig.Start());
        TMessageForm& message = *rig.Form.MessageForm;
        ProgressWatch watch(message);
        rig.Mark();
        rig.RunLaunchReading();
        const QStringList launchQueries = rig.SinceMark();
        QVERIFY(AllQueries(launchQueries));
        QVERIFY(!message.isVisible());
        watch.Changes.clear();

        rig.Mark();
        rig.Form.Up1Click();
        rig.Send();
        const QStringList queries = rig.SinceMark();
        QCOMPARE(queries, launchQueries);
        const int total = int(queries.size());
        QVERIFY(total > 60);

        QCOMPARE(watch.Changes.size(), total);
        for (int i = 0; i < total; ++i) {
            const Seen& seen = watch.Changes.at(i);
            QCOMPARE(seen.Value, i + 1);
            QCOMPARE(seen.Maximum, total);
            QCOMPARE(seen.Text, QString::number(i + 1) + QStringLiteral(" of ") + QString::number(total) +
                                    QStringLiteral(" queries"));
            QVERIFY(seen.Shown);
        }
        QCOMPARE(message.MessageLabel->text(), QStringLiteral("Loading. Please wait..."));
        QVERIFY(!message.isVisible());
        // Hidden, the window is back to its message alone.
        QVERIFY(message.ProgressBar->isHidden());
        QCOMPARE(message.size(), QSize(TMessageForm::ClientWidth, TMessageForm::ClientHeight));
    }

    void CancelStopsTheRestore_data()
    {
        QTest::addColumn<int>("cancelAt");  // the command line in flight; 0: the file's last
        QTest::addColumn<QString>("press"); // what the operator does
        QTest::newRow("Cancel at the first line") << 1 << "Cancel";
        QTest::newRow("Cancel at the fifth line") << 5 << "Cancel";
        QTest::newRow("Cancel at the last line") << 0 << "Cancel";
        QTest::newRow("Escape in the progress window") << 5 << "Escape here";
        QTest::newRow("Escape in the main window") << 5 << "Escape below";
    }

    // Cancel pressed while line k is on its way: line k is the last line of
    // the file the generator gets, the read-back follows at once, the panel
    // shows the generator's state (not the file's), and the report counts the
    // lines. Pressed on the last line the restore is whole and says so.
    // Escape does the same, pressed in the progress window or with the
    // keyboard focus in a control of the main window (the progress window is
    // shown without taking the focus).
    void CancelStopsTheRestore()
    {
        QFETCH(int, cancelAt);
        QFETCH(QString, press);
        QTemporaryDir folder;
        const QString path = QDir(folder.path()).filePath(QStringLiteral("m428.txt"));
        WindowRig rig(QStringLiteral("M428"));
        QVERIFY(rig.Start());
        rig.RunLaunchReading();
        rig.Dialogs.AnswerFile(path);
        rig.Form.SaveToFile1Click();
        const QStringList fileLines = FileLines(path);
        const QStringList commands = CommandLines(fileLines);
        QCOMPARE(commands.size(), 127);
        const int k = cancelAt > 0 ? cancelAt : int(commands.size());

        // After the save the generator moves on: channel H's width is one the
        // file does not hold. Only the file's last lines would set it back.
        const QString changed = QStringLiteral(":PULS8:WIDT 0.00000200000");
        QVERIFY(!commands.contains(QStringLiteral(":PULS8:WIDT 2E-6")));
        rig.Form.QueuedCommandToPort(changed);
        rig.Send(1);
        rig.Mark();
        rig.Form.Up1Click();
        rig.Send();
        const QStringList readingQueries = rig.SinceMark();
        QVERIFY(AllQueries(readingQueries));
        const QStringList stateBefore = rig.Link().SettingsSnapshot;
        QVERIFY(stateBefore.contains(QStringLiteral(":PULS8:WIDT 2E-6")));
        // No status poll between the lines: the wire shows the restore alone.
        // Each reply takes a moment, as a real generator's does, so that the
        // press lands while a line's reply is awaited.
        rig.Link().StopStatusTimer();
        QCOMPARE(rig.Sim.Control(QStringLiteral("delay 15")), QStringLiteral("ok"));

        TMessageForm& message = *rig.Form.MessageForm;
        ProgressWatch watch(message);
        if (press == QStringLiteral("Escape below")) {
            rig.Form.show();
            rig.Form.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&rig.Form));
            rig.Form.PeriodAdj->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(rig.Form.PeriodAdj));
        }
        bool armed = true;
        bool pressedInFlight = false;
        bool focusBelow = false;
        connect(&message, &TMessageForm::ProgressShown, &message, [&] {
            if (!armed || message.ProgressBar->value() != k ||
                !message.ProgressLabel->text().startsWith(QStringLiteral("line ")))
                return;
            armed = false;
            // The press lands while the line's reply is awaited.
            QTimer::singleShot(0, &message, [&] {
                pressedInFlight = rig.Link().ComPort.InUse();
                if (press == QStringLiteral("Cancel"))
                    QTest::mouseClick(message.CancelBtn, Qt::LeftButton);
                else if (press == QStringLiteral("Escape here"))
                    QTest::keyClick(&message, Qt::Key_Escape);
                else {
                    focusBelow = QApplication::focusWidget() == rig.Form.PeriodAdj;
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                }
            });
        });
        rig.Dialogs.AnswerFile(path);
        rig.Mark();
        rig.Form.RestoreSettingsFromFile1Click();

        QVERIFY(!armed);
        QVERIFY(pressedInFlight);
        QCOMPARE(focusBelow, press == QStringLiteral("Escape below"));
        QCOMPARE(rig.SinceMark(), commands.mid(0, k) + readingQueries);
        // The command lines follow the file's five comment lines.
        const QString sentLines =
            k == 1 ? QStringLiteral("line 6") : QStringLiteral("lines 6 to ") + QString::number(k + 5);
        const QString report = k < commands.size() ? QStringLiteral("Restore cancelled: ") + QString::number(k) +
                                                         QStringLiteral(" of 127 lines were sent (") + sentLines +
                                                         QStringLiteral("), then the generator was read back.")
                                                   : QStringLiteral("Settings loaded.");
        QCOMPARE(rig.Dialogs.Texts().last(), report);
        // The snapshot is the read-back's: channel H's width as the generator
        // has it now.
        if (k < commands.size())
            QCOMPARE(rig.Link().SettingsSnapshot.mid(1), stateBefore.mid(1));
        else
            QCOMPARE(rig.Link().SettingsSnapshot.mid(1), fileLines.mid(1));

        // "line 1 of 127" up to the line in flight, with the Cancel button;
        // then the read-back's queries without it.
        QVERIFY(watch.Changes.size() >= k);
        for (int i = 0; i < k; ++i) {
            QCOMPARE(watch.Changes.at(i).Value, i + 1);
            QCOMPARE(watch.Changes.at(i).Maximum, 127);
            QVERIFY(watch.Changes.at(i).Text.startsWith(QStringLiteral("line ") + QString::number(i + 1) +
                                                        QStringLiteral(" of 127")));
        }
        QCOMPARE(watch.Changes.size() - k, readingQueries.size());
        QVERIFY(watch.Changes.last().Text.endsWith(QStringLiteral(" queries")));
        QVERIFY(!message.isVisible());
        QVERIFY(!message.CancelRequested());
    }
};

QTEST_MAIN(ProgressTest)
#include "ProgressTest.moc"
