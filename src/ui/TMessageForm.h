#pragma once

#include <QElapsedTimer>
#include <QWidget>

class QKeyEvent;
class QLabel;
class QProgressBar;
class QPushButton;

// The small "Loading. Please wait..." window shown, without blocking, while
// the generator's state is read or a settings file is replayed. It takes no
// input: it is disabled, and showing it does not take the focus from the
// main window.
//
// Below the message it can show how far the work has come: a line of text
// and a progress bar, and for work that may be stopped a Cancel button (the
// window then takes clicks on that button, and Escape, pressed here or in
// the window below, does what the button does). The strip goes when the
// window is hidden.
//
// A screen reader hears the window although it never has the focus: its
// message when it comes up, how far the work has come at most every
// ProgressAnnounceMs, and its end (TAnnouncer, in the window below); the bar
// is named "Progress" and carries the count as its value (a screen reader
// that is flooded with events drops some, so no more are sent per query
// than the bar's own). Notes added to the
// caption of the window below are announced as well, since the message
// window is the one that tells of work that goes on.
class TMessageForm : public QWidget {
    Q_OBJECT

public:
    static constexpr int ClientWidth = 326;
    static constexpr int ClientHeight = 58;
    // The client height with the progress strip below the message.
    static constexpr int ProgressClientHeight = 96;
    // Progress is announced no more often than this.
    static constexpr int ProgressAnnounceMs = 3000;

    explicit TMessageForm(QWidget* parent = nullptr);

    // The strip with `Text` and `Done` of `Total` on the bar; with
    // `Cancellable` the Cancel button as well.
    void ShowProgress(const QString& Text, int Done, int Total, bool Cancellable);
    // The reading's progress, shown only while the window is shown:
    // "k of n queries", with Cancel only while OfferReadingCancel is on.
    void ShowReadingProgress(int Done, int Total);
    // The reading is part of a command that may be given up (a save, a
    // comparison): its progress offers Cancel. Off again when the window hides.
    void OfferReadingCancel(bool On) { fReadingCancellable = On; }
    // The restore's progress: "line k of n", with Cancel.
    void ShowReplayProgress(int Line, int Lines);
    void HideProgress();
    // Cancel was pressed since the window was last shown.
    bool CancelRequested() const { return fCancelRequested; }

    QLabel* MessageLabel = nullptr;
    QLabel* ProgressLabel = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QPushButton* CancelBtn = nullptr;

signals:
    void Cancelled();
    // The strip has just been brought up to date.
    void ProgressShown();

protected:
    // While Cancel is offered, Escape is Cancel in the main window too.
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void showEvent(QShowEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;

private:
    void CentreOnScreen();
    void Cancel();
    void Announce(const QString& Text);
    void WatchEscape(bool On);
    bool IsEscapeForCancel(QObject* Watched, QEvent* Event) const;

    bool fCancelRequested = false;
    bool fWatchingEscape = false;
    bool fReadingCancellable = false;
    QElapsedTimer fSinceAnnounced;
    // The count of a reading is drawn at most every kCountRedrawMs: each
    // redraw runs inside the wait for the next reply and costs wire time.
    static constexpr qint64 kCountRedrawMs = 150;
    QElapsedTimer fSinceCounted;
};
