#include "ui/TCheckListBox.h"

#include <QKeyEvent>

#include <algorithm>

TCheckListBox::TCheckListBox(QWidget* parent) : QListWidget(parent)
{
    setFlow(QListView::TopToBottom);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A thin frame leaves room for two rows of items in the 36-pixel design height.
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    setLineWidth(1);
    connect(this, &QListWidget::itemClicked, this, [this] { emit OnClick(); });
    UpdateGrid();
}

void TCheckListBox::setColumns(int NewValue)
{
    NewValue = std::max(1, NewValue);
    if (NewValue == fColumns)
        return;
    fColumns = NewValue;
    UpdateGrid();
}

void TCheckListBox::setItemHeight(int NewValue)
{
    NewValue = std::max(1, NewValue);
    if (NewValue == fItemHeight)
        return;
    fItemHeight = NewValue;
    UpdateGrid();
}

void TCheckListBox::AddItems(const QStringList& Texts)
{
    for (const QString& text : Texts) {
        auto* item = new QListWidgetItem(text, this);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

bool TCheckListBox::Checked(int Index) const
{
    const QListWidgetItem* row = item(Index);
    return row != nullptr && row->checkState() == Qt::Checked;
}

void TCheckListBox::setChecked(int Index, bool NewValue)
{
    if (QListWidgetItem* row = item(Index))
        row->setCheckState(NewValue ? Qt::Checked : Qt::Unchecked);
}

void TCheckListBox::ToggleItem(int Index)
{
    QListWidgetItem* row = item(Index);
    if (row == nullptr || !isEnabled() || !row->flags().testFlag(Qt::ItemIsEnabled) ||
        !row->flags().testFlag(Qt::ItemIsUserCheckable))
        return;
    setCurrentItem(row);
    row->setCheckState(row->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    emit OnClick();
}

void TCheckListBox::resizeEvent(QResizeEvent* Event)
{
    QListWidget::resizeEvent(Event);
    UpdateGrid();
}

void TCheckListBox::keyPressEvent(QKeyEvent* Event)
{
    // Space toggles the current item's check mark, the keyboard's click.
    const bool toggles = Event->key() == Qt::Key_Space && currentItem() != nullptr;
    QListWidget::keyPressEvent(Event);
    if (toggles)
        emit OnClick();
}

void TCheckListBox::UpdateGrid()
{
    // As many rows as whole items fit; the list view wraps a column as soon as
    // the next item would reach the last pixel row, so a column of n items
    // needs n * height + 1 pixels: the rows give up that pixel when needed.
    const int viewHeight = viewport()->height();
    const int rows = std::max(1, viewHeight / fItemHeight);
    const int rowHeight = std::max(1, std::min(fItemHeight, (viewHeight - 1) / rows));
    const int columnWidth = std::max(1, viewport()->width() / fColumns);
    setGridSize(QSize(columnWidth, rowHeight));
}
