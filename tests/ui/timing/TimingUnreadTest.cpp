// The timing diagram on the real main window against pulsegen-sim, under
// Xvfb, when settings were not read: the channel drawn from them is marked,
// not drawn, in the window and in its pictures, and is drawn from its values
// again once they are known.

#include "WindowRig.h"

#include "settings/KnownSettings.h"
#include "settings/SettingControls.h"
#include "settings/Timeline.h"
#include "ui/TPlusSpinEdit.h"
#include "ui/TimingDiagram.h"
#include "ui/TimingDiagramView.h"

#include <QCheckBox>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

KnownSettings AllRead(ModelFamily family, int channelCount)
{
    KnownSettings known;
    for (int part = 0; part <= channelCount; ++part)
        for (const ReadItem item : AskedSettings(family, part))
            known.Learn(item, part);
    return known;
}

const TimelineRow* FindRow(const TTimingDiagram& diagram, TimelineSignal kind, int channel)
{
    for (const TimelineRow* row : diagram.View->ShownRows())
        if (row->Kind == kind && row->Channel == channel)
            return row;
    return nullptr;
}

// The unknown rows by name, top to bottom.
QStringList UnknownRows(const TTimingDiagram& diagram)
{
    QStringList names;
    for (const TimelineRow* row : diagram.View->ShownRows())
        if (row->Unknown)
            names.append(row->Name);
    return names;
}

} // namespace

class TimingUnreadTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // The diagram's choices of an earlier test (outputs shown) do not carry over.
    void init()
    {
        QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("pulsepanel"),
                  QStringLiteral("pulsepanel"))
            .remove(QStringLiteral("TimingDiagram"));
    }

    void AChannelNotReadIsMarkedNotDrawn()
    {
        WindowRig rig(QStringLiteral("M424"));
        QVERIFY(rig.Start());
        rig.Mark();
        const QStringList lines = {":PULS0:PER 0.000010000", ":PULS2:STAT 1",   ":PULS2:DEL 0.00000300000",
                                   ":PULS3:STAT 1",          ":PULS3:SYNC CHB", ":PULS1:MUX 3"};
        for (const QString& line : lines)
            rig.Form.QueuedCommandToPort(line);
        rig.Send(int(lines.size()));
        rig.RunLaunchReading();
        rig.Link().Known = AllRead(rig.Link().Info.Family, 4);
        TTimingDiagram* diagram = TTimingDiagram::ShowFor(rig.Form);
        QVERIFY(diagram != nullptr);
        diagram->OutputsBox->setChecked(true);
        diagram->RefreshNow();
        QCOMPARE(UnknownRows(*diagram), QStringList());
        const TimelineRow* b = FindRow(*diagram, TimelineSignal::Channel, 2);
        QVERIFY(b != nullptr && !b->Active.empty());
        QVERIFY(std::fabs(b->Active.front().Start - 0.000003) < 1e-12);

        // GIVEN channel B's delay not read, WHEN the settings change, THEN B,
        // C synced to B and the outputs carrying them are marked, with no pulse.
        QSignalSpy refreshed(diagram, &TTimingDiagram::Refreshed);
        rig.Link().Known.Forget(ReadItem::ChDelay, 2);
        emit rig.Link().SettingsChanged();
        QVERIFY(refreshed.wait(2000));
        QCOMPARE(UnknownRows(*diagram), (QStringList{"Ch B", "Ch C", "Out A", "Out B", "Out C"}));
        b = FindRow(*diagram, TimelineSignal::Channel, 2);
        QVERIFY(b->Active.empty() && b->Edges.empty());
        QVERIFY(!FindRow(*diagram, TimelineSignal::Channel, 1)->Unknown);

        // The picture says so in words, and names no delay of B's.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString svg = dir.filePath(QStringLiteral("diagram.svg"));
        QVERIFY(diagram->SavePicture(svg));
        QFile file(svg);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY(text.contains(QStringLiteral("not read: no pulses drawn")));
        QVERIFY(text.contains(QStringLiteral("settings not read")));
        QVERIFY(!text.contains(QStringLiteral("delay 3 ")));

        // WHEN the delay is known again, THEN B is drawn from it.
        rig.Link().Known.Learn(ReadItem::ChDelay, 2);
        emit rig.Link().SettingsChanged();
        QVERIFY(refreshed.wait(2000));
        QCOMPARE(UnknownRows(*diagram), QStringList());
        b = FindRow(*diagram, TimelineSignal::Channel, 2);
        QVERIFY(b != nullptr && !b->Active.empty());
        QVERIFY(std::fabs(b->Active.front().Start - 0.000003) < 1e-12);
    }

    // The operator sets an unread delay: the diagram draws it once the
    // generator has taken it, also when it redrew in between.
    void ASettingTheGeneratorTookIsDrawn()
    {
        WindowRig rig(QStringLiteral("M424"));
        QVERIFY(rig.Start());
        rig.RunLaunchReading();
        rig.Link().Known = AllRead(rig.Link().Info.Family, 4);
        rig.Link().Known.Forget(ReadItem::ChDelay, 2);
        rig.Form.ShowKnown();
        TTimingDiagram* diagram = TTimingDiagram::ShowFor(rig.Form);
        diagram->RefreshNow();
        QCOMPARE(UnknownRows(*diagram), QStringList{"Ch B"});

        rig.Mark();
        rig.Form.ChDelayAdj[2]->setValue(0.000004);
        // Drawn before the line went out (the change's own redraw, done
        // now): still not read.
        diagram->RefreshNow();
        QCOMPARE(UnknownRows(*diagram), QStringList{"Ch B"});
        QCOMPARE(rig.Send(1), QStringList{QStringLiteral(":PULS2:DEL 0.00000400000")});
        QTRY_COMPARE_WITH_TIMEOUT(UnknownRows(*diagram), QStringList(), 3000);
        const TimelineRow* b = FindRow(*diagram, TimelineSignal::Channel, 2);
        QVERIFY(b != nullptr && !b->Active.empty());
        QVERIFY(std::fabs(b->Active.front().Start - 0.000004) < 1e-12);
    }

    // Demonstration mode has no generator: its values are drawn.
    void NothingKnownInDemonstrationModeIsStillDrawn()
    {
        WindowRig rig(QStringLiteral("M424"));
        QVERIFY(rig.Start());
        rig.RunLaunchReading();
        rig.Link().Known.ForgetAll();
        TTimingDiagram* diagram = TTimingDiagram::ShowFor(rig.Form);
        diagram->RefreshNow();
        QCOMPARE(UnknownRows(*diagram), (QStringList{"T0", "Ch A", "Ch B", "Ch C", "Ch D"}));
        rig.Link().Flags.DemoMode = true;
        diagram->RefreshNow();
        QCOMPARE(UnknownRows(*diagram), QStringList());
        rig.Link().Flags.DemoMode = false;
    }
};

QTEST_MAIN(TimingUnreadTest)
#include "TimingUnreadTest.moc"
