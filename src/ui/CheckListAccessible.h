#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QMetaObject>

class TCheckListBox;

// What assistive tools see of a check list box (the channel multiplexers): a
// list whose children are its items, each a checkable list item named by its
// text, whose Toggle action ticks or unticks it as a click on its check mark
// does (the list raises OnClick, so the window sends the new mask). Qt's own
// interface for a list offers a Toggle that only selects the item. A check
// mark that changes, however, is passed on to the screen reader as a change
// of the item's checked state.
class CheckListAccessible : public QAccessibleWidget {
public:
    explicit CheckListAccessible(TCheckListBox* List);
    ~CheckListAccessible() override;

    // Makes Qt hand out this interface for every TCheckListBox; calling it
    // again changes nothing.
    static void Install();

    int childCount() const override;
    QAccessibleInterface* child(int Index) const override;
    int indexOfChild(const QAccessibleInterface* Child) const override;
    QAccessibleInterface* childAt(int X, int Y) const override;
    QAccessibleInterface* focusChild() const override;

private:
    TCheckListBox* List() const;

    // The item interfaces handed out, by row; Qt's cache owns them once
    // registered, and they go with this interface.
    mutable QHash<int, QAccessible::Id> fItems;
    QMetaObject::Connection fCheckConnection;
};
