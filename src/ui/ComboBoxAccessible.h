#pragma once

#include <QAccessibleWidget>

#include "ui/ReadOnlyAccessibleText.h"

class QComboBox;

// What assistive tools see of a drop-down list: its accessible name, with the
// chosen entry as its value. Qt's own interface on Linux names a list by its
// chosen entry ("Normal", "T0") whatever name it was given, leaving the
// operator of a screen reader to guess which of the 26 lists of the main
// window has the focus. A list without an accessible name is named by its
// entry as before. Apart from the name this interface behaves as Qt's own:
// the popup list (and the line of an editable list) are its children, and
// "press" or "show menu" opens and closes the popup. The chosen entry is also
// the list's read-only text, where a screen reader on Linux finds it now that
// the name is the name.
class ComboBoxAccessible : public QAccessibleWidget, public ReadOnlyAccessibleText {
public:
    explicit ComboBoxAccessible(QComboBox* Combo);

    // Makes Qt hand out this interface for every QComboBox created from here
    // on, or first asked for; calling it again changes nothing. The name is
    // read when asked, so it may be given after the interface exists.
    static void Install();

    void* interface_cast(QAccessible::InterfaceType Type) override;
    QString text(QAccessible::Text Kind) const override;
    QString ReadOnlyText() const override { return text(QAccessible::Value); }
    using ReadOnlyAccessibleText::text;
    int childCount() const override;
    QAccessibleInterface* child(int Index) const override;
    int indexOfChild(const QAccessibleInterface* Child) const override;
    QAccessibleInterface* childAt(int X, int Y) const override;
    QAccessibleInterface* focusChild() const override;

    QStringList actionNames() const override;
    void doAction(const QString& ActionName) override;
    QStringList keyBindingsForAction(const QString& ActionName) const override;

private:
    QComboBox* Combo() const;
};
