/*
 * Gives assistive tools a view of a TCheckListBox as a list whose children are item interfaces,
 * one per row. An installed factory builds the list interface for each TCheckListBox. The list's
 * child() creates an item interface for a row when first asked, registers it with Qt's
 * accessibility cache and keeps its id by row in fItems, so later calls return the same object
 * while the cache holds it. Each item reads its text, geometry and state from the QListWidgetItem
 * at its row on every call, and its toggle action calls the list's ToggleItem. The constructor
 * turns each itemChanged into a checked-state change event for that row; the destructor drops that
 * connection and deletes the registered item interfaces.
 */
#include "ui/CheckListAccessible.h"

#include <QAccessibleActionInterface>
#include <QListWidgetItem>
#include <QPointer>
#include <QWindow>

#include "ui/TCheckListBox.h"

namespace {

// One item of a check list box, by its row. An item has no object of its
// own, so the interface is registered with Qt's cache by the list's.
class CheckListItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // The list is held through a QPointer, so once the widget is destroyed every accessor sees
    // null and the item reports itself invalid instead of reaching into the destroyed list.
    CheckListItemAccessible(TCheckListBox* List, int Row) : fList(List), fRow(Row) {}

    int Row() const { return fRow; }
    const TCheckListBox* List() const { return fList.data(); }

    // Valid only while the list lives and still has an item at fRow; row 5 of a list that has
    // shrunk to 3 items gives a null item, so the interface is invalid.
    bool isValid() const override { return Item() != nullptr; }
    // There is no QObject behind an item: Qt knows it only by the id it was registered under.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return fList != nullptr ? fList->window()->windowHandle() : nullptr; }

    QAccessibleInterface* childAt(int /*X*/, int /*Y*/) const override { return nullptr; }
    // The parent is whatever interface Qt's factories give for the list, which is a
    // CheckListAccessible once Install has run.
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(fList.data()); }
    QAccessibleInterface* child(int /*Index*/) const override { return nullptr; }
    // Items are leaves: no children, no hit-testing below them.
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface* /*Child*/) const override { return -1; }

    QString text(QAccessible::Text Kind) const override
    {
        const QListWidgetItem* item = Item();
        if (item == nullptr)
            return {};
        if (Kind == QAccessible::Name)
            return item->text();
        if (Kind == QAccessible::Description)
            return item->toolTip();
        return {};
    }
    void setText(QAccessible::Text /*Kind*/, const QString& /*Text*/) override {}

    QRect rect() const override
    {
        const QListWidgetItem* item = Item();
        if (item == nullptr)
            return {};
        // visualItemRect is in viewport coordinates; mapping its top-left through the viewport
        // gives the screen position that accessibility expects, with the size unchanged.
        const QRect shown = fList->visualItemRect(item);
        return {fList->viewport()->mapToGlobal(shown.topLeft()), shown.size()};
    }

    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        const QListWidgetItem* item = Item();
        // A row that no longer exists reports only invalid, with every other flag left clear.
        if (item == nullptr) {
            state.invalid = true;
            return state;
        }
        state.selectable = item->flags().testFlag(Qt::ItemIsSelectable);
        state.selected = item->isSelected();
        state.focusable = fList->focusPolicy() != Qt::NoFocus;
        // Focused only when the list itself has the focus and this row is its current item.
        state.focused = fList->hasFocus() && fList->currentItem() == item;
        state.checkable = item->flags().testFlag(Qt::ItemIsUserCheckable);
        state.checked = item->checkState() == Qt::Checked;
        state.disabled = !Usable();
        state.invisible = !fList->isVisible() || item->isHidden();
        // Offscreen when the item's rectangle misses the viewport, e.g. when it is scrolled out of
        // view, even though invisible stays false.
        state.offscreen = !fList->viewport()->rect().intersects(fList->visualItemRect(item));
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType Type) override
    {
        // Only the action interface is offered; every other type gives null.
        return Type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    // An item that could not be toggled offers no action at all, so a tool shows nothing to press.
    QStringList actionNames() const override { return Usable() ? QStringList{toggleAction()} : QStringList{}; }

    void doAction(const QString& Action) override
    {
        // Unknown action names and unusable items are ignored; the toggle goes through the list's
        // ToggleItem with this row.
        if (Action == toggleAction() && Usable())
            fList->ToggleItem(fRow);
    }

    QStringList keyBindingsForAction(const QString& Action) const override
    {
        // Space is reported as the key for toggle; any other action has no binding.
        return Action == toggleAction() ? QStringList{QStringLiteral("Space")} : QStringList{};
    }

private:
    QListWidgetItem* Item() const { return fList != nullptr ? fList->item(fRow) : nullptr; }

    // What a click on the item would do something on.
    bool Usable() const
    {
        // All four must hold: the item exists, the list and the item are enabled, and the item is
        // user-checkable.
        const QListWidgetItem* item = Item();
        return item != nullptr && fList->isEnabled() && item->flags().testFlag(Qt::ItemIsEnabled) &&
               item->flags().testFlag(Qt::ItemIsUserCheckable);
    }

    QPointer<TCheckListBox> fList;
    int fRow;
};

QAccessibleInterface* CheckListFactory(const QString& ClassName, QObject* Object)
{
    // Any other class name gives null, leaving the object to other factories or to Qt's own
    // interface.
    if (ClassName != QLatin1String(TCheckListBox::staticMetaObject.className()))
        return nullptr;
    // A null object, or one that is not a TCheckListBox, gives no interface.
    auto* list = qobject_cast<TCheckListBox*>(Object);
    return list != nullptr ? new CheckListAccessible(list) : nullptr;
}

} // namespace

CheckListAccessible::CheckListAccessible(TCheckListBox* List) : QAccessibleWidget(List, QAccessible::List)
{
    // The view tells of its items' data only as a table-model change, which
    // Qt 6.4's bridge drops; a check mark's change is a state change of the item.
    fCheckConnection = QObject::connect(List, &QListWidget::itemChanged, List, [List](QListWidgetItem* Item) {
        // No event is built while no assistive tool is listening.
        if (!QAccessible::isActive())
            return;
        QAccessible::State changed;
        // Only the checked flag is set: the event says which state changed, and the tool reads the
        // new value back from the item's state().
        changed.checked = true;
        QAccessibleStateChangeEvent event(List, changed);
        // The child index is the item's row, the same index child() uses, so the event points at
        // that row's item interface.
        event.setChild(List->row(Item));
        QAccessible::updateAccessibility(&event);
    });
}

CheckListAccessible::~CheckListAccessible()
{
    // Dropped first, so no further check change is reported for a list whose interface is going.
    QObject::disconnect(fCheckConnection);
    // Qt's cache owns the item interfaces, so they are released through it by id instead of being
    // deleted directly.
    for (const QAccessible::Id id : std::as_const(fItems))
        QAccessible::deleteAccessibleInterface(id);
}

void CheckListAccessible::Install()
{
    // Qt adds a factory only once, however often it is installed.
    QAccessible::installFactory(CheckListFactory);
}

TCheckListBox* CheckListAccessible::List() const
{
    // widget() is the TCheckListBox the factory passed to the constructor, so the static_cast
    // holds.
    return static_cast<TCheckListBox*>(widget());
}

int CheckListAccessible::childCount() const
{
    // One child per row, hidden rows included.
    return List()->count();
}

QAccessibleInterface* CheckListAccessible::child(int Index) const
{
    // A negative row, or one at or past the count, gives null without creating anything.
    if (Index < 0 || Index >= List()->count())
        return nullptr;
    // A stored id is reused only while Qt's cache still holds an interface for it; otherwise a new
    // interface is made and its id replaces the old entry.
    if (const auto known = fItems.constFind(Index); known != fItems.constEnd()) {
        if (QAccessibleInterface* item = QAccessible::accessibleInterface(*known))
            return item;
    }
    auto* item = new CheckListItemAccessible(List(), Index);
    fItems.insert(Index, QAccessible::registerAccessibleInterface(item));
    return item;
}

int CheckListAccessible::indexOfChild(const QAccessibleInterface* Child) const
{
    // Only item interfaces of this same list count; an interface from another list, or one whose
    // row no longer exists, gives -1.
    const auto* item = dynamic_cast<const CheckListItemAccessible*>(Child);
    if (item == nullptr || item->List() != List() || !item->isValid())
        return -1;
    return item->Row();
}

QAccessibleInterface* CheckListAccessible::childAt(int X, int Y) const
{
    const TCheckListBox* list = List();
    // X and Y are screen coordinates, mapped into the viewport where itemAt works; a point over no
    // item gives null.
    const QListWidgetItem* item = list->itemAt(list->viewport()->mapFromGlobal(QPoint(X, Y)));
    return item != nullptr ? child(list->row(item)) : nullptr;
}

QAccessibleInterface* CheckListAccessible::focusChild() const
{
    const TCheckListBox* list = List();
    // The current row's item gets the focus only while the list holds it and has a current row
    // (currentRow is -1 when there is none); otherwise the base class decides.
    if (list->hasFocus() && list->currentRow() >= 0)
        return child(list->currentRow());
    return QAccessibleWidget::focusChild();
}
