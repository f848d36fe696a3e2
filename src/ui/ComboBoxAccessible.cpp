/*
 * Gives assistive tools a combo box interface that names the box by its accessible name and
 * reports the chosen entry as its value and read-only text. Install registers a factory that
 * builds it for QComboBox objects. Every method reads the combo box live through Combo(), so
 * nothing is cached. The children are the popup view at index 0 and, for an editable box, its line
 * edit at index 1. The press and show-menu actions both open or close the popup.
 */
#include "ui/ComboBoxAccessible.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>

namespace {

QAccessibleInterface* ComboBoxFactory(const QString& ClassName, QObject* Object)
{
    // Any other class name gives null, so other factories or Qt's own interface answer for it.
    if (ClassName != QLatin1String(QComboBox::staticMetaObject.className()))
        return nullptr;
    auto* combo = qobject_cast<QComboBox*>(Object);
    return combo != nullptr ? new ComboBoxAccessible(combo) : nullptr;
}

} // namespace

ComboBoxAccessible::ComboBoxAccessible(QComboBox* Combo) : QAccessibleWidget(Combo, QAccessible::ComboBox) {}

void ComboBoxAccessible::Install()
{
    QAccessible::installFactory(ComboBoxFactory);
}

QComboBox* ComboBoxAccessible::Combo() const
{
    return static_cast<QComboBox*>(widget());
}

void* ComboBoxAccessible::interface_cast(QAccessible::InterfaceType Type)
{
    // Casting through ReadOnlyAccessibleText first makes the returned pointer address that base's
    // text interface, whose text comes from ReadOnlyText.
    if (Type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(static_cast<ReadOnlyAccessibleText*>(this));
    return QAccessibleWidget::interface_cast(Type);
}

QString ComboBoxAccessible::text(QAccessible::Text Kind) const
{
    switch (Kind) {
    case QAccessible::Name:
        // An empty accessible name falls back to the current entry's text.
        if (!Combo()->accessibleName().isEmpty())
            return Combo()->accessibleName();
        return Combo()->currentText();
    case QAccessible::Value:
        // What the list shows: a list without a chosen entry shows its
        // design text ("Force", "Disabled") until one is chosen.
        if (Combo()->isEditable())
            return Combo()->lineEdit()->text();
        // currentIndex is -1 while nothing is chosen; then the placeholder text is reported in
        // place of an empty value.
        return Combo()->currentIndex() >= 0 ? Combo()->currentText() : Combo()->placeholderText();
    default:
        return QAccessibleWidget::text(Kind);
    }
}

int ComboBoxAccessible::childCount() const
{
    // Matches child(): the view alone for a plain box, the view and the line edit for an editable
    // one.
    return Combo()->isEditable() ? 2 : 1;
}

QAccessibleInterface* ComboBoxAccessible::child(int Index) const
{
    if (Index == 0)
        return QAccessible::queryAccessibleInterface(Combo()->view());
    if (Index == 1 && Combo()->isEditable())
        return QAccessible::queryAccessibleInterface(Combo()->lineEdit());
    return nullptr;
}

int ComboBoxAccessible::indexOfChild(const QAccessibleInterface* Child) const
{
    if (Child == nullptr)
        return -1;
    // Children are matched by the QObject behind them, so any interface for the view or the line
    // is recognized.
    if (Child->object() == Combo()->view())
        return 0;
    if (Combo()->isEditable() && Child->object() == Combo()->lineEdit())
        return 1;
    return -1;
}

QAccessibleInterface* ComboBoxAccessible::childAt(int X, int Y) const
{
    // A non-editable box reports no child under a point; its popup view is never hit-tested.
    if (!Combo()->isEditable())
        return nullptr;
    QLineEdit* line = Combo()->lineEdit();
    // X and Y are screen coordinates, mapped into the line edit and checked against its rectangle.
    const QPoint local = line->mapFromGlobal(QPoint(X, Y));
    return line->rect().contains(local) ? child(1) : nullptr;
}

QAccessibleInterface* ComboBoxAccessible::focusChild() const
{
    // An editable list hands its focus on to nobody (it is its line's focus
    // proxy), yet the line is where the typing goes.
    return Combo()->isEditable() ? child(1) : nullptr;
}

QStringList ComboBoxAccessible::actionNames() const
{
    return {showMenuAction(), pressAction()};
}

void ComboBoxAccessible::doAction(const QString& ActionName)
{
    if (ActionName != showMenuAction() && ActionName != pressAction())
        return;
    // Both actions toggle the popup: hidden while the view shows, shown otherwise.
    if (Combo()->view()->isVisible())
        Combo()->hidePopup();
    else
        Combo()->showPopup();
}

QStringList ComboBoxAccessible::keyBindingsForAction(const QString& /*ActionName*/) const
{
    // Neither action reports a key binding.
    return {};
}
