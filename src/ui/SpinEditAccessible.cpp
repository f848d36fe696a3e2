#include "ui/SpinEditAccessible.h"

#include <QAccessible>

#include <cmath>

#include "model/SpokenNames.h"
#include "ui/TPlusSpinEdit.h"

namespace {

QAccessibleInterface* SpinEditFactory(const QString& ClassName, QObject* Object)
{
    if (ClassName != QLatin1String(TPlusSpinEdit::staticMetaObject.className()))
        return nullptr;
    auto* spin = qobject_cast<TPlusSpinEdit*>(Object);
    return spin != nullptr ? new SpinEditAccessible(spin) : nullptr;
}

} // namespace

SpinEditAccessible::SpinEditAccessible(TPlusSpinEdit* Spin) : QAccessibleWidget(Spin, QAccessible::SpinBox)
{
    // Qt keeps one interface per control for the control's life, so this is
    // the control's one link to the screen reader's value announcements.
    fChangeConnection = QObject::connect(Spin, &TPlusSpinEdit::OnChange, Spin, [Spin] {
        if (!QAccessible::isActive())
            return;
        QAccessibleValueChangeEvent event(Spin, Spin->Value());
        QAccessible::updateAccessibility(&event);
    });
}

SpinEditAccessible::~SpinEditAccessible()
{
    QObject::disconnect(fChangeConnection);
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
        return SpokenValue(Spin()->Text(), Spin()->Unit());
    return QAccessibleWidget::text(Kind);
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
    // refusals as the operator's keys: nothing on a greyed control, nothing
    // that is no finite number.
    bool ok = false;
    const double value = Value.toDouble(&ok);
    if (!ok || !std::isfinite(value) || !Spin()->Enabled() || !Spin()->isEnabled())
        return;
    Spin()->setValue(value);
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
