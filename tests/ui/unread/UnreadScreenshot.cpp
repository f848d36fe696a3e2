// Saves pictures of settings not read, for a person to look at:
//   unread_screenshot OUTPUT_DIR [--cut N]
// An M424 pulsegen-sim with channels B and D away from their start values is
// read. Without --cut every third setting of the window is then taken as not
// read; with --cut the simulator answers garbage from its Nth line on, and
// what the reading left unread is shown. Writes unread-mainwindow.png
// (channel B's page in front), unread-channel-d.png and unread-timing.png.

#include "WindowRig.h"

#include "settings/KnownSettings.h"
#include "settings/SettingControls.h"
#include "ui/TimingDiagram.h"

#include <QCheckBox>

#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QTest>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const QDir out(arguments.size() > 1 ? arguments.at(1) : QDir::currentPath());
    const int cutAt = arguments.indexOf(QStringLiteral("--cut"));
    const int cut = cutAt > 0 && cutAt + 1 < arguments.size() ? arguments.at(cutAt + 1).toInt() : 0;

    WindowRig rig(QStringLiteral("M424"));
    if (!rig.Start())
        return 1;
    rig.Form.show();
    if (!QTest::qWaitForWindowExposed(&rig.Form))
        return 1;
    const QStringList lines = {":PULS2:STAT 1",
                               ":PULS2:DEL 0.00000125000",
                               ":PULS2:WIDT 0.00000040000",
                               ":PULS2:SYNC CHA",
                               ":PULS2:MUX 3",
                               ":PULS2:CMOD BURS",
                               ":PULS4:STAT 1",
                               ":PULS4:DEL 0.00000200000",
                               ":PULS4:POL INV",
                               ":PULS0:PER 0.000010000",
                               ":PULS1:STAT 1"};
    rig.Mark();
    for (const QString& line : lines)
        rig.Form.QueuedCommandToPort(line);
    rig.Send(int(lines.size()));
    if (cut > 0)
        rig.Sim.Control(QStringLiteral("garbage-after %1 ?1").arg(cut));
    rig.RunLaunchReading();

    KnownSettings& known = rig.Link().Known;
    if (cut == 0) {
        // Every third setting with a control, in the window's order.
        const ModelFamily family = rig.Link().Info.Family;
        int k = 0;
        known.ForgetAll();
        for (int part = 0; part <= rig.Link().Info.ChannelCount; ++part)
            for (const ReadItem item : AskedSettings(family, part)) {
                known.Learn(item, part);
                if (!SettingControlName(item, part).isEmpty() && k++ % 3 == 2)
                    known.Forget(item, part);
            }
    }
    // The picture is of the window right after the reading: no poll, and no
    // reading again of what is unread, meanwhile.
    rig.Link().StopStatusTimer();
    rig.Link().StopTaskTimer();
    rig.Form.ShowKnown();
    emit rig.Link().SettingsChanged();

    rig.Form.ChPageControl->setCurrentIndex(1);
    QTest::qWait(300);
    bool saved = rig.Form.grab().save(out.filePath(QStringLiteral("unread-mainwindow.png")));
    rig.Form.ChPageControl->setCurrentIndex(3);
    QTest::qWait(200);
    saved = rig.Form.grab().save(out.filePath(QStringLiteral("unread-channel-d.png"))) && saved;

    TTimingDiagram* diagram = TTimingDiagram::ShowFor(rig.Form);
    diagram->resize(1000, 700);
    diagram->OutputsBox->setChecked(true);
    QTest::qWait(300);
    diagram->RefreshNow();
    QTest::qWait(200);
    saved = diagram->grab().save(out.filePath(QStringLiteral("unread-timing.png"))) && saved;
    std::printf("%d settings not read\n", known.UnknownCount(rig.Link().Info.Family, rig.Link().Info.ChannelCount));
    return saved ? 0 : 1;
}
