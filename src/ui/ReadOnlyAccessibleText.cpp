/*
 * Serves a control's spoken value as read-only text: ranges are cut from ReadOnlyText(), the
 * selection is always empty, and the whole text is one attribute run.
 */
#include "ui/ReadOnlyAccessibleText.h"

QString ReadOnlyAccessibleText::text(int StartOffset, int EndOffset) const
{
    const QString all = ReadOnlyText();
    // An end past the text is allowed, since mid() stops at the end: offsets 3 to 99 of a
    // 10-character text give its last 7 characters.
    if (StartOffset < 0 || EndOffset < StartOffset || StartOffset > all.size())
        return {};
    return all.mid(StartOffset, EndOffset - StartOffset);
}

int ReadOnlyAccessibleText::characterCount() const
{
    return int(ReadOnlyText().size());
}

void ReadOnlyAccessibleText::selection(int /*SelectionIndex*/, int* StartOffset, int* EndOffset) const
{
    *StartOffset = 0;
    *EndOffset = 0;
}

QString ReadOnlyAccessibleText::attributes(int Offset, int* StartOffset, int* EndOffset) const
{
    // One run of plain text.
    const int count = characterCount();
    // An offset equal to the count, just past the last character, still gets the whole run;
    // anything else outside gets -1 for both ends.
    if (Offset < 0 || Offset > count) {
        *StartOffset = -1;
        *EndOffset = -1;
        return {};
    }
    *StartOffset = 0;
    *EndOffset = count;
    return {};
}
