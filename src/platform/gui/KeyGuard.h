#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QSet>

#include <functional>

class QWidget;

namespace platform {

// Keeps keys that were not meant for a dialog from answering it. While the
// dialog is up, its key events pass through this filter first:
// - from Arm() on, every key press is dropped until the keyboard has been
//   quiet for `quietMs`; each press while the guard runs, dropped or not,
//   starts the quiet time again. A box that pops up by itself must not take
//   the Return or the letter the operator was typing somewhere else when it
//   appeared, however long the typing goes on: a fixed time after the box
//   appeared ends while the operator is still typing, and the next letter
//   that happens to be a button's answers it. Once the guard has ended it
//   stays ended; the operator is then answering the box;
// - auto-repeated presses are dropped when `dropRepeats` is set: a key held
//   down from before is no answer either;
// - a key that was already held down when the dialog opened (the space bar
//   that asks for the port picker) stays without effect until it has really
//   been let go: its auto-repeat, and its release, would otherwise press the
//   focused button. The X server's auto-repeat is not always told apart from
//   real presses, so "let go" is asked of the keyboard itself.
// The release of a dropped press is dropped with it, so nothing half-pressed
// remains.
class KeyGuard : public QObject {
public:
    // Whether a key (a Qt::Key) is physically down now.
    using KeyIsDown = std::function<bool(int key)>;

    KeyGuard(QWidget& dialog, int quietMs, bool dropRepeats);
    ~KeyGuard() override;

    // Keys held when the dialog opens, and how to learn that they are up.
    void HoldUntilReleased(const QSet<int>& keys, KeyIsDown isDown);
    // Starts the guard (its quiet time); installs the filter on the application.
    void Arm();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Concerns(QObject* watched) const;
    // Whether a key press now is still typing meant elsewhere; a press while
    // the guard runs starts its quiet time again.
    bool GuardPress();

    QWidget& fDialog;
    int fQuietMs;
    bool fDropRepeats;
    bool fGuarding = false;
    QElapsedTimer fQuiet;
    QSet<int> fHeld;
    QSet<int> fDropped;
    KeyIsDown fIsDown;
    bool fArmed = false;
};

} // namespace platform
