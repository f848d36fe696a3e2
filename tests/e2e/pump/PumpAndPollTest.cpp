// The command terminal, the run/stop button and the status poll in the real
// window, created against pulsegen-sim: typed lines round-trip with their
// coloured echo, the button and the poll follow the generator's run state,
// the shot counter shows the low 32 bits, and a vanished port offers a restart.

#include "WindowRig.h"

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
