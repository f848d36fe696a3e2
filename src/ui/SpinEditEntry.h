#pragma once

#include <QFrame>
#include <QPointer>
#include <QString>

#include <optional>

#include "model/ValueEntry.h"

class QLabel;
class QLineEdit;
class TPlusSpinEdit;

// A line editor laid over a spin edit, for typing a whole value at once
// ("12.5u", "1.5 ms", "2 k") instead of digit by digit. It opens on F2, on
// Enter and from the control's context menu, never on a double click (that
// zeroes the digits right of the clicked one, as it always has).
//
// It opens holding the control's value in engineering form, selected
// ("12.5 µs"), so that typing replaces it and the arrow keys edit it in place.
// It lives in the spin edit's window, at the spin edit's place and size, with
// a one-line note beside it that names the unit first and later says what
// Enter would do. The note goes under the control, else over it, to its right
// or to its left: the first of these places inside the window that covers no
// caption (a group's title, a label, a tab, a check box's text). The note is
// also the editor's accessible description, and each note that answers an
// Enter is announced (TAnnouncer), so a screen reader speaks it before the
// operator presses Enter again. Enter reads the text
// (ValueEntry) against the control's limits and finest step:
// - exact: the value is written to the control once, so its change event
//   sends exactly one line, and the entry closes;
// - clamped or rounded: nothing is sent yet, the note says what would be
//   sent, and a second Enter sends that;
// - refused: the note says why and the text stays for correction;
// - the value the control holds already: nothing is sent, the entry closes
//   and the control says so (a tip under it, its accessible description).
// Escape, or the focus going elsewhere in the window, closes it and leaves
// everything as it was. Closing gives the focus back to the spin edit.
class SpinEditEntry : public QFrame {
    Q_OBJECT

public:
    // Opens an entry over `Spin`, closing any other entry of its window, and
    // returns it; nullptr while the control is disabled (its own flag or its
    // container) or not shown.
    static SpinEditEntry* Open(TPlusSpinEdit* Spin);
    // The open entry of `Window`, or nullptr.
    static SpinEditEntry* OpenIn(const QWidget* Window);

    // The texts the operator meets, by the field's unit ("" for counts): the
    // spin edit's own help (Shift+F1), the editor's placeholder and the note
    // shown while nothing has been entered.
    static QString UnitHelpFor(const QString& Unit);
    static QString PlaceholderFor(const QString& Unit);
    static QString HintFor(const QString& Unit);
    // What the note says after Enter; empty for an exact value.
    static QString NoteFor(const ValueEntryResult& Result, int Decimals, const QString& Unit);
    // The word said when Enter would send the value the control holds.
    static QString UnchangedNote(double Value, int Decimals, const QString& Unit);
    // The rectangles of `Window` a note must not cover: the captions of
    // groups, labels with text, tab bars and the texts of check boxes, in the
    // window's coordinates; `Except` and what is inside it are left out.
    static QList<QRect> CaptionRects(const QWidget* Window, const QWidget* Except);

    TPlusSpinEdit* Spin() const { return fSpin; }
    QLineEdit* Editor() const { return fEditor; }
    QLabel* Note() const { return fNote; }
    // A clamped or rounded value waits for the second Enter.
    bool Pending() const { return fPending.has_value(); }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    explicit SpinEditEntry(TPlusSpinEdit* Spin);
    void Enter();
    // Closes without sending; the focus goes back to the spin edit when asked.
    void Close(bool GiveFocusBack);
    // `Said`: the note answers an Enter and is announced.
    void ShowNote(const QString& Text, bool Said = false);
    void PlaceOverSpin();

    QPointer<TPlusSpinEdit> fSpin;
    QLineEdit* fEditor = nullptr;
    QLabel* fNote = nullptr;
    std::optional<double> fPending;
    bool fClosing = false;
};
