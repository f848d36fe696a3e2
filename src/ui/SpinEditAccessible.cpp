#include "ui/SpinEditAccessible.h"

#include <QAbstractButton>
#include <QAccessible>

#include <cmath>

#include "model/SpokenNames.h"
#include "model/ValueEntry.h"
#include "settings/SettingControls.h"
#include "ui/TAnnouncer.h"
#include "ui/TPlusSpinEdit.h"

namespace {

// A spin edit's arrow button: a push button whose Press steps its control.
// Which arrow it is, is asked at the press: Qt may want the interface while
// the control is still making its buttons.
class SpinButtonAccessible : public QAccessibleWidget {
public:
    explicit SpinButtonAccessible(QAbstractButton* Button) : QAccessibleWidget(Button, QAccessible::Button) {}

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.pressed = Button()->isDown();
        // Greyed with its control, whose own flag leaves the buttons enabled.
        if (const TPlusSpinEdit* spin = Spin(); spin != nullptr && !spin->Enabled())
            state.disabled = true;
        return state;
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (widget()->isEnabled())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& Action) override
    {
        if (Action != pressAction()) {
            QAccessibleWidget::doAction(Action);
            return;
        }
        TPlusSpinEdit* spin = Spin();
        if (spin != nullptr && (Button() == spin->UpButton() || Button() == spin->DownButton()))
            spin->ClickSpinButton(Button() == spin->UpButton());
    }

private:
    QAbstractButton* Button() const { return static_cast<QAbstractButton*>(widget()); }
    TPlusSpinEdit* Spin() const { return qobject_cast<TPlusSpinEdit*>(widget()->parent()); }
};

QAccessibleInterface* SpinEditFactory(const QString& ClassName, QObject* Object)
{
    if (ClassName == QLatin1String(TPlusSpinEdit::staticMetaObject.className())) {
        auto* spin = qobject_cast<TPlusSpinEdit*>(Object);
        return spin != nullptr ? new SpinEditAccessible(spin) : nullptr;
    }
    // The spin edit's only push buttons are its two arrows.
    if (ClassName == QLatin1String("QPushButton")) {
        auto* button = qobject_cast<QAbstractButton*>(Object);
        if (button != nullptr && qobject_cast<TPlusSpinEdit*>(button->parent()) != nullptr)
            return new SpinButtonAccessible(button);
    }
    return nullptr;
}

} // namespace

SpinEditAccessible::SpinEditAccessible(TPlusSpinEdit* Spin) : QAccessibleWidget(Spin, QAccessible::SpinBox)
{
    // Qt keeps one interface per control for the control's life, so this is
    // the control's one link to the screen reader's value announcements.
    fChangeConnection = QObject::connect(Spin, &TPlusSpinEdit::OnChange, Spin, [this, Spin] {
        // A note is about the write that made it; any other change ends it.
        if (!fWriting)
            ShowNote(QString());
        if (!QAccessible::isActive())
            return;
        QAccessibleValueChangeEvent event(Spin, Spin->Value());
        QAccessible::updateAccessibility(&event);
    });
    // The program writes steps too (ranges at a reading); only the
    // operator's choice of digit, made with the focus here, is said.
    fStepConnection = QObject::connect(Spin, &TPlusSpinEdit::OnSetIncrement, Spin, [this, Spin] {
        if (!Spin->hasFocus())
            return;
        QString step = SpokenStep(Spin->Increment(), Spin->Unit());
        step[0] = step[0].toUpper();
        ShowNote(step + QLatin1Char('.'));
    });
}

SpinEditAccessible::~SpinEditAccessible()
{
    QObject::disconnect(fChangeConnection);
    QObject::disconnect(fStepConnection);
}

SpinEditAccessible* SpinEditAccessible::Of(TPlusSpinEdit* Spin)
{
    return dynamic_cast<SpinEditAccessible*>(QAccessible::queryAccessibleInterface(Spin));
}

void SpinEditAccessible::Install()
{
    // Qt adds a factory only once, however often it is installed.
    QAccessible::installFactory(SpinEditFactory);
}

TPlusSpinEdit* SpinEditAccessible::Spin() const
{
    return static_cast<TPlusSpinEdit*>(widget());
}

void* SpinEditAccessible::interface_cast(QAccessible::InterfaceType Type)
{
    if (Type == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface*>(this);
    if (Type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(static_cast<ReadOnlyAccessibleText*>(this));
    return QAccessibleWidget::interface_cast(Type);
}

QString SpinEditAccessible::text(QAccessible::Text Kind) const
{
    if (Kind == QAccessible::Value)
        return EngineeringValue(Spin()->Value(), Spin()->Decimals(), Spin()->Unit(), UnitWords::Names) +
               QStringLiteral(", ") + SpokenStep(Spin()->Increment(), Spin()->Unit());
    if (Kind == QAccessible::Description && (!fNote.isEmpty() || Spin()->IsUnread())) {
        QString hint = QAccessibleWidget::text(Kind);
        // An unread value is said before the hint, unless the hint (the
        // window's tooltip) says it already.
        if (Spin()->IsUnread() && !hint.contains(NotReadShown(), Qt::CaseInsensitive))
            hint = hint.isEmpty() ? NotReadNote() : NotReadNote() + QLatin1Char(' ') + hint;
        if (fNote.isEmpty())
            return hint;
        return hint.isEmpty() ? fNote : fNote + QLatin1Char(' ') + hint;
    }
    return QAccessibleWidget::text(Kind);
}

void SpinEditAccessible::ShowNote(const QString& Note)
{
    if (Note.isEmpty() && fNote.isEmpty())
        return;
    // The same note again is said again: it is about a new write.
    fNote = Note;
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(Spin(), QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
    // Qt 6.4's bridge passes a description change on with the object where
    // the new text belongs, and Orca 43 speaks nothing for it: the note is
    // announced as well.
    TAnnouncer::Announce(Spin(), Note);
}

QAccessible::State SpinEditAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    // The control's own enabled flag greys it and makes it ignore the
    // operator while Tab still reaches it: unavailable, yet focusable.
    if (!Spin()->Enabled())
        state.disabled = true;
    return state;
}

QVariant SpinEditAccessible::currentValue() const
{
    return Spin()->Value();
}

void SpinEditAccessible::setCurrentValue(const QVariant& Value)
{
    // An assistive tool writes for the operator, so it meets the same
    // refusals as the operator's keys, and the same limits and steps as a
    // value typed into the control's line editor.
    TPlusSpinEdit* spin = Spin();
    bool ok = false;
    const double value = Value.toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        ShowNote(QStringLiteral("Not changed: not a number."));
        return;
    }
    if (!spin->Enabled() || !spin->isEnabled()) {
        ShowNote(QStringLiteral("Not changed: unavailable now."));
        return;
    }
    const double resolution = EntryResolution(spin->Decimals(), spin->SavedIncrement());
    const ResolvedValue resolved =
        ResolveTypedValue(value, EntryLimits{spin->MinValue(), spin->MaxValue(), resolution});
    // A step added in binary (the bridge's own Increase and Decrease add the
    // step size to the value) lands a few units of the last place beside the
    // decimal step it stands for: that is a step, not a value between two.
    const bool between =
        resolved.Outcome == EntryOutcome::Rounded && std::fabs(resolved.Value - value) > 1e-6 * resolution;
    fWriting = true;
    spin->setValue(resolved.Value);
    fWriting = false;

    const double now = spin->Value();
    const QString shown = EntryValueText(now, spin->Decimals(), spin->Unit());
    // The window's handler may still set a value back it cannot send.
    if (now != resolved.Value) {
        ShowNote(QStringLiteral("Not taken: kept ") + shown + QLatin1Char('.'));
        return;
    }
    switch (resolved.Outcome) {
    case EntryOutcome::Clamped:
        ShowNote((resolved.Side == ClampSide::Minimum ? QStringLiteral("Below the minimum, set to ")
                                                      : QStringLiteral("Above the maximum, set to ")) +
                 shown + QLatin1Char('.'));
        break;
    case EntryOutcome::Rounded:
        ShowNote(between ? QStringLiteral("Between two steps, rounded to ") + shown + QLatin1Char('.') : QString());
        break;
    case EntryOutcome::Exact:
    case EntryOutcome::Refused:
        ShowNote(QString());
        break;
    }
}

QVariant SpinEditAccessible::maximumValue() const
{
    return Spin()->MaxValue();
}

QVariant SpinEditAccessible::minimumValue() const
{
    return Spin()->MinValue();
}

QVariant SpinEditAccessible::minimumStepSize() const
{
    return Spin()->Increment();
}
