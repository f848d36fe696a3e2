#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QSet>

#include <functional>

class QWidget;

namespace platform {

// Keeps keys that were not meant for a dialog from answering it. While the
// dialog is up, its key events pass through this filter first:
// - for `guardMs` after Arm() every key press is dropped: a box that pops up
//   by itself must not take the Return or the letter the operator was typing
//   somewhere else when it appeared;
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

    KeyGuard(QWidget& dialog, int guardMs, bool dropRepeats);
    ~KeyGuard() override;

    // Keys held when the dialog opens, and how to learn that they are up.
    void HoldUntilReleased(const QSet<int>& keys, KeyIsDown isDown);
    // Starts the guard time; installs the filter on the application.
    void Arm();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Concerns(QObject* watched) const;

    QWidget& fDialog;
    int fGuardMs;
    bool fDropRepeats;
    QElapsedTimer fSince;
    QSet<int> fHeld;
    QSet<int> fDropped;
    KeyIsDown fIsDown;
    bool fArmed = false;
};

} // namespace platform
