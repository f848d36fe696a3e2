#include "ui/TCheckListBox.h"

#include "settings/SettingControls.h"

#include <QKeyEvent>

#include <algorithm>

namespace {

// While the list is unread, each item keeps its own mark and tooltip here.
constexpr int kMarkRole = Qt::UserRole + 1;
constexpr int kToolTipRole = Qt::UserRole + 2;

QString UnreadToolTip(const QString& own)
{
    return own.isEmpty() ? NotReadNote() : NotReadNote() + QLatin1Char('\n') + own;
}

void ShowUnread(QListWidgetItem* row)
{
    row->setData(kMarkRole, int(row->checkState()));
    row->setData(kToolTipRole, row->toolTip());
    row->setCheckState(Qt::PartiallyChecked);
    row->setToolTip(UnreadToolTip(row->toolTip()));
}

// `mark`: the mark the item shows from now on.
void ShowRead(QListWidgetItem* row, Qt::CheckState mark)
{
    row->setToolTip(row->data(kToolTipRole).toString());
    row->setData(kMarkRole, QVariant());
    row->setData(kToolTipRole, QVariant());
    row->setCheckState(mark);
}

} // namespace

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
    connect(this, &QListWidget::itemClicked, this, &TCheckListBox::Clicked);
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
        if (fUnread)
            ShowUnread(item);
    }
}

bool TCheckListBox::Checked(int Index) const
{
    const QListWidgetItem* row = item(Index);
    if (row == nullptr)
        return false;
    if (fUnread)
        return row->data(kMarkRole).toInt() == Qt::Checked;
    return row->checkState() == Qt::Checked;
}

void TCheckListBox::setChecked(int Index, bool NewValue)
{
    QListWidgetItem* row = item(Index);
    if (row == nullptr)
        return;
    const Qt::CheckState mark = NewValue ? Qt::Checked : Qt::Unchecked;
    if (fUnread)
        row->setData(kMarkRole, int(mark));
    else
        row->setCheckState(mark);
}

void TCheckListBox::SetUnread(bool NewValue)
{
    if (NewValue == fUnread)
        return;
    fUnread = NewValue;
    for (int i = 0; i < count(); ++i) {
        QListWidgetItem* row = item(i);
        if (fUnread)
            ShowUnread(row);
        else
            ShowRead(row, Qt::CheckState(row->data(kMarkRole).toInt()));
    }
}

void TCheckListBox::ToggleItem(int Index)
{
    QListWidgetItem* row = item(Index);
    if (row == nullptr || !isEnabled() || !row->flags().testFlag(Qt::ItemIsEnabled) ||
        !row->flags().testFlag(Qt::ItemIsUserCheckable))
        return;
    setCurrentItem(row);
    row->setCheckState(row->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    Clicked();
}

void TCheckListBox::Clicked()
{
    if (fUnread) {
        bool set = false;
        for (int i = 0; i < count(); ++i)
            set = set || item(i)->checkState() != Qt::PartiallyChecked;
        if (!set)
            return;
        // What the operator sees is what goes out: the item clicked as it is
        // now, the others unticked rather than a mark nobody read.
        fUnread = false;
        for (int i = 0; i < count(); ++i) {
            QListWidgetItem* row = item(i);
            ShowRead(row, row->checkState() == Qt::PartiallyChecked ? Qt::Unchecked : row->checkState());
        }
    }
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
        Clicked();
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
