#pragma once

#include <QListWidget>

// A list of check-marked items laid out in columns, filled column by column
// (top to bottom, then the next column), as the channel multiplexer lists are.
// Changing a check mark by program raises nothing; an operator's click on an
// item (or Space on the current item) raises OnClick, whether or not a check
// mark changed.
class TCheckListBox : public QListWidget {
    Q_OBJECT

public:
    explicit TCheckListBox(QWidget* parent = nullptr);

    int Columns() const { return fColumns; }
    void setColumns(int NewValue);
    int ItemHeight() const { return fItemHeight; }
    void setItemHeight(int NewValue);

    // Appends checkable, unchecked items (shown partial while unread).
    void AddItems(const QStringList& Texts);
    bool Checked(int Index) const;
    void setChecked(int Index, bool NewValue);
    // What a click on an item's check mark does, for a click without a
    // pointer (an assistive tool's Toggle): the item becomes the current
    // one, its mark flips and OnClick is raised. Nothing on a disabled list
    // or item.
    void ToggleItem(int Index);

    // Our own: the marks are not the generator's (the setting was not read).
    // Every item then shows a partial mark and says so in its tooltip; the
    // marks written meanwhile (setChecked) are kept underneath and shown
    // again when the list is no longer unread. The operator's click that
    // sets an item ends the unread state at once, WYSIWYG: that item as the
    // click left it, every other item unticked, and OnClick is raised. A
    // click that sets nothing on an unread list raises nothing: there is no
    // mask the operator chose.
    bool IsUnread() const { return fUnread; }
    void SetUnread(bool NewValue);

signals:
    void OnClick();

protected:
    void resizeEvent(QResizeEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;

private:
    void UpdateGrid();
    // Raises OnClick for an operator's click, ending the unread state first.
    void Clicked();

    int fColumns = 1;
    int fItemHeight = 17;
    bool fUnread = false;
};
