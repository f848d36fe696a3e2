#pragma once

#include <QString>

class QComboBox;

// A drop-down's extra entry for a word of the generator's that the list has
// no entry for: the generator's value, shown as such and selected, at the
// end of the list so the list's own entries keep their indices. Choosing it
// sends nothing; a value of the list, read or chosen, takes its place.
namespace WordEntry {

// "XYZ (unknown to this panel)".
QString Text(const QString& word);
// Adds the entry for `word` (replacing one for another word) and selects it,
// raising no handler.
void Show(QComboBox* list, const QString& word);
// Removes the entry; the list's selection is left as it is otherwise.
void Drop(QComboBox* list);
// The entry is there and selected.
bool Chosen(const QComboBox* list);
// For a list's handler: true when the operator chose the word's entry, which
// sends nothing; otherwise the entry gives way to the value chosen.
bool OperatorChoseWord(QComboBox* list);
// The word of the entry; empty without one.
QString Word(const QComboBox* list);

} // namespace WordEntry
