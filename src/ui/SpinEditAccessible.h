#pragma once

#include <QAccessibleTextInterface>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QMetaObject>

class TPlusSpinEdit;

// What assistive tools see of a spin edit: a spin box whose value is the
// control's Value, spoken as the digits shown plus the unit ("1.500000000 s"),
// with its range and the current step, and whose two arrow buttons are its
// children. A value an assistive tool writes goes through setValue(), so it is
// one ordinary change: clamped to the range, announced once, sent once.
// Every announced change is passed on to the screen reader as a value change.
//
// The spoken value is also offered as the control's read-only text: Qt 6.4's
// bridge to AT-SPI carries only the number of a value, and a screen reader on
// Linux reads a spin button's text, so that is where the unit reaches it.
class SpinEditAccessible : public QAccessibleWidget, public QAccessibleValueInterface, public QAccessibleTextInterface {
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

    // The text is the spoken value; the operator works digits, not a caret,
    // so there is no selection and the caret stays at the start.
    QString text(int StartOffset, int EndOffset) const override;
    int characterCount() const override;
    void selection(int SelectionIndex, int* StartOffset, int* EndOffset) const override;
    int selectionCount() const override { return 0; }
    void addSelection(int /*StartOffset*/, int /*EndOffset*/) override {}
    void removeSelection(int /*SelectionIndex*/) override {}
    void setSelection(int /*SelectionIndex*/, int /*StartOffset*/, int /*EndOffset*/) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int /*Position*/) override {}
    QRect characterRect(int /*Offset*/) const override { return {}; }
    int offsetAtPoint(const QPoint& /*Point*/) const override { return -1; }
    void scrollToSubstring(int /*StartIndex*/, int /*EndIndex*/) override {}
    QString attributes(int Offset, int* StartOffset, int* EndOffset) const override;

private:
    TPlusSpinEdit* Spin() const;

    QMetaObject::Connection fChangeConnection;
};
