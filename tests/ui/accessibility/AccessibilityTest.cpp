// The main window as a screen reader finds it, through Qt's accessibility
// interfaces: every control the focus reaches has a name that is not its
// value, no name stands twice on one page, each spin edit is a spin box whose
// value is the control's, each spin button has a name. The window has read a
// pulsegen-sim of each model family first, so the controls show, hide and grey
// as in a real session. And a value written by an assistive tool is one
// ordinary change: the control takes it, the screen reader hears it once, and
// the generator gets one line.

#include "WindowRig.h"

#include "ui/TCheckListBox.h"
#include "ui/TPlusSpinEdit.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QAccessibleValueInterface>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QSet>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <cmath>
#include <map>

namespace {

// Qt hands accessibility events to a plain function; the value changes are
// noted here while a test listens.
QList<QPair<QObject*, double>> ValueEvents;

void NoteValueEvent(QAccessibleEvent* Event)
{
    if (Event->type() == QAccessible::ValueChanged)
        ValueEvents.append({Event->object(), static_cast<QAccessibleValueChangeEvent*>(Event)->value().toDouble()});
}

struct Met {
    QAccessibleInterface* Iface;
    QString Page; // the page the object is on, or "" for the window itself
};

// A page of a page control: a child of the control's stack.
bool IsPage(const QObject* Object)
{
    const auto* widget = qobject_cast<const QWidget*>(Object);
    const auto* stack = widget != nullptr ? qobject_cast<const QStackedWidget*>(widget->parentWidget()) : nullptr;
    return stack != nullptr && qobject_cast<const QTabWidget*>(stack->parentWidget()) != nullptr;
}

// Every interface below Iface, each once, with the page it is on.
void Walk(QAccessibleInterface* Iface, const QString& Page, QList<Met>& Out, QSet<QAccessibleInterface*>& Seen)
{
    if (Iface == nullptr || Seen.contains(Iface))
        return;
    Seen.insert(Iface);
    QString page = Page;
    if (IsPage(Iface->object()))
        page = Iface->object()->objectName();
    Out.append({Iface, page});
    for (int i = 0; i < Iface->childCount(); ++i)
        Walk(Iface->child(i), page, Out, Seen);
}

QString Describe(const QAccessibleInterface* Iface)
{
    const QObject* object = Iface->object();
    QString path;
    for (; object != nullptr; object = object->parent()) {
        if (!object->objectName().isEmpty()) {
            path = object->objectName() + (path.isEmpty() ? QString() : QStringLiteral("/") + path);
            if (path.count(QLatin1Char('/')) >= 1)
                break;
        }
    }
    if (Iface->object() == nullptr)
        path += QStringLiteral("(item)");
    return path + QStringLiteral(" [") + Iface->text(QAccessible::Name) + QStringLiteral("]");
}

// A control of its own: the focus can reach it, and it hands the focus to no
// other widget (the line inside an editable list does).
bool IsFocusableControl(const QAccessibleInterface* Iface)
{
    const auto* widget = qobject_cast<const QWidget*>(Iface->object());
    return widget != nullptr && Iface->state().focusable && widget->focusProxy() == nullptr;
}

// What a list shows: its entry, or its design text while none is chosen.
QString ShownEntry(const QComboBox* Combo)
{
    if (Combo->isEditable())
        return Combo->currentText();
    return Combo->currentIndex() >= 0 ? Combo->currentText() : Combo->placeholderText();
}

TPlusSpinEdit* SpinOfButton(const QObject* Object)
{
    return qobject_cast<const QAbstractButton*>(Object) != nullptr ? qobject_cast<TPlusSpinEdit*>(Object->parent())
                                                                   : nullptr;
}

// The problems a screen reader would meet in Form; empty when none.
QStringList Problems(TMainForm& Form)
{
    QStringList problems;
    QList<Met> met;
    QSet<QAccessibleInterface*> seen;
    Walk(QAccessible::queryAccessibleInterface(&Form), QString(), met, seen);

    QSet<const QObject*> reached;
    // (page, kind, name) -> what carries it; kind 0: controls, 1: groups and pages.
    std::map<std::tuple<QString, int, QString>, QStringList> names;
    for (const Met& m : met) {
        QAccessibleInterface* iface = m.Iface;
        QObject* object = iface->object();
        reached.insert(object);
        const QString name = iface->text(QAccessible::Name);
        const QString value = iface->text(QAccessible::Value);

        const bool control = IsFocusableControl(iface);
        if (control && name.isEmpty())
            problems << QStringLiteral("focusable without a name: ") + Describe(iface);
        // Qt's lists answer their name when asked for a value; a value worth
        // the name is what a drop-down list or a spin box holds.
        const bool holdsValue = iface->role() == QAccessible::ComboBox || iface->role() == QAccessible::SpinBox ||
                                iface->valueInterface() != nullptr;
        if (control && holdsValue && !name.isEmpty() && name == value)
            problems << QStringLiteral("named by its value: ") + Describe(iface);
        // A list's chosen entry is also its text, for bridges that carry no
        // list value.
        if (qobject_cast<QComboBox*>(object) != nullptr &&
            (iface->textInterface() == nullptr ||
             iface->textInterface()->text(0, iface->textInterface()->characterCount()) != value ||
             value != ShownEntry(qobject_cast<QComboBox*>(object))))
            problems << QStringLiteral("list's text is not its chosen entry: ") + Describe(iface);

        if (auto* spin = qobject_cast<TPlusSpinEdit*>(object)) {
            QAccessibleValueInterface* values = iface->valueInterface();
            if (iface->role() != QAccessible::SpinBox)
                problems << QStringLiteral("spin edit not a spin box: ") + Describe(iface);
            if (values == nullptr) {
                problems << QStringLiteral("spin edit without a value: ") + Describe(iface);
            } else if (values->currentValue().toDouble() != spin->Value()) {
                problems << QStringLiteral("spin edit value %1 differs from %2: ")
                                    .arg(values->currentValue().toDouble())
                                    .arg(spin->Value()) +
                                Describe(iface);
            }
            // The same words as the control's text, for bridges that carry
            // only a value's number.
            QAccessibleTextInterface* text = iface->textInterface();
            if (text == nullptr || text->text(0, text->characterCount()) != value)
                problems << QStringLiteral("spin edit's text is not its spoken value: ") + Describe(iface);
            // The spoken value: the number shown, then the unit.
            QString number = value;
            if (!spin->Unit().isEmpty()) {
                if (!value.endsWith(QLatin1Char(' ') + spin->Unit()))
                    problems << QStringLiteral("spoken value without its unit: ") + Describe(iface) + value;
                number.chop(spin->Unit().size() + 1);
            }
            bool ok = false;
            const double spoken = number.remove(QLatin1Char(',')).toDouble(&ok);
            if (!ok || std::fabs(spoken - spin->Value()) > 0.51 * std::pow(10.0, -spin->Decimals()))
                problems << QStringLiteral("spoken value '%1' is not %2: ").arg(value).arg(spin->Value()) +
                                Describe(iface);
        }

        // A tab says which page it opens, in the page's words.
        if (auto* tabs = qobject_cast<QTabBar*>(object)) {
            auto* pages = qobject_cast<QTabWidget*>(tabs->parentWidget());
            for (int i = 0; pages != nullptr && i < pages->count(); ++i) {
                QAccessibleInterface* tab = iface->child(i);
                const QString page = QAccessible::queryAccessibleInterface(pages->widget(i))->text(QAccessible::Name);
                if (tab == nullptr || page.isEmpty() || tab->text(QAccessible::Name) != page)
                    problems << QStringLiteral("tab %1 is not named as its page '%2': ").arg(i).arg(page) +
                                    Describe(iface);
            }
        }

        bool spinButton = false;
        if (TPlusSpinEdit* spin = SpinOfButton(object)) {
            spinButton = true;
            const QString spinName = QAccessible::queryAccessibleInterface(spin)->text(QAccessible::Name);
            if (name.isEmpty() || !name.contains(spinName, Qt::CaseInsensitive))
                problems << QStringLiteral("spin button not named after its control: ") + Describe(iface);
            if (object == spin->UpButton() && !name.startsWith(QLatin1String("Increase")))
                problems << QStringLiteral("up button not an increase: ") + Describe(iface);
            if (object == spin->DownButton() && !name.startsWith(QLatin1String("Decrease")))
                problems << QStringLiteral("down button not a decrease: ") + Describe(iface);
        }

        // A drop-down list's popup is a window of its own, on no page.
        const auto* widget = qobject_cast<const QWidget*>(object);
        if (name.isEmpty() || widget == nullptr || widget->window() != &Form)
            continue;
        if (control || spinButton)
            names[{m.Page, 0, name}] << Describe(iface);
        else if (qobject_cast<QGroupBox*>(object) != nullptr || IsPage(object))
            names[{m.Page, 1, name}] << Describe(iface);
    }
    for (const auto& [key, carriers] : names) {
        if (carriers.size() > 1)
            problems << QStringLiteral("on page '%1' the name is used %2 times: ")
                                .arg(std::get<0>(key))
                                .arg(carriers.size()) +
                            carriers.join(QStringLiteral(", "));
    }

    // The walk itself reached every control of the window, hidden pages too.
    const QList<QWidget*> widgets = Form.findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        const bool kind = qobject_cast<TPlusSpinEdit*>(widget) != nullptr || qobject_cast<QComboBox*>(widget) ||
                          qobject_cast<QCheckBox*>(widget) || SpinOfButton(widget) != nullptr;
        if (kind && widget->window() == &Form && !reached.contains(widget))
            problems << QStringLiteral("not reached through the accessibility tree: ") + widget->objectName() +
                            QStringLiteral(" in ") + widget->parent()->objectName();
    }
    return problems;
}

// A window that has read the simulator, as the launch timer would have it.
bool ReadAndShow(WindowRig& Rig)
{
    if (!Rig.Start())
        return false;
    Rig.RunLaunchReading();
    Rig.Link().StopStatusTimer();
    Rig.Form.show();
    return QTest::qWaitForWindowExposed(&Rig.Form) && !Rig.Link().Flags.CommandsDisabled;
}

} // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT

private slots:
    // Qt passes events on only while an assistive tool listens: its bridge
    // has reached the accessibility bus (dbus-run-session, at-spi2-core and
    // QT_LINUX_ACCESSIBILITY_ALWAYS_ON, as ctest runs this test).
    void initTestCase()
    {
        QTRY_VERIFY2_WITH_TIMEOUT(QAccessible::isActive(),
                                  "Qt's accessibility bridge never became active: run under dbus-run-session with "
                                  "at-spi2-core installed and QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1",
                                  10000);
    }

    void cleanup()
    {
        QAccessible::installUpdateHandler(nullptr);
        ValueEvents.clear();
    }

    void EveryControlIsNamedAndEverySpinEditHasItsValue_data()
    {
        QTest::addColumn<QString>("model");
        for (const char* model : {"M424", "M438", "M328", "V12-4", "M418+", "V11-2"})
            QTest::newRow(model) << QString::fromLatin1(model);
    }

    void EveryControlIsNamedAndEverySpinEditHasItsValue()
    {
        QFETCH(QString, model);
        WindowRig rig(model);
        QVERIFY(ReadAndShow(rig));
        const QStringList problems = Problems(rig.Form);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // A value an assistive tool writes: the control takes it (clamped as a
    // typed value would be), the screen reader hears one change, the generator
    // gets one line. A greyed control refuses it, as it refuses the keys.
    void WritingTheValueIsOneChange_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("control");
        QTest::addColumn<double>("written");
        QTest::addColumn<double>("taken"); // NAN: refused, the value stays
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("channel B delay") << "M424"
                                         << "ChDelayAdj2" << 0.000002 << 0.000002
                                         << QStringList{":PULS2:DEL 0.00000200000"};
        QTest::newRow("channel C width") << "M424"
                                         << "ChWidthAdj3" << 0.0000015 << 0.0000015
                                         << QStringList{":PULS3:WIDT 0.00000150000"};
        QTest::newRow("period") << "M424"
                                << "PeriodAdj" << 0.0012345 << 0.0012345 << QStringList{":PULS0:PER 0.001234500"};
        // The family's delay limit.
        QTest::newRow("delay above its range")
            << "M424"
            << "ChDelayAdj1" << 5000.0 << 999.99999999975 << QStringList{":PULS1:DEL 999.99999999975"};
        // The system burst count is greyed while the system runs continuously.
        QTest::newRow("greyed burst count") << "M424"
                                            << "SysBurstAdj" << 250.0 << double(NAN) << QStringList{};
        QTest::newRow("greyed trigger threshold") << "M414+"
                                                  << "TrigThresholdAdj" << 1.0 << double(NAN) << QStringList{};
    }

    void WritingTheValueIsOneChange()
    {
        QFETCH(QString, model);
        QFETCH(QString, control);
        QFETCH(double, written);
        QFETCH(double, taken);
        QFETCH(QStringList, lines);
        WindowRig rig(model);
        QVERIFY(ReadAndShow(rig));
        auto* spin = rig.Form.findChild<TPlusSpinEdit*>(control);
        QVERIFY(spin != nullptr);
        const double before = spin->Value();
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(spin);
        QVERIFY(iface != nullptr && iface->valueInterface() != nullptr);

        QAccessible::installUpdateHandler(NoteValueEvent);
        rig.Mark();
        iface->valueInterface()->setCurrentValue(written);
        const QStringList sent = rig.Send(int(lines.size()));

        QList<double> heard;
        for (const auto& [object, value] : ValueEvents) {
            if (object == spin)
                heard << value;
        }
        if (std::isnan(taken)) {
            QCOMPARE(spin->Value(), before);
            QVERIFY(heard.isEmpty());
        } else {
            QCOMPARE(spin->Value(), taken);
            QCOMPARE(heard, QList<double>{spin->Value()});
        }
        QCOMPARE(sent, lines);
    }

    // Range, step and state as the control has them.
    void RangeStepAndStateFollowTheControl()
    {
        WindowRig rig(QStringLiteral("M434"));
        QVERIFY(ReadAndShow(rig));
        TPlusSpinEdit* delay = rig.Form.ChDelayAdj[1];
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(delay);
        QAccessibleValueInterface* values = iface->valueInterface();
        QVERIFY(values != nullptr);
        // The M43 family's delay limit, from its range table.
        QCOMPARE(values->maximumValue().toDouble(), 999.99999999975);
        QCOMPARE(values->minimumValue().toDouble(), delay->MinValue());
        delay->setIncrement(0.000001);
        QCOMPARE(values->minimumStepSize().toDouble(), 0.000001);

        QVERIFY(iface->state().focusable);
        QVERIFY(!iface->state().disabled);
        delay->setEnabled(false);
        QVERIFY(iface->state().disabled);
        QVERIFY(iface->state().focusable); // Tab still reaches a greyed spin edit
        delay->setEnabled(true);
        QVERIFY(!iface->state().disabled);

        rig.Form.ChPageControl->setCurrentIndex(0);
        rig.Form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&rig.Form));
        QVERIFY(!iface->state().focused);
        delay->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(iface->state().focused);
    }
};

QTEST_MAIN(AccessibilityTest)
#include "AccessibilityTest.moc"
