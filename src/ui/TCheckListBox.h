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

    // Appends checkable, unchecked items.
    void AddItems(const QStringList& Texts);
    bool Checked(int Index) const;
    void setChecked(int Index, bool NewValue);
    // What a click on an item's check mark does, for a click without a
    // pointer (an assistive tool's Toggle): the item becomes the current
    // one, its mark flips and OnClick is raised. Nothing on a disabled list
    // or item.
    void ToggleItem(int Index);

signals:
    void OnClick();

protected:
    void resizeEvent(QResizeEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;

private:
    void UpdateGrid();

    int fColumns = 1;
    int fItemHeight = 17;
};
