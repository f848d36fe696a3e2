// The system, trigger, gate and clock controls of the real window, created
// against pulsegen-sim: each operator action goes through the control's event,
// its handler and the task pump, and the line the simulator received is
// checked. Also the availability rules and the model's ranges as they land on
// the real controls, and the silence while commands are disabled.

#include "WindowRig.h"

#include "settings/TokenTables.h"
#include "ui/TPlusSpinEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTest>

#include <map>
#include <memory>

namespace {

// What the reading leaves in the lists whose entries follow the family.
void ListsAsTheReadingLeavesThem(TMainForm& form, ModelFamily family)
{
    // Only the M41 family gets its trigger list refilled, and only the M43 family its input clock
    // list; every other family keeps the entries the window was built with.
    if (family == ModelFamily::M41) {
        form.TrigModeSel->clear();
        form.TrigModeSel->addItems(TriggerModeTokens(family).Entries());
        // setCurrentIndex raises currentIndexChanged but not activated, so this first entry is
        // selected without the operator's path that Operate uses.
        form.TrigModeSel->setCurrentIndex(0);
    }
    if (family == ModelFamily::M43) {
        form.ExternalInputClkSel->clear();
        form.ExternalInputClkSel->addItems(InputClockTokens(family).Entries());
        form.ExternalInputClkSel->setCurrentIndex(0);
        // Runs after the input list is refilled and set to its first entry, so the output clock's
        // entries match that entry.
        form.UpdateM430OutputClock();
    }
}

// Brings the page that holds `control` to the front, so a click reaches it.
void ShowPageOf(TMainForm& form, QWidget* control)
{
    // Walks every page and selects the one whose widget contains the control. If no page contains
    // it, the current page stays as it was.
    for (int i = 0; i < form.SystemPageControl->count(); ++i) {
        if (form.SystemPageControl->widget(i)->isAncestorOf(control))
            form.SystemPageControl->setCurrentIndex(i);
    }
}

// The operator's action on the control named `name`: a list entry chosen (the
// toolkit selects it and raises `activated`), a spin edit value entered (from
// some other value, so that it is a change), a check box clicked into the
// state given, a button clicked.
void Operate(TMainForm& form, const QString& name, const QString& input)
{
    // findChild searches all descendants by object name, so a control nested in groups on any page
    // is found.
    auto* control = form.findChild<QWidget*>(name);
    // A failed QVERIFY2 returns only from this helper, so each caller checks
    // QTest::currentTestFailed() before going on.
    QVERIFY2(control != nullptr, qPrintable(name));
    ShowPageOf(form, control);
    if (auto* list = qobject_cast<QComboBox*>(control)) {
        // findText matches the whole entry text exactly and with case, so each row's input must be
        // written as the list shows it.
        const int index = list->findText(input);
        QVERIFY2(index >= 0, qPrintable(name + QStringLiteral(" has no entry ") + input));
        list->setCurrentIndex(index);
        // Qt raises activated only on user interaction, so it is emitted here by hand. It fires
        // even when the entry was already current, so choosing the same entry again runs the
        // handler again.
        emit list->activated(index);
    } else if (auto* spin = qobject_cast<TPlusSpinEdit*>(control)) {
        bool ok = false;
        const double value = input.toDouble(&ok);
        QVERIFY(ok);
        // Starts from the opposite end of the range. For a target equal to the minimum it starts
        // at the maximum, and otherwise at the minimum, so the next setValue is always a change.
        spin->SetValue(value == spin->MinValue() ? spin->MaxValue() : spin->MinValue());
        spin->setValue(value);
        // QCOMPARE on doubles is a fuzzy compare, so this accepts a value the edit kept, but it
        // fails if the edit moved the value to another grid step.
        QCOMPARE(spin->Value(), value);
    } else if (auto* check = qobject_cast<QCheckBox*>(control)) {
        const bool wanted = input == QLatin1String("checked");
        {
            // The opposite state is set with signals blocked, so no handler runs for it. The
            // blocker ends at the closing brace, before the click.
            const QSignalBlocker quiet(check);
            check->setChecked(!wanted);
        }
        // Aims six pixels from the left edge at mid height, where the box is drawn in a
        // left-to-right layout, rather than at the widget's centre.
        QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, check->height() / 2));
        QCOMPARE(check->isChecked(), wanted);
    } else if (auto* button = qobject_cast<QPushButton*>(control)) {
        QTest::mouseClick(button, Qt::LeftButton);
    } else {
        QFAIL(qPrintable(name + QStringLiteral(" is no control this test can work")));
    }
}

// "Name=on|off|shown|hidden|untouched"
struct Expectation {
    // Object name to look up with findChild.
    QString Control;
    // One of on, off, shown, hidden or untouched; any other word is checked by no branch in the
    // test.
    QString State;
};

// For "GateLogicGrp=shown" it gives Control "GateLogicGrp" and State "shown". Without an '=',
// indexOf gives -1, left(-1) and mid(0) both return the whole text, and both fields hold it.
Expectation Parse(const QString& text)
{
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    return {text.left(eq), text.mid(eq + 1)};
}

// The control's own enabled flag, as the rules set it (a control inside a
// disabled page or group is disabled as well, whatever its own flag says).
bool OwnEnabled(QWidget* control)
{
    if (auto* spin = qobject_cast<TPlusSpinEdit*>(control))
        return spin->Enabled();
    // Qt sets WA_ForceDisabled only when setEnabled(false) is called on the widget itself, so a
    // parent's disabling leaves it clear.
    return !control->testAttribute(Qt::WA_ForceDisabled);
}

// What the operator meets: its own flag and every container's.
bool UsableState(QWidget* control)
{
    // isEnabled() is false as soon as any ancestor is disabled, so "on" requires the control and
    // all of its containers to be enabled.
    return OwnEnabled(control) && control->isEnabled();
}

void SetEnabledState(QWidget* control, bool enabled)
{
    // The call is made through the spin edit's own type, so a setEnabled declared on TPlusSpinEdit
    // is the one that runs.
    if (auto* spin = qobject_cast<TPlusSpinEdit*>(control))
        spin->setEnabled(enabled);
    else
        control->setEnabled(enabled);
}

} // namespace

// Drives the main window's system, trigger, gate and clock controls against the simulator. Shared
// per-model windows serve the row-driven tests, and the tests that need a fresh reading or a clean
// window build their own.
class SystemControlsTest : public QObject {
    Q_OBJECT

private:
    // One window per model, shared by the rows of that model: each row sets up
    // what it depends on.
    std::map<QString, std::unique_ptr<WindowRig>> fRigs;

    // The first call for a model starts the link, applies the family, refills the family lists,
    // shows the window and waits until it is exposed. Later calls return the same window in
    // whatever state earlier rows left it.
    WindowRig* Rig(const QString& model)
    {
        // operator[] inserts an empty pointer for a new model, and that empty pointer marks the
        // window as not built yet.
        auto& rig = fRigs[model];
        if (!rig) {
            rig = std::make_unique<WindowRig>(model);
            if (!rig->Start())
                return nullptr;
            rig->UseFamily();
            ListsAsTheReadingLeavesThem(rig->Form, rig->Link().Info.Family);
            rig->Form.show();
            if (!QTest::qWaitForWindowExposed(&rig->Form))
                return nullptr;
        }
        return rig.get();
    }

private slots:
    // Runs before any window is created, so every QLocale built by default afterwards formats with
    // a comma.
    void initTestCase()
    {
        // A decimal comma anywhere in the program would show on the wire.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }

    // Destroys every shared window and its link once all rows have run.
    void cleanupTestCase() { fRigs.clear(); }

    void OperatorActionSendsItsLine_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("line");
        // Each row is tagged "model control input", for example "M424 PeriodAdj 0.000001".
        const auto row = [](const char* model, const char* control, const char* input, const char* line) {
            QTest::addRow("%s %s %s", model, control, input)
                << QString::fromLatin1(model) << QString::fromLatin1(control) << QString::fromLatin1(input)
                << QString::fromLatin1(line);
        };
        row("M424", "SystemModeSel", "Burst", ":PULS0:MOD BURS");
        row("M424", "SystemModeSel", "Duty Cycle", ":PULS0:MOD DCYC");
        // Periods go out with nine decimals: 0.000001 becomes 0.000001000, and 0.0012345 becomes
        // 0.001234500 on the next row.
        row("M424", "PeriodAdj", "0.000001", ":PULS0:PER 0.000001000");
        row("M424", "PeriodAdj", "0.0012345", ":PULS0:PER 0.001234500");
        row("M424", "SysBurstAdj", "250", ":PULS0:BCO 250");
        // 3.5 on the next row gives 4, so halves go to the even neighbour rather than always down.
        row("M424", "SysDutyOnAdj", "2.5", ":PULS0:PCO 2"); // halves to even
        row("M424", "SysDutyOffAdj", "3.5", ":PULS0:OCO 4");
        row("M424", "AutoStartEnbl", "checked", ":SYST:AUT 1");
        row("M424", "AutoStartEnbl", "unchecked", ":SYST:AUT 0");
        row("M424", "ShotCountEnbl", "checked", ":PULS0:COUN:STAT 1");
        row("M424", "ShotCountEnbl", "unchecked", ":PULS0:COUN:STAT 0");
        row("M424", "ClearShotCount", "click", ":PULS0:COUN:CL TCNTS");
        row("M424", "TrigModeSel", "Triggered", ":PULS0:TRIG:MOD TRIG");
        row("M424", "TrigModeSel", "Disabled", ":PULS0:TRIG:MOD DIS");
        row("M424", "TriggerEdgeSel", "Rising", ":PULS0:TRIG:EDG RIS");
        // Levels carry two decimals: 2.5 goes out as 2.50, and 1.25 keeps both of its digits.
        row("M424", "TrigThresholdAdj", "2.5", ":PULS0:TRIG:LEV 2.50");
        row("M424", "GateModeSel", "Output Inhibit", ":PULS0:GATE:MOD OUTP");
        row("M424", "GateLogicSel", "High", ":PULS0:GATE:LOG HIGH");
        row("M424", "GateThresholdAdj", "1.25", ":PULS0:GATE:LEV 1.25");
        row("M424", "ExternalInputClkSel", "25 MHz Ext", ":PULS0:ICL EXT25");
        row("M424", "ExternalInputClkSel", "System Osc", ":PULS0:ICL SYS");
        row("M424", "ExternalOutputClkSel", "To Pulse", ":PULS0:OCL T0");
        row("M424", "ExternalOutputClkSel", "33.33 MHz", ":PULS0:OCL 33");
        // The same button on V12-4 sends the clear command with no argument.
        row("V12-4", "ClearShotCount", "click", ":PULS0:COUN:CL");
        // 1.00005e-6 s is 20001 steps of 50 ps, so the edit keeps it, but nine decimals round the
        // line to 0.000001000.
        row("V12-4", "PeriodAdj", "0.00000100005", ":PULS0:PER 0.000001000"); // on the 50 ps grid
        row("V12-4", "ExternalInputClkSel", "100 MHz Ext", ":PULS0:ICL EXT100");
        row("M324", "TrigModeSel", "Triggered", ":PULS0:TRIG:MOD TRIG");
        row("M324", "ClearShotCount", "click", ":PULS0:COUN:CL TCNTS");
        // M414+ addresses trigger and gate through the EXT subsystem and one list, so Triggered
        // and Gate differ only in the mode token.
        row("M414+", "TrigModeSel", "Triggered", ":PULS0:EXT:MOD TRIG");
        row("M414+", "TrigModeSel", "Gate", ":PULS0:EXT:MOD GAT");
        row("M414+", "TriggerEdgeSel", "Falling", ":PULS0:EXT:EDG FALL");
        row("M414+", "TrigThresholdAdj", "2.5", ":PULS0:EXT:LEV 2.50");
        row("M414+", "GateLogicSel", "High", ":PULS0:EXT:POL HIGH");
        row("M434", "ExternalInputClkSel", "Ext w/PLL", ":PULS0:ICL:MOD XPL");
        row("M434", "ExternalInputClkSel", "Internal", ":PULS0:ICL:MOD INT");
        row("M434", "ExternalInputClkOptionSel", "Last", ":PULS0:ICL:OPT LAST");
        row("M434", "InputClockRateAdj", "40", ":PULS0:ICL:RAT 40");
        row("M434", "InputClockLevelAdj", "1.5", ":PULS0:ICL:LEV 1.50");
        // The M434 output clock maps its entries to its own tokens, which differ from the M424
        // rows above.
        row("M434", "ExternalOutputClkSel", "T0 Pulse", ":PULS0:OCL TO");
        row("M434", "ExternalOutputClkSel", "10 MHz", ":PULS0:OCL AUX3");
        row("V11-2", "TrigModeSel", "Triggered", ":PULS0:TRIG:MOD TRIG");
        row("V11-2", "ExternalOutputClkSel", "100 MHz", ":PULS0:OCL 100");
    }

    void OperatorActionSendsItsLine()
    {
        QFETCH(QString, model);
        QFETCH(QString, control);
        QFETCH(QString, input);
        QFETCH(QString, line);
        // Shares the model's window with earlier rows, so each row's control must reach its line
        // from whatever state those rows left behind.
        WindowRig* rig = Rig(model);
        QVERIFY(rig != nullptr);
        // Marks the point after which sent lines are collected, so lines from window setup and
        // earlier rows are not compared.
        rig->Mark();
        Operate(rig->Form, control, input);
        if (QTest::currentTestFailed())
            return;
        // The operator action must produce exactly the row's one line.
        QCOMPARE(rig->Send(1), QStringList{line});
    }

    // The operator's own keys: a list stepped with the arrow key (to "Burst",
    // which opens the burst count), then that count stepped down from its
    // upper limit.
    void KeysOnTheControlsSendTheirLines()
    {
        WindowRig* rig = Rig(QStringLiteral("M424"));
        QVERIFY(rig != nullptr);
        TMainForm& form = rig->Form;
        // The system page comes to the front and the window must be active, so the keys reach a
        // visible, focusable control.
        form.SystemPageControl->setCurrentIndex(0);
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));

        // Index 1 is chosen first so that one Down key moves to index 2, Burst. This programmatic
        // choice happens before Mark, and Down raises activated like an operator's choice.
        form.SystemModeSel->setCurrentIndex(1);
        form.SystemModeSel->setFocus();
        QTRY_VERIFY(form.SystemModeSel->hasFocus());
        rig->Mark();
        QTest::keyClick(form.SystemModeSel, Qt::Key_Down);
        QCOMPARE(form.SystemModeSel->currentIndex(), 2);
        QCOMPARE(rig->Send(1), QStringList{QStringLiteral(":PULS0:MOD BURS")});
        // The cached pulse mode takes the list index, 2 for Burst, and the burst count group opens
        // with it.
        QCOMPARE(rig->Link().Settings.PulseMode, 2);
        QVERIFY(form.SysBurstAdj->Enabled() && form.BurstCountGrp->isEnabled());

        // 4e9 is meant to sit at or above the count's upper limit, and the check below only needs
        // the stepped value to be lower.
        form.SysBurstAdj->SetValue(4000000000.0);
        form.SysBurstAdj->setFocus();
        QTRY_VERIFY(form.SysBurstAdj->hasFocus());
        rig->Mark();
        QTest::keyClick(form.SysBurstAdj, Qt::Key_Down);
        QVERIFY(form.SysBurstAdj->Value() < 4000000000.0);
        // qRound64 gives an integer, so QString::number prints every digit; a double would print
        // with six significant digits, for example 1e+07.
        const QString count = QString::number(qRound64(form.SysBurstAdj->Value()));
        QCOMPARE(rig->Send(1), QStringList{QStringLiteral(":PULS0:BCO ") + count});
        QCOMPARE(QString::number(rig->Link().Settings.BurstCount), count);
    }

    // Off the grid nothing of the refused value is sent: the spin edit goes
    // back to the accepted period, and its change event sends that again.
    void RefusedPeriodSnapsBackAndSendsTheAcceptedOne()
    {
        WindowRig* rig = Rig(QStringLiteral("M424"));
        QVERIFY(rig != nullptr);
        TMainForm& form = rig->Form;
        // 0.5 first makes 0.000001 a change, so its line goes out.
        form.PeriodAdj->SetValue(0.5);
        rig->Mark();
        form.PeriodAdj->setValue(0.000001);
        QCOMPARE(rig->Send(1), QStringList{QStringLiteral(":PULS0:PER 0.000001000")});

        rig->Mark();
        // Between grid steps the value is refused and the edit returns to 0.000001. The change
        // event then sends that accepted period again rather than nothing.
        form.PeriodAdj->setValue(0.000001005); // 100.5 steps of 10 ns
        QCOMPARE(form.PeriodAdj->Value(), 0.000001);
        QCOMPARE(rig->Link().Settings.Period, 0.000001);
        QCOMPARE(rig->Send(1), QStringList{QStringLiteral(":PULS0:PER 0.000001000")});
    }

    void ModeChoiceAppliesTheAvailabilityRules_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("expected");
        // Each row gives the model, the list, the entry chosen, and the "Name=state" expectations
        // checked after the choice.
        const auto row = [](const char* model, const char* control, const char* entry, const QStringList& expected) {
            QTest::addRow("%s %s %s", model, control, entry)
                << QString::fromLatin1(model) << QString::fromLatin1(control) << QString::fromLatin1(entry) << expected;
        };
        // Turns the literal names into the QStringList column type.
        const auto list = [](std::initializer_list<const char*> items) {
            QStringList out;
            for (const char* item : items)
                out << QString::fromLatin1(item);
            return out;
        };
        row("M424", "SystemModeSel", "Burst",
            list({"BurstCountGrp=on", "SysBurstAdj=on", "DutyCycleGrp=off", "SysDutyOnAdj=off", "SysDutyOffAdj=off"}));
        row("M424", "SystemModeSel", "Continuous",
            list(
                {"BurstCountGrp=off", "SysBurstAdj=off", "DutyCycleGrp=off", "SysDutyOnAdj=off", "SysDutyOffAdj=off"}));
        row("M424", "SystemModeSel", "Duty Cycle",
            list({"BurstCountGrp=off", "SysBurstAdj=off", "DutyCycleGrp=on", "SysDutyOnAdj=on", "SysDutyOffAdj=on"}));
        row("M424", "TrigModeSel", "Triggered",
            list({"ExtThresholdGrp=on", "TrigThresholdAdj=on", "ExtTrigEdgeGrp=on", "TriggerEdgeSel=on"}));
        row("M424", "TrigModeSel", "Disabled",
            list({"ExtThresholdGrp=off", "TrigThresholdAdj=off", "ExtTrigEdgeGrp=off", "TriggerEdgeSel=off"}));
        // ChGateModeSel5 to 8 are marked untouched because the Channel rule on this four-channel
        // M424 leaves those channel lists alone, while 1 to 4 follow it.
        row("M424", "GateModeSel", "Channel",
            list({"GateThresholdGrp=on", "GateThresholdAdj=on", "GateLogicGrp=on", "GateLogicSel=on",
                  "ChGateModeSel1=on", "ChGateModeSel4=on", "ChGateModeSel5=untouched", "ChGateModeSel8=untouched"}));
        row("M424", "GateModeSel", "Pulse Inhibit",
            list({"GateThresholdGrp=on", "GateLogicSel=on", "ChGateModeSel1=off", "ChGateModeSel4=off",
                  "ChGateModeSel5=untouched"}));
        row("M424", "GateModeSel", "Disabled",
            list({"GateThresholdGrp=off", "GateThresholdAdj=off", "GateLogicGrp=off", "GateLogicSel=off",
                  "ChGateModeSel2=off"}));
        // M41: one list for trigger and gate; edge and logic share one spot.
        row("M414+", "TrigModeSel", "Gate",
            list({"ExtTrigEdgeGrp=off", "ExtTrigEdgeGrp=hidden", "GateLogicGrp=on", "GateLogicGrp=shown",
                  "ExtThresholdGrp=on", "TrigThresholdAdj=on", "ChGateModeSel1=on", "ChGateModeSel4=on",
                  "ChGateModeSel5=untouched"}));
        // With Triggered, the edge group takes the shared spot and the gate logic group is hidden.
        row("M414+", "TrigModeSel", "Triggered",
            list({"ExtTrigEdgeGrp=on", "ExtTrigEdgeGrp=shown", "GateLogicGrp=hidden", "ExtThresholdGrp=on",
                  "TrigThresholdAdj=on", "TriggerEdgeSel=on", "ChGateModeSel3=on"}));
        row("M414+", "TrigModeSel", "Disabled",
            list({"ExtTrigEdgeGrp=off", "ExtTrigEdgeGrp=hidden", "GateLogicGrp=off", "GateLogicGrp=hidden",
                  "ExtThresholdGrp=off", "TrigThresholdAdj=off", "ChGateModeSel1=off", "ChGateModeSel4=off",
                  "ChGateModeSel6=untouched"}));
    }

    void ModeChoiceAppliesTheAvailabilityRules()
    {
        QFETCH(QString, model);
        QFETCH(QString, control);
        QFETCH(QString, entry);
        QFETCH(QStringList, expected);
        WindowRig* rig = Rig(model);
        QVERIFY(rig != nullptr);
        TMainForm& form = rig->Form;

        // Controls the rule must leave alone are tried from both states.
        QList<QWidget*> untouched;
        // Collects the controls the rule must not change. A null result from findChild is caught
        // in the loop below.
        for (const QString& text : expected) {
            const Expectation e = Parse(text);
            if (e.State == QLatin1String("untouched"))
                untouched << form.findChild<QWidget*>(e.Control);
        }
        // Runs the choice twice, with the untouched controls first forced on and then off. A rule
        // that set them either way fails one of the passes.
        for (const bool sentinel : {true, false}) {
            for (QWidget* w : untouched) {
                QVERIFY(w != nullptr);
                SetEnabledState(w, sentinel);
            }
            Operate(form, control, entry);
            if (QTest::currentTestFailed())
                return;
            // Only the own flag is compared, so a disabled container cannot make an untouched
            // control look changed.
            for (QWidget* w : untouched)
                QVERIFY2(OwnEnabled(w) == sentinel, qPrintable(w->objectName()));
        }
        for (const QString& text : expected) {
            const Expectation e = Parse(text);
            QWidget* w = form.findChild<QWidget*>(e.Control);
            QVERIFY2(w != nullptr, qPrintable(e.Control));
            // "on" needs the control and all its containers enabled, "off" only the control's own
            // flag cleared, and shown or hidden the widget's own hidden flag. "untouched" was
            // checked above.
            if (e.State == QLatin1String("on"))
                QVERIFY2(UsableState(w), qPrintable(text));
            else if (e.State == QLatin1String("off"))
                QVERIFY2(!OwnEnabled(w), qPrintable(text));
            else if (e.State == QLatin1String("shown") || e.State == QLatin1String("hidden"))
                QVERIFY2(w->isHidden() == (e.State == QLatin1String("hidden")), qPrintable(text));
        }
        // Both passes may have queued lines, and the shared window must hand the next row an empty
        // queue.
        rig->Send(); // whatever was queued goes out, so later rows start with an empty queue
    }

    // A channel's mode record decides its burst and duty controls; the other
    // channels keep theirs.
    void ChannelModeDecidesItsCountControls()
    {
        WindowRig* rig = Rig(QStringLiteral("M424"));
        QVERIFY(rig != nullptr);
        TMainForm& form = rig->Form;
        // Channel 4 is set opposite to what each step gives channel 3, so a rule that touched
        // channel 4 would show at the end.
        form.ChBurstAdj[4]->setEnabled(true);
        form.ChDutyOnGrp[4]->setEnabled(false);

        // Mode 2 opens only the burst count; the duty groups and their edits close.
        rig->Link().ChannelState[3].Mode = 2;
        form.ChModesEnable(3);
        QVERIFY(form.ChBurstCountGrp[3]->isEnabled());
        QVERIFY(form.ChBurstAdj[3]->Enabled());
        QVERIFY(!form.ChDutyOnGrp[3]->isEnabled());
        QVERIFY(!form.ChDutyOffAdj[3]->Enabled());

        // Mode 3 opens both duty groups and their edits and closes the burst group.
        rig->Link().ChannelState[3].Mode = 3;
        form.ChModesEnable(3);
        QVERIFY(!form.ChBurstCountGrp[3]->isEnabled());
        QVERIFY(form.ChDutyOnGrp[3]->isEnabled() && form.ChDutyOnAdj[3]->Enabled());
        QVERIFY(form.ChDutyOffGrp[3]->isEnabled() && form.ChDutyOffAdj[3]->Enabled());

        // Mode 1 closes all three groups together with their edits.
        rig->Link().ChannelState[3].Mode = 1;
        form.ChModesEnable(3);
        for (QWidget* w : {static_cast<QWidget*>(form.ChBurstCountGrp[3]), static_cast<QWidget*>(form.ChDutyOnGrp[3]),
                           static_cast<QWidget*>(form.ChDutyOffGrp[3])})
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        QVERIFY(!form.ChBurstAdj[3]->Enabled() && !form.ChDutyOnAdj[3]->Enabled());

        QVERIFY(form.ChBurstAdj[4]->Enabled());
        QVERIFY(!form.ChDutyOnGrp[4]->isEnabled());
    }

    // M43: the output clock's entries follow the input clock, with no entry
    // chosen until the operator picks one; the tokens stay.
    void M43InputClockRelabelsTheOutputClock()
    {
        WindowRig* rig = Rig(QStringLiteral("M434"));
        QVERIFY(rig != nullptr);
        TMainForm& form = rig->Form;
        rig->Mark();
        // Ext w/PLL is cached as input clock 2, and the output list is rebuilt with the eight
        // external entries.
        Operate(form, QStringLiteral("ExternalInputClkSel"), QStringLiteral("Ext w/PLL"));
        QCOMPARE(rig->Send(1), QStringList{QStringLiteral(":PULS0:ICL:MOD XPL")});
        QCOMPARE(rig->Link().Settings.InputClock, 2);
        QStringList entries;
        for (int i = 0; i < form.ExternalOutputClkSel->count(); ++i)
            entries << form.ExternalOutputClkSel->itemText(i);
        const QStringList external{QStringLiteral("Disabled"),    QStringLiteral("1/2 Ext"),
                                   QStringLiteral("1/2 Ext PLL"), QStringLiteral("1X EXT PLL"),
                                   QStringLiteral("2X EXT PLL"),  QStringLiteral("Ch Clock"),
                                   QStringLiteral("Rate Clock"),  QStringLiteral("T0 Pulse")};
        QCOMPARE(entries, external);
        // After the rebuild no entry is selected, so currentText is empty until the operator picks
        // one.
        QCOMPARE(form.ExternalOutputClkSel->currentIndex(), -1);
        QVERIFY(form.ExternalOutputClkSel->currentText().isEmpty());

        rig->Mark();
        Operate(form, QStringLiteral("ExternalOutputClkSel"), QStringLiteral("1X EXT PLL"));
        // 1X EXT PLL is entry 3; it is cached as output clock 3 and goes out as AUX2.
        QCOMPARE(rig->Send(1), QStringList{QStringLiteral(":PULS0:OCL AUX2")});
        QCOMPARE(rig->Link().Settings.OutputClock, 3);

        // Back to the internal oscillator: the list is rebuilt, the output
        // clock field keeps what was last sent.
        Operate(form, QStringLiteral("ExternalInputClkSel"), QStringLiteral("Internal"));
        // Entry 3 now reads 20 MHz and still has no selection, while the cached output clock stays
        // 3 because nothing new was sent.
        QCOMPARE(form.ExternalOutputClkSel->itemText(3), QStringLiteral("20 MHz"));
        QCOMPARE(form.ExternalOutputClkSel->currentIndex(), -1);
        QCOMPARE(rig->Link().Settings.OutputClock, 3);
        rig->Send();
    }

    void RangesFollowTheFamilyUpToTheChannelCount_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("channels");
        QTest::addColumn<double>("periodMin");
        QTest::addColumn<double>("countMax");
        // M43 has four channels, a 100 ns minimum period and counts up to 1e6; M42 here has two
        // channels, 50 ns and 9999999.
        QTest::newRow("M43 four channels") << QStringLiteral("M434") << 4 << 0.0000001 << 1000000.0;
        QTest::newRow("M42 two channels") << QStringLiteral("M422") << 2 << 0.00000005 << 9999999.0;
    }

    void RangesFollowTheFamilyUpToTheChannelCount()
    {
        QFETCH(QString, model);
        QFETCH(int, channels);
        QFETCH(double, periodMin);
        QFETCH(double, countMax);
        // A window of its own, so the ranges set here do not reach the shared windows of the other
        // tests.
        WindowRig rig(model);
        QVERIFY(rig.Start());
        rig.UseFamily();
        QCOMPARE(rig.Link().Info.ChannelCount, channels);
        TMainForm& form = rig.Form;
        // The reading applies the ranges with commands disabled.
        rig.Link().Flags.CommandsDisabled = true;
        // With commands disabled, the range changes run the handlers without queueing lines, as
        // during a reading.
        form.SetResolutionRanges();
        rig.Link().Flags.CommandsDisabled = false;

        QCOMPARE(form.PeriodAdj->MinValue(), periodMin);
        QCOMPARE(form.PeriodAdj->MaxValue(), 5000.0);
        QCOMPARE(form.PeriodAdj->Decimals(), 8);
        QCOMPARE(form.SysBurstAdj->MaxValue(), countMax);
        QCOMPARE(form.SysDutyOffAdj->MaxValue(), countMax);

        // Design values of the channel pages, for the channels the unit lacks.
        const int designDelayDecimals[9] = {0, 12, 12, 12, 12, 9, 9, 9, 9};
        // Index 0 is unused because the channel arrays are addressed from 1 to 8.
        const double designWaitMax[9] = {0, 1e6, 1e6, 1e6, 1e5, 1e5, 1e5, 1e5, 1e5};
        for (int n = 1; n <= 8; ++n) {
            const QByteArray where = "channel " + QByteArray::number(n);
            if (n <= channels) {
                QVERIFY2(form.ChDelayAdj[n]->Decimals() == 11, where);
                // QVERIFY2 with == compares doubles exactly, unlike QCOMPARE's fuzzy compare, so
                // the limit must match to the last digit.
                QVERIFY2(form.ChDelayAdj[n]->MaxValue() == 999.99999999975, where);
                QVERIFY2(form.ChDelayAdj[n]->MinValue() == -999.99999999975, where);
                QVERIFY2(form.ChWidthAdj[n]->Decimals() == 11, where);
                QVERIFY2(form.ChWidthAdj[n]->MaxValue() == 999.99999999975, where);
                QVERIFY2(form.ChWaitCountAdj[n]->MaxValue() == countMax, where);
                QVERIFY2(form.ChDutyOnAdj[n]->MaxValue() == countMax, where);
            } else {
                QVERIFY2(form.ChDelayAdj[n]->Decimals() == designDelayDecimals[n], where);
                QVERIFY2(form.ChDelayAdj[n]->MaxValue() == 1000.0, where);
                QVERIFY2(form.ChDelayAdj[n]->MinValue() == -1000.0, where);
                QVERIFY2(form.ChWidthAdj[n]->Decimals() == 9, where);
                QVERIFY2(form.ChWidthAdj[n]->MaxValue() == 1000.0, where);
                QVERIFY2(form.ChWaitCountAdj[n]->MaxValue() == designWaitMax[n], where);
                QVERIFY2(form.ChDutyOnAdj[n]->MaxValue() == 1e6, where);
            }
        }
        rig.Mark();
        // Applying the ranges while commands were disabled must leave nothing to send.
        QVERIFY(rig.Send().isEmpty());
    }

    // The launch reading applies the ranges and the rules through these
    // operations: an M43 unit's period and delay limits, and its output clock
    // entries; an M41 unit with the trigger disabled shows neither the edge
    // nor the gate logic.
    void LaunchReadingAppliesRangesAndRules_data()
    {
        QTest::addColumn<QString>("model");
        QTest::newRow("M43") << QStringLiteral("M434");
        QTest::newRow("M41") << QStringLiteral("M414+");
    }

    void LaunchReadingAppliesRangesAndRules()
    {
        QFETCH(QString, model);
        WindowRig rig(model);
        QVERIFY(rig.Start());
        TMainForm& form = rig.Form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // After the launch reading, commands must be enabled again.
        rig.RunLaunchReading();
        QVERIFY(!rig.Link().Flags.CommandsDisabled);
        // Stops the status timer so no periodic status activity runs while the controls are read.
        rig.Link().StopStatusTimer();
        if (rig.Link().Info.Family == ModelFamily::M43) {
            QCOMPARE(form.PeriodAdj->MinValue(), 0.0000001);
            QCOMPARE(form.PeriodAdj->Decimals(), 8);
            QCOMPARE(form.ChDelayAdj[1]->Decimals(), 11);
            QCOMPARE(form.ChDelayAdj[1]->MaxValue(), 999.99999999975);
            QCOMPARE(form.ChDelayAdj[5]->MaxValue(), 1000.0);
            QCOMPARE(form.ExternalOutputClkSel->count(), 8);
            QCOMPARE(form.ExternalOutputClkSel->itemText(7), QStringLiteral("T0 Pulse"));
            // The output clock list shows the entry whose index equals the cached output clock.
            QCOMPARE(form.ExternalOutputClkSel->currentIndex(), rig.Link().Settings.OutputClock);
        } else {
            QCOMPARE(rig.Link().Info.Family, ModelFamily::M41);
            // Index 0 is the disabled trigger, so edge and gate logic are both hidden and the
            // threshold and channel gate lists are off.
            QCOMPARE(form.TrigModeSel->currentIndex(), 0);
            QVERIFY(form.ExtTrigEdgeGrp->isHidden());
            QVERIFY(form.GateLogicGrp->isHidden());
            QVERIFY(!form.TrigThresholdAdj->Enabled());
            QVERIFY(!OwnEnabled(form.ChGateModeSel[1]));
        }
    }

    // The reading's writes run the handlers: the cached settings follow, and
    // nothing reaches the generator.
    void WhileCommandsAreDisabledSettingsFollowAndNothingIsSent()
    {
        WindowRig rig(QStringLiteral("M424"));
        QVERIFY(rig.Start());
        rig.UseFamily();
        TMainForm& form = rig.Form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        rig.Mark();
        // Set after Mark, so everything the operations below would queue falls within the
        // collected lines.
        rig.Link().Flags.CommandsDisabled = true;
        Operate(form, QStringLiteral("SystemModeSel"), QStringLiteral("Burst"));
        Operate(form, QStringLiteral("PeriodAdj"), QStringLiteral("0.000002"));
        Operate(form, QStringLiteral("SysBurstAdj"), QStringLiteral("77"));
        Operate(form, QStringLiteral("SysDutyOnAdj"), QStringLiteral("5"));
        Operate(form, QStringLiteral("TrigModeSel"), QStringLiteral("Triggered"));
        Operate(form, QStringLiteral("TrigThresholdAdj"), QStringLiteral("1.5"));
        Operate(form, QStringLiteral("GateModeSel"), QStringLiteral("Channel"));
        Operate(form, QStringLiteral("GateThresholdAdj"), QStringLiteral("3"));
        Operate(form, QStringLiteral("ShotCountEnbl"), QStringLiteral("checked"));
        Operate(form, QStringLiteral("ExternalInputClkSel"), QStringLiteral("40 MHz Ext"));
        Operate(form, QStringLiteral("ExternalOutputClkSel"), QStringLiteral("50 MHz"));
        if (QTest::currentTestFailed())
            return;
        const SystemSettings& s = rig.Link().Settings;
        // Each cached field takes the list index or value entered: Burst is 2, Triggered 1 and
        // Channel 3, and the counts and levels are the numbers typed.
        QCOMPARE(s.PulseMode, 2);
        QCOMPARE(s.Period, 0.000002);
        QCOMPARE(s.BurstCount, 77u);
        QCOMPARE(s.DutyOnCount, 5u);
        QCOMPARE(s.TriggerMode, 1);
        QCOMPARE(s.TriggerLevel, 1.5);
        QCOMPARE(s.GateMode, 3);
        QCOMPARE(s.GateLevel, 3.0);
        QCOMPARE(s.ShotCounterEnabled, 1);
        QCOMPARE(s.InputClock, 4);
        QCOMPARE(s.OutputClock, 9);
        // The rules still follow the modes.
        QVERIFY(form.BurstCountGrp->isEnabled());
        QVERIFY(form.ChGateModeSel[4]->isEnabled());

        // The queue is empty right away, and 200 ms of event processing lets any timer-driven
        // sending run before the final check.
        QVERIFY(rig.Link().Pump.CommandQueue().isEmpty());
        QTest::qWait(200);
        QVERIFY(rig.Send().isEmpty());
    }

    // A window built without its creation handler has no link: the handlers
    // and the window operations change nothing and send nothing.
    void WithoutALinkNothingHappens()
    {
        // Built directly rather than through its creation handler, so the window has no link.
        TMainForm form;
        const bool burstGroup = form.BurstCountGrp->isEnabled();
        form.SystemModeSel->setCurrentIndex(2);
        emit form.SystemModeSel->activated(2);
        form.PeriodAdj->setValue(0.000001005);
        form.TrigModeSel->setCurrentIndex(1);
        emit form.TrigModeSel->activated(1);
        form.ShotCountEnbl->setChecked(true);
        form.ClearShotCount->click();
        form.ExternalInputClkSel->setCurrentIndex(3);
        emit form.ExternalInputClkSel->activated(3);
        // Without a link, the period is neither snapped to a grid nor refused, and the value typed
        // stays.
        QCOMPARE(form.PeriodAdj->Value(), 0.000001005);
        QCOMPARE(form.BurstCountGrp->isEnabled(), burstGroup);

        const int outputEntries = form.ExternalOutputClkSel->count();
        form.SetResolutionRanges();
        form.SystemModesEnable();
        form.ChModesEnable(1);
        form.TriggerModesEnable();
        form.GateModesEnable();
        form.UpdateM430OutputClock();
        // The minimum stays at the built value of 200 ns instead of a family's range, and the
        // output list keeps its entry count.
        QCOMPARE(form.PeriodAdj->MinValue(), 2e-7);
        QCOMPARE(form.ExternalOutputClkSel->count(), outputEntries);
    }
};

// Creates the widget application the test needs and runs every private slot in declaration order.
// The moc include is needed because the Q_OBJECT class is declared in this file.
QTEST_MAIN(SystemControlsTest)
#include "SystemControlsTest.moc"
