// The main window as a screen reader finds it, through Qt's accessibility
// interfaces: every control the focus reaches has a name that is not its
// value and that says the channel of its page and the caption of its group,
// no name stands twice on one page, each spin edit is a spin box whose value
// is the control's, each spin button has a name. The window has read a
// pulsegen-sim of each model family first, so the controls show, hide and
// grey as in a real session. And what an assistive tool does is what the
// operator's hand does: a value written is one ordinary change (rounded to a
// step and clamped as typed values are, and said so), an arrow's Press is one
// step and a multiplexer item's Toggle one tick, each one line to the
// generator. The actions are run as Qt's AT-SPI bridge runs them: by a name
// the interface lists.

#include "NamePlace.h"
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
#include <QRegularExpression>
#include <QSet>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <cmath>
#include <map>
#include <optional>

namespace {

// Qt hands accessibility events to a plain function; the value changes are
// noted here while a test listens.
QList<QPair<QObject*, double>> ValueEvents;
// The objects whose description changed, each time it did.
QList<QObject*> DescriptionEvents;
// Check marks that changed: the object and its child.
QList<QPair<QObject*, int>> CheckEvents;

void NoteValueEvent(QAccessibleEvent* Event)
{
    if (Event->type() == QAccessible::ValueChanged)
        ValueEvents.append({Event->object(), static_cast<QAccessibleValueChangeEvent*>(Event)->value().toDouble()});
    if (Event->type() == QAccessible::DescriptionChanged)
        DescriptionEvents.append(Event->object());
    if (Event->type() == QAccessible::StateChanged &&
        static_cast<QAccessibleStateChangeEvent*>(Event)->changedStates().checked)
        CheckEvents.append({Event->object(), Event->child()});
}

struct Met {
    QAccessibleInterface* Iface;
    QString Page;                  // the page the object is on, or "" for the window itself
    QWidget* PageWidget = nullptr; // that page
};

// A page of a page control: a child of the control's stack.
bool IsPage(const QObject* Object)
{
    const auto* widget = qobject_cast<const QWidget*>(Object);
    const auto* stack = widget != nullptr ? qobject_cast<const QStackedWidget*>(widget->parentWidget()) : nullptr;
    return stack != nullptr && qobject_cast<const QTabWidget*>(stack->parentWidget()) != nullptr;
}

// Every interface below Iface, each once, with the page it is on.
void Walk(QAccessibleInterface* Iface, QWidget* Page, QList<Met>& Out, QSet<QAccessibleInterface*>& Seen)
{
    if (Iface == nullptr || Seen.contains(Iface))
        return;
    Seen.insert(Iface);
    QWidget* page = Page;
    if (IsPage(Iface->object()))
        page = qobject_cast<QWidget*>(Iface->object());
    Out.append({Iface, page != nullptr ? page->objectName() : QString(), page});
    for (int i = 0; i < Iface->childCount(); ++i)
        Walk(Iface->child(i), page, Out, Seen);
}

QList<Met> WalkWindow(TMainForm& Form)
{
    QList<Met> met;
    QSet<QAccessibleInterface*> seen;
    Walk(QAccessible::queryAccessibleInterface(&Form), nullptr, met, seen);
    return met;
}

// The channel of a page as its tab shows it ("Ch C" -> "C"); "" for a page
// of no channel.
QString PageLetter(const QWidget* Page)
{
    if (Page == nullptr || !IsPage(Page))
        return {};
    const auto* tabs = qobject_cast<const QTabWidget*>(Page->parentWidget()->parentWidget());
    const QString caption = tabs->tabText(tabs->indexOf(const_cast<QWidget*>(Page)));
    const QRegularExpressionMatch channel = QRegularExpression(QStringLiteral("^Ch ([A-H])$")).match(caption);
    return channel.hasMatch() ? channel.captured(1) : QString();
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

// The words of each field's unit and their power of ten in the field's unit.
struct UnitWord {
    const char* Unit;
    const char* Word;
    int Exponent;
};
constexpr UnitWord kUnitWords[] = {
    {"s", "picosecond", -12}, {"s", "nanosecond", -9}, {"s", "microsecond", -6}, {"s", "millisecond", -3},
    {"s", "second", 0},       {"V", "millivolt", -3},  {"V", "volt", 0},         {"MHz", "hertz", -6},
    {"MHz", "kilohertz", -3}, {"MHz", "megahertz", 0},
};

// A quantity as said aloud, in the field's unit: "12.5 microseconds" is
// 0.0000125 in a seconds field, "500 kilohertz" 0.5 in a MHz field, "250" a
// count; nothing when the words are no quantity of that field.
std::optional<double> SpokenQuantity(const QString& Said, const QString& Unit)
{
    const QStringList parts = Said.split(QLatin1Char(' '));
    bool ok = false;
    const double number = parts.value(0).toDouble(&ok);
    if (!ok)
        return std::nullopt;
    if (Unit.isEmpty())
        return parts.size() == 1 ? std::optional<double>(number) : std::nullopt;
    if (parts.size() != 2)
        return std::nullopt;
    QString word = parts.at(1);
    // "1 second", "2 seconds"; hertz is the same in both.
    if (word.endsWith(QLatin1Char('s')) && number != 1.0 && !word.endsWith(QLatin1String("hertz")))
        word.chop(1);
    for (const UnitWord& known : kUnitWords) {
        if (Unit == QLatin1String(known.Unit) && word == QLatin1String(known.Word))
            return number * std::pow(10.0, known.Exponent);
    }
    return std::nullopt;
}

TPlusSpinEdit* SpinOfButton(const QObject* Object)
{
    return qobject_cast<const QAbstractButton*>(Object) != nullptr ? qobject_cast<TPlusSpinEdit*>(Object->parent())
                                                                   : nullptr;
}

// What the layout says a control is: the title of the group around it on its
// page, or else a button's own text ("Enabled").
QString PlaceCaption(const QObject* Object)
{
    for (const QObject* above = Object->parent(); above != nullptr && !IsPage(above); above = above->parent()) {
        if (const auto* group = qobject_cast<const QGroupBox*>(above))
            return group->title().remove(QLatin1Char('&'));
    }
    const auto* button = qobject_cast<const QAbstractButton*>(Object);
    return button != nullptr ? button->text().remove(QLatin1Char('&')) : QString();
}

// The problems a screen reader would meet in Form; empty when none.
QStringList Problems(TMainForm& Form)
{
    QStringList problems;
    const QList<Met> met = WalkWindow(Form);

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
            // The spoken value: the number shown in the words of its unit,
            // then the step ("12.5 microseconds, step 1 nanosecond").
            const QStringList said = value.split(QStringLiteral(", step "));
            std::optional<double> spoken;
            std::optional<double> step;
            if (said.size() == 2) {
                spoken = SpokenQuantity(said.at(0), spin->Unit());
                step = SpokenQuantity(said.at(1), spin->Unit());
            }
            if (!spoken || std::fabs(*spoken - spin->Value()) > 0.51 * std::pow(10.0, -spin->Decimals()))
                problems << QStringLiteral("spoken value '%1' is not %2: ").arg(value).arg(spin->Value()) +
                                Describe(iface);
            if (!step || std::fabs(*step - spin->Increment()) > 1e-6 * spin->Increment())
                problems << QStringLiteral("spoken step in '%1' is not %2: ").arg(value).arg(spin->Increment()) +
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
        // A control on a page says which channel's it is and what its group is.
        if ((control || spinButton) && m.PageWidget != nullptr) {
            for (const QString& wrong : NamePlaceProblems(name, PageLetter(m.PageWidget), PlaceCaption(object)))
                problems << wrong + QStringLiteral(": ") + Describe(iface);
        }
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

// The interface a screen reader finds under Name in the window.
QAccessibleInterface* Named(TMainForm& Form, const QString& Name)
{
    for (const Met& m : WalkWindow(Form)) {
        if (m.Iface->text(QAccessible::Name) == Name)
            return m.Iface;
    }
    return nullptr;
}

// Runs the action Action of Iface as the AT-SPI bridge does: by one of the
// names the interface lists.
bool DoAction(QAccessibleInterface* Iface, const QString& Action)
{
    QAccessibleActionInterface* actions = Iface != nullptr ? Iface->actionInterface() : nullptr;
    if (actions == nullptr || !actions->actionNames().contains(Action))
        return false;
    actions->doAction(Action);
    return true;
}

// The number a line ends in: ":PULS3:DEL 0.00000000025" -> 2.5e-10.
double LineNumber(const QString& Line)
{
    return Line.section(QLatin1Char(' '), -1).toDouble();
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
        DescriptionEvents.clear();
        CheckEvents.clear();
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
    // typed value would be, rounded to the nearest step as the arrows reach
    // it), the screen reader hears one change, the generator gets one line.
    // A greyed control refuses it, as it refuses the keys. Whatever is not
    // taken as written is said: the control's description changes to a note
    // that names what happened and the value now set.
    void WritingTheValueIsOneChange_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("control");
        QTest::addColumn<double>("written");
        QTest::addColumn<double>("taken"); // NAN: refused, the value stays
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("note");  // how the note begins; "": taken as written, no note
        QTest::addColumn<QString>("noted"); // the value the note names
        QTest::newRow("channel B delay") << "M424"
                                         << "ChDelayAdj2" << 0.000002 << 0.000002
                                         << QStringList{":PULS2:DEL 0.00000200000"} << ""
                                         << "";
        QTest::newRow("channel C width") << "M424"
                                         << "ChWidthAdj3" << 0.0000015 << 0.0000015
                                         << QStringList{":PULS3:WIDT 0.00000150000"} << ""
                                         << "";
        QTest::newRow("period") << "M424"
                                << "PeriodAdj" << 0.0012345 << 0.0012345 << QStringList{":PULS0:PER 0.001234500"} << ""
                                << "";
        // The family's delay limit.
        QTest::newRow("delay above its range") << "M424"
                                               << "ChDelayAdj1" << 5000.0 << 999.99999999975
                                               << QStringList{":PULS1:DEL 999.99999999975"} << "Above the maximum"
                                               << "999.99999999975 s";
        // The family's steps: 250 ps for delays and widths, 10 ns for the period.
        QTest::newRow("delay between two steps") << "M424"
                                                 << "ChDelayAdj2" << 0.0000020003 << 0.00000200025
                                                 << QStringList{":PULS2:DEL 0.00000200025"} << "Between two steps"
                                                 << "0.00000200025 s";
        QTest::newRow("width between two steps") << "M424"
                                                 << "ChWidthAdj3" << 0.0000015001 << 0.0000015
                                                 << QStringList{":PULS3:WIDT 0.00000150000"} << "Between two steps"
                                                 << "0.0000015 s";
        QTest::newRow("period between two steps")
            << "M424"
            << "PeriodAdj" << 0.0012345004 << 0.0012345 << QStringList{":PULS0:PER 0.001234500"} << "Between two steps"
            << "0.0012345 s";
        // A step taken in binary, as the bridge's own Decrease action takes
        // it, lands beside the decimal step: no value between steps.
        QTest::newRow("width one step down as a sum") << "M424"
                                                      << "ChWidthAdj3" << 0.0000015 - 0.00000000025 << 0.00000149975
                                                      << QStringList{":PULS3:WIDT 0.00000149975"} << ""
                                                      << "";
        // The system burst count is greyed while the system runs continuously.
        QTest::newRow("greyed burst count") << "M424"
                                            << "SysBurstAdj" << 250.0 << double(NAN) << QStringList{} << "Not changed"
                                            << "";
        QTest::newRow("greyed trigger threshold")
            << "M414+"
            << "TrigThresholdAdj" << 1.0 << double(NAN) << QStringList{} << "Not changed"
            << "";
    }

    void WritingTheValueIsOneChange()
    {
        QFETCH(QString, model);
        QFETCH(QString, control);
        QFETCH(double, written);
        QFETCH(double, taken);
        QFETCH(QStringList, lines);
        QFETCH(QString, note);
        QFETCH(QString, noted);
        WindowRig rig(model);
        QVERIFY(ReadAndShow(rig));
        auto* spin = rig.Form.findChild<TPlusSpinEdit*>(control);
        QVERIFY(spin != nullptr);
        const double before = spin->Value();
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(spin);
        QVERIFY(iface != nullptr && iface->valueInterface() != nullptr);
        const QString hint = iface->text(QAccessible::Description);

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

        const QString description = iface->text(QAccessible::Description);
        if (note.isEmpty()) {
            QVERIFY(!DescriptionEvents.contains(spin));
            QCOMPARE(description, hint);
        } else {
            QCOMPARE(DescriptionEvents.count(spin), 1);
            QVERIFY2(description.startsWith(note) && description.contains(noted) && description.endsWith(hint),
                     qPrintable(description));
        }
    }

    // A note stands until the value changes some other way: then the
    // description is the control's hint again, and says so.
    void TheNoteGoesAtTheNextChange()
    {
        WindowRig rig(QStringLiteral("M424"));
        QVERIFY(ReadAndShow(rig));
        TPlusSpinEdit* delay = rig.Form.ChDelayAdj[2];
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(delay);
        const QString hint = iface->text(QAccessible::Description);
        QVERIFY(!hint.isEmpty());
        iface->valueInterface()->setCurrentValue(0.0000020003);
        QVERIFY(iface->text(QAccessible::Description).startsWith(QLatin1String("Between two steps")));

        QAccessible::installUpdateHandler(NoteValueEvent);
        delay->setValue(0.000003);
        QCOMPARE(iface->text(QAccessible::Description), hint);
        QCOMPARE(DescriptionEvents, QList<QObject*>{delay});
    }

    // The spin buttons' Press, as a screen reader runs it: one step of the
    // control's current step, one line, as a click on the button.
    void PressingASpinButtonIsOneStep_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("control");
        QTest::addColumn<double>("step"); // the value after the press, less the one before
        QTest::addColumn<QString>("line");
        QTest::newRow("increase C delay") << "Increase channel C delay"
                                          << "ChDelayAdj3" << 0.00000000025 << ":PULS3:DEL 0.00000000025";
        QTest::newRow("decrease C delay") << "Decrease channel C delay"
                                          << "ChDelayAdj3" << -0.00000000025 << ":PULS3:DEL -0.00000000025";
        QTest::newRow("increase period") << "Increase period"
                                         << "PeriodAdj" << 0.00000001 << ":PULS0:PER 0.001000010";
    }

    void PressingASpinButtonIsOneStep()
    {
        QFETCH(QString, button);
        QFETCH(QString, control);
        QFETCH(double, step);
        QFETCH(QString, line);
        WindowRig rig(QStringLiteral("M424"));
        QVERIFY(ReadAndShow(rig));
        auto* spin = rig.Form.findChild<TPlusSpinEdit*>(control);
        QVERIFY(spin != nullptr);
        const double before = spin->Value();

        rig.Mark();
        QVERIFY(DoAction(Named(rig.Form, button), QAccessibleActionInterface::pressAction()));
        QCOMPARE(rig.Send(1), QStringList{line});
        QVERIFY2(std::fabs(spin->Value() - (before + step)) < 1e-15, qPrintable(QString::number(spin->Value())));
        QVERIFY(!spin->Spinning());
    }

    // Every arrow of one channel's page and every item of its multiplexer,
    // each worked once through the accessibility interface: a usable arrow
    // moves its control by one step and the generator gets that value, a
    // greyed one or one at its limit does nothing; an item's Toggle ticks
    // or unticks it and sends the multiplexer's new mask.
    void EveryArrowAndMultiplexerItemOfAChannelIsOneLine()
    {
        WindowRig rig(QStringLiteral("M424"));
        QVERIFY(ReadAndShow(rig));
        auto* page = rig.Form.findChild<QWidget*>(QStringLiteral("TabChC"));
        QVERIFY(page != nullptr);
        // The command each control of the page sends, by its name.
        const std::map<QString, QString> commands = {
            {QStringLiteral("ChDelayAdj3"), QStringLiteral(":PULS3:DEL ")},
            {QStringLiteral("ChWidthAdj3"), QStringLiteral(":PULS3:WIDT ")},
            {QStringLiteral("ChAmplitudeAdj3"), QStringLiteral(":PULS3:OUTP:AMPL ")},
            {QStringLiteral("ChBurstAdj3"), QStringLiteral(":PULS3:BCO ")},
            {QStringLiteral("ChWaitCountAdj3"), QStringLiteral(":PULS3:WCO ")},
            {QStringLiteral("ChDutyOnAdj3"), QStringLiteral(":PULS3:PCO ")},
            {QStringLiteral("ChDutyOffAdj3"), QStringLiteral(":PULS3:OCO ")}};
        const QList<TPlusSpinEdit*> spins = page->findChildren<TPlusSpinEdit*>();
        QCOMPARE(spins.size(), int(commands.size()));
        int moved = 0;
        for (TPlusSpinEdit* spin : spins) {
            for (QAbstractButton* button : {spin->UpButton(), spin->DownButton()}) {
                const QString name = QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name);
                const double before = spin->Value();
                const double sign = button == spin->UpButton() ? 1.0 : -1.0;
                double expected = before + sign * spin->Increment();
                expected = std::clamp(expected, spin->MinValue(), spin->MaxValue());
                const bool usable = spin->Enabled() && spin->isEnabled() && expected != before;

                QAccessibleInterface* arrow = Named(rig.Form, name);
                QVERIFY2(arrow != nullptr && arrow->object() == button, qPrintable(name));
                rig.Mark();
                // A button greyed by its group offers no Press at all.
                const bool pressed = DoAction(arrow, QAccessibleActionInterface::pressAction());
                QVERIFY2(pressed || !usable, qPrintable(name));
                const QStringList sent = rig.Send(usable ? 1 : 0);
                if (!usable) {
                    QVERIFY2(sent.isEmpty(), qPrintable(name + QStringLiteral(": ") + sent.join(QLatin1Char('|'))));
                    QCOMPARE(spin->Value(), before);
                    continue;
                }
                ++moved;
                const double slack = 0.51 * std::pow(10.0, -spin->Decimals());
                QVERIFY2(std::fabs(spin->Value() - expected) < 1e-15, qPrintable(name));
                QVERIFY2(sent.size() == 1 && sent.first().startsWith(commands.at(spin->objectName())) &&
                             std::fabs(LineNumber(sent.first()) - spin->Value()) <= slack,
                         qPrintable(name + QStringLiteral(": ") + sent.join(QLatin1Char('|'))));
            }
        }
        // Delay and width at least, both ways.
        QVERIFY2(moved >= 4, qPrintable(QString::number(moved)));

        TCheckListBox* mux = rig.Form.MuxSelect[3];
        QAccessibleInterface* list = Named(rig.Form, QStringLiteral("Channel C multiplexer"));
        QVERIFY(list != nullptr && list->object() == mux);
        QCOMPARE(list->childCount(), mux->count());
        for (int round = 0; round < 2; ++round) {
            for (int k = 0; k < mux->count(); ++k) {
                QAccessibleInterface* item = list->child(k);
                QVERIFY(item != nullptr && item->state().checkable);
                const bool was = mux->Checked(k);
                QCOMPARE(bool(item->state().checked), was);
                qint32 mask = 0;
                for (int i = 0; i < mux->count(); ++i)
                    mask |= (i == k ? !was : mux->Checked(i)) ? (1 << i) : 0;
                rig.Mark();
                QVERIFY(DoAction(item, QAccessibleActionInterface::toggleAction()));
                QCOMPARE(mux->Checked(k), !was);
                QCOMPARE(bool(item->state().checked), !was);
                QCOMPARE(rig.Send(1), QStringList{QStringLiteral(":PULS3:MUX ") + QString::number(mask)});
            }
        }
    }

    // Toggle on the multiplexer's item B ticks it, as a click on its check
    // mark does: the screen reader hears the mark change and the generator
    // gets the new mask; a second Toggle takes the mark off again.
    void ToggleTicksAMultiplexerItem()
    {
        WindowRig rig(QStringLiteral("M424"));
        QVERIFY(ReadAndShow(rig));
        TCheckListBox* mux = rig.Form.MuxSelect[3];
        QVERIFY(!mux->Checked(1) && mux->Checked(2));
        QAccessibleInterface* list = Named(rig.Form, QStringLiteral("Channel C multiplexer"));
        QVERIFY(list != nullptr);
        QAccessibleInterface* item = list->child(1);
        QVERIFY(item != nullptr);
        QCOMPARE(item->text(QAccessible::Name), QStringLiteral("B"));
        QCOMPARE(list->indexOfChild(item), 1);
        QCOMPARE(item->parent(), list);

        QAccessible::installUpdateHandler(NoteValueEvent);
        rig.Mark();
        QVERIFY(DoAction(item, QAccessibleActionInterface::toggleAction()));
        QVERIFY(mux->Checked(1));
        QVERIFY(item->state().checked);
        QCOMPARE(CheckEvents, (QList<QPair<QObject*, int>>{{mux, 1}}));
        QCOMPARE(rig.Send(1), QStringList{QStringLiteral(":PULS3:MUX 6")});

        rig.Mark();
        QVERIFY(DoAction(item, QAccessibleActionInterface::toggleAction()));
        QVERIFY(!mux->Checked(1));
        QCOMPARE(rig.Send(1), QStringList{QStringLiteral(":PULS3:MUX 4")});
    }

    // The walk's check of a name against the control's place, by itself: a
    // name of the wrong channel or the wrong group fails.
    void TheNameMustSayTheControlsChannelAndGroup_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("letter");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("right");
        QTest::newRow("right") << "Channel C delay"
                               << "C"
                               << "Delay" << true;
        QTest::newRow("right arrow") << "Increase channel C delay"
                                     << "C"
                                     << "Delay" << true;
        QTest::newRow("unit dropped") << "Channel C amplitude"
                                      << "C"
                                      << "Amplitude (V)" << true;
        QTest::newRow("no channel page") << "Trigger threshold"
                                         << ""
                                         << "Threshold (V)" << true;
        QTest::newRow("channel A's name on page C") << "Channel A delay"
                                                    << "C"
                                                    << "Delay" << false;
        QTest::newRow("channel A's arrow on page C") << "Increase channel A delay"
                                                     << "C"
                                                     << "Delay" << false;
        QTest::newRow("no channel on page C") << "Delay"
                                              << "C"
                                              << "Delay" << false;
        QTest::newRow("two channels") << "Channel C delay from channel A"
                                      << "C"
                                      << "Delay" << false;
        QTest::newRow("a channel on the system page") << "Channel A delay"
                                                      << ""
                                                      << "Delay" << false;
        QTest::newRow("another group") << "Channel C width"
                                       << "C"
                                       << "Delay" << false;
        QTest::newRow("half the group") << "Channel C on counts"
                                        << "C"
                                        << "Duty Cycle On" << false;
    }

    void TheNameMustSayTheControlsChannelAndGroup()
    {
        QFETCH(QString, name);
        QFETCH(QString, letter);
        QFETCH(QString, caption);
        QFETCH(bool, right);
        const QStringList problems = NamePlaceProblems(name, letter, caption);
        QVERIFY2(problems.isEmpty() == right, qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // The whole walk: every control of pages B to H named as channel A's
    // (what a table keyed by the wrong channel would do) is found, page by
    // page, although every name is still unique on its page.
    void ChannelAsNamesOnOtherPagesFailTheWalk()
    {
        WindowRig rig(QStringLiteral("M438"));
        QVERIFY(ReadAndShow(rig));
        const QRegularExpression channel(QStringLiteral("\\b([Cc]hannel) [B-H]\\b"));
        int renamed = 0;
        for (QWidget* widget : rig.Form.findChildren<QWidget*>()) {
            QString name = widget->accessibleName();
            if (!name.contains(channel))
                continue;
            widget->setAccessibleName(name.replace(channel, QStringLiteral("\\1 A")));
            ++renamed;
        }
        QVERIFY(renamed > 0);
        const QStringList problems = Problems(rig.Form);
        for (const char* control : {"ChDelayAdj3", "ChEnablebox8", "MuxSelect2", "ChSyncSourceSel5"}) {
            const QString expected = QString::fromLatin1(control) + QLatin1Char('/');
            bool found = false;
            for (const QString& problem : problems)
                found = found || (problem.contains(QLatin1String("speaks of channel A on the page of channel")) &&
                                  problem.contains(QLatin1String(control)));
            QVERIFY2(found,
                     qPrintable(expected + QStringLiteral(" not found in:\n") + problems.join(QLatin1Char('\n'))));
        }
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
