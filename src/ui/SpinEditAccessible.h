#pragma once

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QMetaObject>

#include "ui/ReadOnlyAccessibleText.h"

class TPlusSpinEdit;

// What assistive tools see of a spin edit: a spin box whose value is the
// control's Value, spoken as the digits shown plus the unit ("1.500000000 s"),
// with its range and the current step, and whose two arrow buttons are its
// children. A value an assistive tool writes goes through setValue(), so it is
// one ordinary change: clamped to the range, announced once, sent once.
// Every announced change is passed on to the screen reader as a value change.
// The spoken value is also the control's read-only text, which is where a
// screen reader on Linux finds the unit.
class SpinEditAccessible : public QAccessibleWidget, public QAccessibleValueInterface, public ReadOnlyAccessibleText {
public:
    explicit SpinEditAccessible(TPlusSpinEdit* Spin);
    ~SpinEditAccessible() override;

    // Makes Qt hand out this interface for every TPlusSpinEdit; calling it
    // again changes nothing.
    static void Install();

    void* interface_cast(QAccessible::InterfaceType Type) override;
    QString text(QAccessible::Text Kind) const override;
    QAccessible::State state() const override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant& Value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

    QString ReadOnlyText() const override { return text(QAccessible::Value); }
    using ReadOnlyAccessibleText::text;

private:
    TPlusSpinEdit* Spin() const;

    QMetaObject::Connection fChangeConnection;
};
