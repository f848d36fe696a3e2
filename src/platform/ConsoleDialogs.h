#pragma once

#include "platform/Dialogs.h"

#include <QList>

#include <functional>

namespace platform {

// The answers of a program without a window, run from a shell or a script:
// nobody is there to answer, so every question gets the answer that ends the
// operation in question (Abort, No, Cancel, OK), never one that repeats it
// (Retry), starts something (Yes) or carries on regardless (Ignore). A lost
// link therefore ends the program instead of waiting for an operator.
//
// Every text is recorded, so the program can say in its own words what went
// wrong, and handed to the sink (if any) as it is shown.
class ConsoleDialogs : public Dialogs {
public:
    struct Shown {
        QString Text;
        DialogKind Kind = DialogKind::Plain;
    };
    using Sink = std::function<void(const Shown&)>;

    void SetSink(Sink sink) { fSink = std::move(sink); }
    const QList<Shown>& Questions() const { return fShown; }
    // The texts shown since the mark (all texts when never marked).
    QStringList TextsSinceMark() const;
    void Mark() { fMark = fShown.size(); }
    qsizetype MarkIndex() const { return fMark; }

    // The answer given to a box with these buttons.
    static DialogButton Answer(const QList<DialogButton>& buttons);

    void ShowMessage(const QString& text) override;
    DialogButton MessageDlg(const QString& text, DialogKind kind, const QList<DialogButton>& buttons) override;
    int PickPort(const QStringList& entries, int selected) override;
    QString OpenFileName(const QString& caption, const QString& filter) override;
    QString SaveFileName(const QString& caption, const QString& filter) override;

private:
    void Record(const QString& text, DialogKind kind);

    QList<Shown> fShown;
    qsizetype fMark = 0;
    Sink fSink;
};

} // namespace platform
