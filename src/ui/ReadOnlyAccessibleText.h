#pragma once

#include <QAccessibleTextInterface>

// A control's value offered to assistive tools as read-only text as well.
// Qt 6.4's bridge to AT-SPI carries a spin box's value only as a number and a
// drop-down list's chosen entry not at all (Qt names the list by it instead),
// while screen readers on Linux read such a control's text as its value. There
// is no caret and no selection: the operator works the control, not the text.
class ReadOnlyAccessibleText : public QAccessibleTextInterface {
public:
    // The text offered: the value as spoken.
    virtual QString ReadOnlyText() const = 0;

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
};
