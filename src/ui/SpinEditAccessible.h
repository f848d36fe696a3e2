#pragma once

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QMetaObject>

#include "ui/ReadOnlyAccessibleText.h"

class TPlusSpinEdit;

// What assistive tools see of a spin edit: a spin box whose value is the
// control's Value, spoken as the digits shown plus the unit ("1.500000000 s"),
// with its range and the current step, and whose two arrow buttons are its
// children. Every announced change is passed on to the screen reader as a
// value change. The spoken value is also the control's read-only text, which
// is where a screen reader on Linux finds the unit.
//
// A value an assistive tool writes is held against the control as a value
// typed into its line editor is (model/ValueEntry): clamped to the range,
// rounded to the nearest step its arrows reach, then set through setValue(),
// so it is one ordinary change, announced once, sent once. Whatever is not
// taken as written (clamped, rounded, refused, or set back by the window) is
// said: the description becomes a note that names what happened and the
// value now set, followed by the control's hint, and Qt 6.4's bridge passes
// the description change on, which screen readers speak for the focused
// control. The note stands until the value changes some other way.
//
// The arrow buttons get an interface of their own here too: Qt's press of a
// button is a click without a pointer, which the spin edit's buttons (worked
// by their mouse events) would not feel; their Press steps as a click does.
class SpinEditAccessible : public QAccessibleWidget, public QAccessibleValueInterface, public ReadOnlyAccessibleText {
public:
    explicit SpinEditAccessible(TPlusSpinEdit* Spin);
    ~SpinEditAccessible() override;

    // Makes Qt hand out this interface for every TPlusSpinEdit, and the
    // pressable one for its arrow buttons; calling it again changes nothing.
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
    // Sets the note ("" for none) and tells the screen reader the
    // description changed.
    void ShowNote(const QString& Note);

    QMetaObject::Connection fChangeConnection;
    QString fNote;
    bool fWriting = false; // a write of an assistive tool is under way
};
