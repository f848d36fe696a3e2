#include "ui/WordEntry.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace {

// The entry carries the word under this role; the list's own entries carry
// nothing there.
constexpr int kWordRole = Qt::UserRole + 41;

int EntryIndex(const QComboBox* list)
{
    if (list == nullptr || list->count() == 0)
        return -1;
    const int last = list->count() - 1;
    return list->itemData(last, kWordRole).isValid() ? last : -1;
}

} // namespace

namespace WordEntry {

QString Text(const QString& word)
{
    return word + QStringLiteral(" (unknown to this panel)");
}

void Show(QComboBox* list, const QString& word)
{
    if (list == nullptr)
        return;
    const QSignalBlocker quiet(list);
    Drop(list);
    list->addItem(Text(word));
    const int index = list->count() - 1;
    list->setItemData(index, word, kWordRole);
    list->setItemData(index, Text(word), Qt::ToolTipRole);
    list->setCurrentIndex(index);
}

void Drop(QComboBox* list)
{
    const int index = EntryIndex(list);
    if (index < 0)
        return;
    // Dropping the selected entry would select its neighbour; a list without
    // a value read shows none.
    const bool selected = list->currentIndex() == index;
    list->removeItem(index);
    if (selected)
        list->setCurrentIndex(-1);
}

bool Chosen(const QComboBox* list)
{
    const int index = EntryIndex(list);
    return index >= 0 && list->currentIndex() == index;
}

bool OperatorChoseWord(QComboBox* list)
{
    if (Chosen(list))
        return true;
    Drop(list);
    return false;
}

QString Word(const QComboBox* list)
{
    const int index = EntryIndex(list);
    return index < 0 ? QString() : list->itemData(index, kWordRole).toString();
}

} // namespace WordEntry
