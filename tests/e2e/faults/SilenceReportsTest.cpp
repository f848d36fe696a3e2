// What the window tells of a generator that stopped answering, against
// pulsegen-sim in the real window: the caption dates the silence from the
// generator's last reply, however long the operator left the prompt open, and
// a restore that met the silence names the lines of the file that went out
// and says that the reading back got no answer.

#include "WindowRig.h"

#include "storage/SettingsFileCommands.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

const QString kLost = QStringLiteral("Communications lost. Restart?");

// Seconds from `from` to the time of day `to`, taken the short way round
// midnight.
int SecondsBetween(const QTime& from, const QTime& to)
{
    int seconds = from.secsTo(to);
    if (seconds > 12 * 3600)
        seconds -= 24 * 3600;
    if (seconds < -12 * 3600)
        seconds += 24 * 3600;
    return seconds;
}

} // namespace

class SilenceReportsTest : public QObject {
    Q_OBJECT

private slots:
    // The poll's query is answered, then the generator falls silent. The
    // first time-out shows the silence in the caption without a question;
    // the polls go on until the silence has lasted long enough to ask, and
    // the operator leaves "Communications lost" open for 20 s before Ignore.
    // The caption's "since" is the answered poll's time, within a second,
    // not the time of the Ignore.
    void CaptionDatesTheSilenceFromTheLastReply()
    {
        WindowRig rig(QStringLiteral("M424"));
        QVERIFY(rig.Start());
        rig.RunLaunchReading();
        rig.Link().Poll.Stop();

        const QTime before = QTime::currentTime();
        QVERIFY(rig.Form.UpdateStatus());
        rig.Link().Poll.Stop();
        const QTime after = QTime::currentTime();
        QVERIFY(rig.Dialogs.Texts().isEmpty());
        QCOMPARE(rig.Sim.Control(QStringLiteral("silent on")), QStringLiteral("ok"));
        QTime ignored;
        rig.Dialogs.OnQuestion([&ignored](const platform::ScriptedDialogs::Shown& shown) {
            if (shown.Text != kLost)
                return;
            QThread::sleep(20);
            ignored = QTime::currentTime();
        });

        QVERIFY(rig.Form.UpdateStatus());
        rig.Link().Poll.Stop();
        QVERIFY(rig.Dialogs.Texts().isEmpty());
        QVERIFY2(rig.Form.windowTitle().contains(QStringLiteral("has not answered since")),
                 qPrintable(rig.Form.windowTitle()));
        for (int polls = 1; rig.Dialogs.Texts().isEmpty() && polls < 6; ++polls) {
            QVERIFY(rig.Form.UpdateStatus());
            rig.Link().Poll.Stop();
        }

        QCOMPARE(rig.Dialogs.Texts(), QStringList{kLost});
        const QRegularExpressionMatch since =
            QRegularExpression(QStringLiteral("has not answered since (\\d\\d:\\d\\d:\\d\\d)$"))
                .match(rig.Form.windowTitle());
        QVERIFY2(since.hasMatch(), qPrintable(rig.Form.windowTitle()));
        const QTime shown = QTime::fromString(since.captured(1), QStringLiteral("HH:mm:ss"));
        QVERIFY(shown.isValid());
        // Shown to the second: the reply lies between before and after.
        QVERIFY2(SecondsBetween(before, shown) >= -1 && SecondsBetween(shown, after) >= -1,
                 qPrintable(since.captured(1) + QStringLiteral(" for a reply between ") +
                            before.toString(QStringLiteral("HH:mm:ss.zzz")) + QStringLiteral(" and ") +
                            after.toString(QStringLiteral("HH:mm:ss.zzz"))));
        QVERIFY(SecondsBetween(shown, ignored) >= 20);
    }

    // A file with a comment line at its head and one in its middle; the
    // generator answers its first five command lines, then none. The second
    // time-out in a row ends the replay, before the silence is long enough
    // to ask about; the reading back gets no answer to its first query. The
    // one box is the report: it names the seven lines sent by their numbers
    // in the file and says that the reading back got no answer.
    void RestoreReportNamesTheLinesSentAndTheUnansweredReadingBack()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        WindowRig rig(QStringLiteral("M424"));
        QVERIFY(rig.Start());
        rig.RunLaunchReading();
        rig.Link().Poll.Stop();
        QVERIFY(rig.Link().LastReading.Complete());
        const QString path = folder.filePath(QStringLiteral("settings.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("// saved by hand\r\n");
        for (int n = 1; n <= 20; ++n) {
            if (n == 4)
                file.write("// the rest of channel A\r\n");
            file.write(":PULS1:WCO " + QByteArray::number(n) + "\r\n");
        }
        file.close();

        QCOMPARE(rig.Sim.Control(QStringLiteral("silent-after 5")), QStringLiteral("ok"));
        rig.Mark();
        const RestoreOutcome outcome = rig.Link().FileCommands.RestoreFile(path);

        QCOMPARE(outcome.Result, RestoreOutcome::Kind::NoAnswer);
        QCOMPARE(outcome.ReadBackResult, RestoreOutcome::ReadBack::NoAnswer);
        QCOMPARE(outcome.SentLines, (QList<int>{2, 3, 4, 6, 7, 8, 9}));
        QStringList wco;
        for (const QString& line : rig.SinceMark())
            if (line.startsWith(QStringLiteral(":PULS1:WCO ")))
                wco << line;
        QCOMPARE(wco.size(), 7);
        const QStringList texts = rig.Dialogs.Texts();
        QVERIFY2(!texts.isEmpty(), "no report");
        QVERIFY2(!texts.contains(kLost), qPrintable(texts.join(QStringLiteral(" | "))));
        QCOMPARE(texts.last(),
                 QStringLiteral("Restore stopped: the generator did not answer. 7 of 20 lines were sent (lines 2 to 4 "
                                "and 6 to 9), then the generator did not answer when it was read back: the window does "
                                "not show what it holds now."));
    }
};

QTEST_MAIN(SilenceReportsTest)
#include "SilenceReportsTest.moc"
