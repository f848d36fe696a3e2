#pragma once

class QWidget;

// The look of a control whose setting the generator's values do not cover:
// no value or entry that could pass for the generator's. A spin edit shows
// "not read" instead of digits, a selection list no entry with "not read" as
// its placeholder, a check box a partial mark, a multiplexer list partial
// marks on every item. Each also says it in its tooltip (before its own hint)
// and in the description a screen reader reads.
//
// Only the look changes: nothing is sent and no handler runs. The value a
// spin edit or list holds underneath stays; what the operator then sets is
// sent as usual. A check box's click (partial -> ticked) runs its handler as
// any click does. TMainForm::ShowKnown (UnreadLook.cpp) applies this to the
// whole window from what Link->Known says.
namespace UnreadLook {

// Marks or unmarks one control of any of the kinds above; a control already
// so is left alone. Returns whether its look changed.
bool Apply(QWidget* Control, bool Unread);
// Whether the control wears the mark now.
bool IsMarked(const QWidget* Control);

} // namespace UnreadLook
