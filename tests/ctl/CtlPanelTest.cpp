// pulsectl and the panel's window on the same generator state: the settings
// file that Storage › Save Settings To File writes and the one `pulsectl
// save` writes, and the generator state that each one's restore leaves.

#include "CtlRig.h"
#include "WindowRig.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Settings away from the defaults that both families accept.
const QStringList kChanges = {
    QStringLiteral(":PULS0:MOD BURS"),      QStringLiteral(":PULS0:BCO 7"),
    QStringLiteral(":PULS0:PER 0.0025"),    QStringLiteral(":SYST:AUT 1"),
    QStringLiteral(":PULS1:STAT 1"),        QStringLiteral(":PULS2:DEL 0.0000125"),
    QStringLiteral(":PULS2:CMOD DCYC"),     QStringLiteral(":PULS2:SYNC CHA"),
    QStringLiteral(":PULS2:POL INV"),       QStringLiteral(":PULS2:OUTP:MOD ADJ"),
    QStringLiteral(":PULS2:OUTP:AMPL 3.5"), QStringLiteral(":PULS3:MUX 5"),
    QStringLiteral(":PULS4:WCO 3"),
};

QAction* MenuAction(TMainForm& form, const char* name)
{
    return form.findChild<QAction*>(QString::fromLatin1(name));
}

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Everything after the first line (the date), line end included.
QByteArray AfterFirstLine(const QByteArray& bytes)
{
    const qsizetype end = bytes.indexOf("\r\n");
    return end < 0 ? QByteArray() : bytes.mid(end + 2);
}

} // namespace

class CtlPanelTest : public QObject {
    Q_OBJECT

private slots:
    void SaveWritesThePanelsFileButForTheDateLine_data()
    {
        QTest::addColumn<QString>("model");
        QTest::newRow("M428") << QStringLiteral("M428");
        QTest::newRow("M414+") << QStringLiteral("M414+");
    }

    void SaveWritesThePanelsFileButForTheDateLine()
    {
        QFETCH(QString, model);
        WindowRig rig(model);
        const QString ports = PortsOf(rig.Sim);
        QCOMPARE(RunCtl(QStringList{QStringLiteral("send")} + kChanges, ports).OutLines(),
                 QStringList(kChanges.size(), QStringLiteral("ok")));
        QTemporaryDir dir;
        const QString ctlFile = dir.filePath(QStringLiteral("pulsectl.txt"));
        const QString panelFile = dir.filePath(QStringLiteral("panel.txt"));

        const CtlResult save = RunCtl({QStringLiteral("save"), ctlFile}, ports);
        QCOMPARE(save.Code, 0);

        QVERIFY(rig.Start());
        rig.Dialogs.AnswerFile(panelFile);
        MenuAction(rig.Form, "SaveToFile1")->trigger();

        const QByteArray ctl = ReadBytes(ctlFile);
        const QByteArray panel = ReadBytes(panelFile);
        QVERIFY(ctl.startsWith("// "));
        QVERIFY(panel.startsWith("// "));
        QVERIFY2(AfterFirstLine(ctl).count("\r\n") > 40, ctl.constData());
        QVERIFY(AfterFirstLine(ctl).contains(":PULS2:SYNC CHA\r\n"));
        QCOMPARE(AfterFirstLine(ctl), AfterFirstLine(panel));
    }

    // A pulse mode in a word of the generator's that neither face has in its
    // list: the window's reading is complete and its caption names the word,
    // the list shows it as an extra entry, and both faces save the word as
    // received.
    void AWordNeitherFaceKnowsIsNamedOnceAndSavedByBoth()
    {
        WindowRig rig(QStringLiteral("M424"));
        QCOMPARE(rig.Sim.Control(QStringLiteral("answer :PULS0:MOD? XYZ")), QStringLiteral("ok"));
        QTemporaryDir dir;
        const QString panelFile = dir.filePath(QStringLiteral("panel.txt"));
        const QString ctlFile = dir.filePath(QStringLiteral("pulsectl.txt"));

        // pulsectl first: the window holds the port once it has started.
        const CtlResult save = RunCtl({QStringLiteral("save"), ctlFile}, PortsOf(rig.Sim));
        QCOMPARE(save.Code, 0);
        QCOMPARE(save.ErrLines().size(), 1);
        QVERIFY2(save.Err.contains(QStringLiteral(":PULS0:MOD XYZ")), qPrintable(save.Err));

        QVERIFY(rig.Start());
        rig.RunLaunchReading();
        QVERIFY(rig.Link().LastReading.Complete());
        QCOMPARE(rig.Dialogs.Texts(), QStringList());
        QVERIFY2(rig.Form.windowTitle().contains(QStringLiteral("a word unknown to this panel: :PULS0:MOD XYZ")),
                 qPrintable(rig.Form.windowTitle()));
        QCOMPARE(rig.Form.SystemModeSel->currentText(), QStringLiteral("XYZ (unknown to this panel)"));
        QCOMPARE(rig.Form.SystemModeSel->count(), 5);

        rig.Link().Poll.Stop();
        rig.Dialogs.AnswerFile(panelFile);
        MenuAction(rig.Form, "SaveToFile1")->trigger();
        const QByteArray panel = ReadBytes(panelFile);
        QVERIFY2(AfterFirstLine(panel).contains("\r\n:PULS0:MOD XYZ\r\n"), panel.constData());
        QCOMPARE(AfterFirstLine(ReadBytes(ctlFile)), AfterFirstLine(panel));
    }

    void RestoreLeavesTheGeneratorAsThePanelsRestoreDoes_data()
    {
        QTest::addColumn<QString>("model");
        QTest::newRow("M428") << QStringLiteral("M428");
        QTest::newRow("M414+") << QStringLiteral("M414+");
    }

    void RestoreLeavesTheGeneratorAsThePanelsRestoreDoes()
    {
        QFETCH(QString, model);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("setup.txt"));

        // The file: a generator's saved settings, plus a hand-edited line with
        // a comment (skipped), an empty line and a line the generator refuses.
        SimPeer source({QStringLiteral("--model"), model});
        QCOMPARE(RunCtl(QStringList{QStringLiteral("send")} + kChanges, PortsOf(source)).Code, 0);
        QCOMPARE(RunCtl({QStringLiteral("save"), file}, PortsOf(source)).Code, 0);
        qsizetype savedLines = 0;
        {
            QFile edit(file);
            QVERIFY(edit.open(QIODevice::ReadWrite | QIODevice::Append));
            edit.seek(0);
            savedLines = edit.readAll().count("\r\n");
            edit.write(":PULS1:WIDT 0.000003 // new width\r\n\r\n:PULS2:BOGUS 1\r\n");
        }

        WindowRig rig(model);
        QVERIFY(rig.Start());
        rig.Mark();
        rig.Dialogs.AnswerFile(file);
        MenuAction(rig.Form, "RestoreSettingsFromFile1")->trigger();
        QVERIFY(rig.Dialogs.Texts().contains(QStringLiteral("Settings loaded.")));
        const QStringList panelWire = rig.SinceMark();

        SimPeer target({QStringLiteral("--model"), model});
        const CtlResult restore = RunCtl({QStringLiteral("restore"), file}, PortsOf(target));
        // The empty line and the bogus one went out, as from the window, and
        // both came back "?1".
        QCOMPARE(restore.Code, 6);
        const QRegularExpression refused(
            QStringLiteral("^pulsectl: the generator on COM1 \\(.*\\) refused 2 of \\d+ lines of \"") +
            QRegularExpression::escape(file) + QStringLiteral("\": line ") + QString::number(savedLines + 2) +
            QStringLiteral(" \"\" \\(reply \"\\?1\"\\), line ") + QString::number(savedLines + 3) +
            QStringLiteral(" \":PULS2:BOGUS 1\" \\(reply \"\\?1\"\\)\n$"));
        QVERIFY2(refused.match(restore.Err).hasMatch(), qPrintable(restore.Err));
        const QStringList ctlWire = target.TranscriptTexts();
        QCOMPARE(ctlWire.mid(0, 2), QStringList({"*IDN?", "*IDN?"}));
        QCOMPARE(ctlWire.mid(2), panelWire);

        const QMap<QString, QString> restored = DumpSettings(target);
        QCOMPARE(restored, DumpSettings(rig.Sim));
        QCOMPARE(restored, DumpSettings(source));
    }
};

QTEST_MAIN(CtlPanelTest)
#include "CtlPanelTest.moc"
