#pragma once

#include "platform/Dialogs.h"

#include <QList>

#include <functional>

namespace platform {

// Answers modal questions from a script, for tests. Every question is
// recorded; an answer is taken from the front of the script. With the script
// exhausted a message box gets the answer closing it would give (Abort,
// Cancel, Ignore, No or OK, whichever it has) and the picker and file
// dialogs count as cancelled.
class ScriptedDialogs : public Dialogs {
public:
    struct Shown {
        QString Text;
        DialogKind Kind = DialogKind::Plain;
        QList<DialogButton> Buttons;
        QStringList Entries; // the picker's entries
        int Selected = -1;   // the picker's selection when it opened
        bool Note = false;   // a note that waits for no answer (ShowNote)
    };

    // A message-box answer, a picker answer (entry index) or a file name.
    void AnswerButton(DialogButton button);
    void AnswerPick(int entry);
    void AnswerFile(const QString& fileName);
    // Runs when a question is asked, before it is answered (for example to
    // change the world the way the operator would while the box is open);
    // also when a note shows, which nothing waits on. A hook that lets the
    // event loop run (an operator who leaves the box open) sees the panel
    // take the question back through Withdrawing().
    void OnQuestion(std::function<void(const Shown&)> hook);

    const QList<Shown>& Questions() const { return fShown; }
    QStringList Texts() const;

    void ShowMessage(const QString& text) override;
    DialogButton MessageDlg(const QString& text, DialogKind kind, const QList<DialogButton>& buttons) override;
    int PickPort(const QStringList& entries, int selected) override;
    QString OpenFileName(const QString& caption, const QString& filter) override;
    QString SaveFileName(const QString& caption, const QString& filter) override;
    void ShowNote(const QString& text) override;
    void WithdrawQuestion() override;
    // How many of the texts were notes that waited for nothing.
    int Notes() const { return fNotes; }
    // The panel has taken back the question whose hook runs now.
    bool Withdrawing() const { return fWithdrawn; }
    // How many questions the panel took back.
    int WithdrawnQuestions() const { return fWithdrawnCount; }

private:
    void Record(const Shown& shown);

    QList<DialogButton> fButtons;
    QList<int> fPicks;
    QStringList fFiles;
    QList<Shown> fShown;
    std::function<void(const Shown&)> fHook;
    int fNotes = 0;
    int fOpenQuestions = 0;
    bool fWithdrawn = false;
    int fWithdrawnCount = 0;
};

} // namespace platform
