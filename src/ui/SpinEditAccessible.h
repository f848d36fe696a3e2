#pragma once

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QMetaObject>

#include "ui/ReadOnlyAccessibleText.h"

class TPlusSpinEdit;

// What assistive tools see of a spin edit: a spin box whose value is the
// control's Value, spoken as people say it, in engineering form with the
// unit's name and the step the arrows take at the selected digit ("12.5
// microseconds, step 1 nanosecond"; model/SpokenNames), with its range and
// that step, and whose two arrow buttons are its children. Every announced
// change is passed on to the screen reader as a value change. The spoken
// value is also the control's read-only text, which is where a screen reader
// on Linux finds it; the control itself keeps showing its digit groups.
// Moving the selected digit (Left, Right, a click) while the control has the
// focus says the new step through the description, as a note.
//
// A value an assistive tool writes is held against the control as a value
// typed into its line editor is (model/ValueEntry): clamped to the range,
// rounded to the nearest step its arrows reach, then set through setValue(),
// so it is one ordinary change, announced once, sent once. Whatever is not
// taken as written (clamped, rounded, refused, or set back by the window) is
// said: the description becomes a note that names what happened and the
// value now set, followed by the control's hint; the description change is
// passed on, and the note is also announced (TAnnouncer), since Orca 43 does
// not speak a description change that comes through Qt 6.4's bridge. The
// note stands until the value changes some other way.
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

    // Sets the note ("" for none) and tells the screen reader the
    // description changed. The whole-value entry tells its word this way
    // when it closes without sending.
    void ShowNote(const QString& Note);
    // The interface Qt hands out for `Spin`, when it is this kind.
    static SpinEditAccessible* Of(TPlusSpinEdit* Spin);

private:
    TPlusSpinEdit* Spin() const;

    QMetaObject::Connection fChangeConnection;
    QMetaObject::Connection fStepConnection;
    QString fNote;
    bool fWriting = false; // a write of an assistive tool is under way
};
