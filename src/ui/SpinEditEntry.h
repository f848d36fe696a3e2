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
// It lives in the spin edit's window, at the spin edit's place and size, with
// a one-line note under it (over it where the window ends) that names the
// unit first and later says what Enter would do. Enter reads the text
// (ValueEntry) against the control's limits and finest step:
// - exact: the value is written to the control once, so its change event
//   sends exactly one line, and the entry closes;
// - clamped or rounded: nothing is sent yet, the note says what would be
//   sent, and a second Enter sends that;
// - refused: the note says why and the text stays for correction.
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
    void ShowNote(const QString& Text);
    void PlaceOverSpin();

    QPointer<TPlusSpinEdit> fSpin;
    QLineEdit* fEditor = nullptr;
    QLabel* fNote = nullptr;
    std::optional<double> fPending;
    bool fClosing = false;
};
