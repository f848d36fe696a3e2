// The command terminal, the run/stop button and the status poll in the real
// window, created against pulsegen-sim: typed lines round-trip with their
// coloured echo, the button and the poll follow the generator's run state,
// the shot counter shows the low 32 bits, and a vanished port offers a restart.

#include "WindowRig.h"

#include "operation/StatusPoll.h"
#include "ui/CommandTerminal.h"

#include <QComboBox>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

namespace {

struct EchoLine {
    QString Text;
    QColor Colour;
};

QList<EchoLine> EchoLines(const QTextEdit& list)
{
    QList<EchoLine> lines;
    for (QTextBlock block = list.document()->begin(); block.isValid(); block = block.next()) {
        if (block.text().isEmpty())
            continue;
        lines.append({block.text(), block.begin().fragment().charFormat().foreground().color()});
    }
    return lines;
}

} // namespace

class PumpAndPollTest : public QObject {
    Q_OBJECT

private slots:
    void TypedQueryRoundTripsWithBlackAndGreenLines()
    {
        WindowRig rig(QStringLiteral("M424"));
        QVERIFY(rig.Start());
        rig.Form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rig.Form));
        rig.Mark();

        rig.Form.SendEdit->setFocus();
        QTest::keyClicks(rig.Form.SendEdit, QStringLiteral("*IDN?"));
        QTest::keyClick(rig.Form.SendEdit, Qt::Key_Return);

        QCOMPARE(rig.Send(1), QStringList{QStringLiteral("*IDN?")});
        const QList<EchoLine> lines = EchoLines(*rig.Form.ResponseList);
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.at(0).Text.endsWith(QStringLiteral(") *IDN?")));
        QCOMPARE(lines.at(0).Colour, CommandTerminal::CommandColour());
        QVERIFY(lines.at(1).Text.endsWith(QStringLiteral(") LK,M424,1234,1.2.3-4.5.6")));
        QCOMPARE(lines.at(1).Colour, CommandTerminal::ReplyColour());
        QCOMPARE(rig.Form.SendEdit->currentText(), QStringLiteral("*IDN?")); // kept for sending again
    }

    void RunStopButtonSendsAndFollowsTheGenerator()
    {
        WindowRig rig(QStringLiteral("M424"));
        QVERIFY(rig.Start());
        rig.Mark();

        QTest::mouseClick(rig.Form.RunStopbtn, Qt::LeftButton);
        QCOMPARE(rig.Form.RunStopbtn->text(), QStringLiteral("Stop"));
        QVERIFY(!rig.Form.PulseAnimate->isHidden());
        QCOMPARE(rig.Send(1), QStringList{QStringLiteral(":PULS0:STAT ON")});

        rig.Mark();
        QTest::mouseClick(rig.Form.RunStopbtn, Qt::LeftButton);
        QCOMPARE(rig.Form.RunStopbtn->text(), QStringLiteral("Run"));
        QVERIFY(rig.Form.PulseAnimate->isHidden());
        QCOMPARE(rig.Send(1), QStringList{QStringLiteral(":PULS0:STAT OFF")});

        // Started on the generator itself: the next poll shows it.
        QCOMPARE(rig.Sim.Control(QStringLiteral("run")), QStringLiteral("ok"));
        QVERIFY(rig.Form.UpdateStatus());
        QCOMPARE(rig.Form.RunStopbtn->text(), QStringLiteral("Stop"));
        QVERIFY(!rig.Form.PulseAnimate->isHidden());
        QCOMPARE(rig.Form.PulseMovie->state(), QMovie::Running);
    }

    void ShotCounterShowsTheLow32BitsOnItsPage()
    {
        WindowRig rig(QStringLiteral("M424"));
        QVERIFY(rig.Start());
        rig.UseFamily();
        rig.Link().Settings.ShotCounterEnabled = 1;
        rig.Form.SystemPageControl->setCurrentIndex(1);
        QCOMPARE(rig.Sim.Control(QStringLiteral("count 4294967297")), QStringLiteral("ok"));

        QVERIFY(rig.Form.UpdateStatus());
        QCOMPARE(rig.Form.ShotCountlbl->text(), QStringLiteral("Count:          1"));
    }

    // The status timer starts again when a poll has ended, so on the wire
    // consecutive polls are a second plus the poll's own exchange apart:
    // never closer (a timer that runs on during the poll, or fires early),
    // and not much later either (a timer that waits for something else).
    void StatusPollsFollowASecondAfterThePreviousEnded_data()
    {
        QTest::addColumn<int>("replyDelayMs");
        QTest::newRow("prompt replies") << 0;
        QTest::newRow("replies 300 ms late") << 300;
    }

    void StatusPollsFollowASecondAfterThePreviousEnded()
    {
        QFETCH(int, replyDelayMs);
        WindowRig rig(QStringLiteral("M424"));
        QVERIFY(rig.Start());
        QCOMPARE(rig.Sim.Control(QStringLiteral("delay ") + QString::number(replyDelayMs)), QStringLiteral("ok"));
        const qsizetype before = rig.Sim.Transcript().size();
        rig.Link().Poll.Start();
        QTest::qWait(6 * (StatusPoll::kIntervalMs + replyDelayMs) + 500);
        rig.Link().Poll.Stop();

        QList<double> polls;
        for (const TranscriptLine& line : rig.Sim.Transcript().mid(before)) {
            QCOMPARE(line.Line, QStringLiteral(":PULS0:STAT?"));
            polls.append(line.Ms);
        }
        QVERIFY2(polls.size() >= 5, qPrintable(QString::number(polls.size())));
        // The slack above covers a loaded machine: the timer's wake-up, the
        // pause before each line and the simulator's own scheduling.
        const double shortest = StatusPoll::kIntervalMs + replyDelayMs - 10;
        const double longest = StatusPoll::kIntervalMs + replyDelayMs + 400;
        QStringList spacings;
        for (qsizetype i = 1; i < polls.size(); ++i)
            spacings.append(QString::number(polls.at(i) - polls.at(i - 1), 'f', 1));
        qInfo("spacings in ms: %s", qPrintable(spacings.join(QLatin1Char(' '))));
        for (qsizetype i = 1; i < polls.size(); ++i) {
            const double spacing = polls.at(i) - polls.at(i - 1);
            QVERIFY2(spacing >= shortest && spacing <= longest,
                     qPrintable(QStringLiteral("poll %1 came %2 ms after the one before").arg(i).arg(spacing)));
        }
    }

    void VanishedGeneratorBringsTheRestartQuestion()
    {
        WindowRig rig(QStringLiteral("M424"));
        QVERIFY(rig.Start());
        rig.Sim.Kill();
        rig.Dialogs.AnswerButton(platform::DialogButton::Yes);

        QVERIFY(!rig.Form.UpdateStatus());

        QCOMPARE(rig.Dialogs.Texts(), QStringList{QStringLiteral("Port no longer available, restart?")});
        QCOMPARE(rig.App.NewCopies, 1);
    }
};

QTEST_MAIN(PumpAndPollTest)
#include "PumpAndPollTest.moc"
