#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace platform {

enum class DialogButton { Ok, Cancel, Abort, Retry, Ignore, Yes, No };
enum class DialogKind { Plain, Warning, Error };

// What closing a message box answers: the first of Abort, Cancel, Ignore, No
// and OK that it offers (otherwise its first button). Where a box offers an
// answer that keeps the program going (Ignore on "Communications lost", Abort
// on a time-out), closing it never ends the program; it never repeats the
// question (Retry) or starts something (Yes).
DialogButton EscapeAnswer(const QList<DialogButton>& buttons);

// Whether an answer leaves the program running as it was: such an answer is
// also what Return gives on a box that appeared by itself.
bool IsHarmlessAnswer(DialogButton button);

// Every modal question the panel asks goes through this interface, so the
// program shows real message boxes and tests give scripted answers.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A plain message box with an OK button.
    virtual void ShowMessage(const QString& text) = 0;
    // The same box centred on the screen instead of over the active window
    // (the About box).
    virtual void ShowScreenCentredMessage(const QString& text) { ShowMessage(text); }
    // A message box of the given kind with the given buttons, shown in the
    // order given; the answer is one of them. Closing the box (Escape, the
    // window's close button) answers EscapeAnswer(buttons).
    virtual DialogButton MessageDlg(const QString& text, DialogKind kind, const QList<DialogButton>& buttons) = 0;
    // The serial port picker: `entries` are the listed ports, `selected` the
    // entry selected when it opens (-1: none). Returns the chosen entry, or -1
    // when it was cancelled or nothing was selected.
    virtual int PickPort(const QStringList& entries, int selected) = 0;
    // File dialogs; an empty text means cancelled.
    virtual QString OpenFileName(const QString& caption, const QString& filter) = 0;
    virtual QString SaveFileName(const QString& caption, const QString& filter) = 0;
    // A note that only informs: it must not hold up what runs behind it, so
    // where a box would wait for its OK the note shows without waiting. Where
    // the program has a place for such notes (the window's caption, see
    // SetNoteSink) it goes there and no box appears at all.
    virtual void ShowNote(const QString& text) { ShowMessage(text); }
    // Where notes go from now on instead of a box; an empty sink gives them
    // boxes again.
    void SetNoteSink(std::function<void(const QString&)> sink) { fNoteSink = std::move(sink); }

    // How the last MessageDlg ended, beside its answer. Closed: the operator
    // closed the box without choosing (Escape, the window's close button, or
    // no scripted answer); the answer is then EscapeAnswer of its buttons, and
    // a caller for whom the box stands for something that may still resolve
    // itself can tell that from a choice. Withdrawn: the panel took the
    // question back (WithdrawQuestion) because what it asked about is over;
    // the answer means nothing, as if the question had never been asked.
    enum class QuestionEnd { Answered, Closed, Withdrawn };
    QuestionEnd LastQuestionEnd() const { return fLastQuestionEnd; }
    // Closes the message box that waits for an answer now, if there is one.
    // Safe to call from work that runs while the box is open (a timer).
    virtual void WithdrawQuestion() {}

    // A box, picker or file dialog waits for the operator's answer. Work that
    // serves others than the operator (the network face's clients) must not
    // wait on it: it answers them at once instead.
    bool Asking() const { return fAsking > 0; }
    // Runs just before any box that waits for an answer shows, while the
    // caller is still where it asked from (inside an exchange, say).
    void SetBeforeAsking(std::function<void()> hook) { fBeforeAsking = std::move(hook); }

protected:
    void SetLastQuestionEnd(QuestionEnd end) { fLastQuestionEnd = end; }
    // Hands the note to the sink; false when there is none (the caller shows a box).
    bool SinkNote(const QString& text)
    {
        if (!fNoteSink)
            return false;
        fNoteSink(text);
        return true;
    }

    // Held by an implementation for as long as the operator's answer is awaited.
    class AskingScope {
    public:
        explicit AskingScope(Dialogs& dialogs) : fDialogs(dialogs)
        {
            if (fDialogs.fBeforeAsking)
                fDialogs.fBeforeAsking();
            ++fDialogs.fAsking;
        }
        ~AskingScope() { --fDialogs.fAsking; }
        AskingScope(const AskingScope&) = delete;
        AskingScope& operator=(const AskingScope&) = delete;

    private:
        Dialogs& fDialogs;
    };

private:
    int fAsking = 0;
    std::function<void()> fBeforeAsking;
    std::function<void(const QString&)> fNoteSink;
    QuestionEnd fLastQuestionEnd = QuestionEnd::Answered;
};

} // namespace platform
