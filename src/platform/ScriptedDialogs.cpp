#include "platform/ScriptedDialogs.h"

namespace platform {

void ScriptedDialogs::AnswerButton(DialogButton button)
{
    fButtons.append(button);
}

void ScriptedDialogs::AnswerPick(int entry)
{
    fPicks.append(entry);
}

void ScriptedDialogs::AnswerFile(const QString& fileName)
{
    fFiles.append(fileName);
}

void ScriptedDialogs::OnQuestion(std::function<void(const Shown&)> hook)
{
    fHook = std::move(hook);
}

QStringList ScriptedDialogs::Texts() const
{
    QStringList texts;
    for (const Shown& shown : fShown)
        texts.append(shown.Text);
    return texts;
}

void ScriptedDialogs::Record(const Shown& shown)
{
    // The hook plays the operator, who may take a while to answer.
    const AskingScope asking(*this);
    fShown.append(shown);
    if (fHook)
        fHook(shown);
}

void ScriptedDialogs::ShowNote(const QString& text)
{
    // Shown as any text, but no answer is awaited: the panel is not asking.
    Shown shown{text, DialogKind::Plain, {DialogButton::Ok}, {}, -1};
    shown.Note = true;
    fShown.append(shown);
    ++fNotes;
    SinkNote(text);
    if (fHook)
        fHook(shown);
}

void ScriptedDialogs::ShowMessage(const QString& text)
{
    Record({text, DialogKind::Plain, {DialogButton::Ok}, {}, -1});
}

DialogButton ScriptedDialogs::MessageDlg(const QString& text, DialogKind kind, const QList<DialogButton>& buttons)
{
    const bool outer = fWithdrawn;
    fWithdrawn = false;
    ++fOpenQuestions;
    Record({text, kind, buttons, {}, -1});
    --fOpenQuestions;
    const bool withdrawn = fWithdrawn;
    fWithdrawn = outer;
    // A question taken back while it stood takes no scripted answer: the
    // answer meant for it is still there for the next one.
    if (withdrawn) {
        SetLastQuestionEnd(QuestionEnd::Withdrawn);
        ++fWithdrawnCount;
        return EscapeAnswer(buttons);
    }
    if (!fButtons.isEmpty()) {
        SetLastQuestionEnd(QuestionEnd::Answered);
        return fButtons.takeFirst();
    }
    // Unscripted: the answer that closing the box gives.
    SetLastQuestionEnd(QuestionEnd::Closed);
    return EscapeAnswer(buttons);
}

void ScriptedDialogs::WithdrawQuestion()
{
    if (fOpenQuestions > 0)
        fWithdrawn = true;
}

int ScriptedDialogs::PickPort(const QStringList& entries, int selected)
{
    Record({QStringLiteral("Select Serial Port"),
            DialogKind::Plain,
            {DialogButton::Ok, DialogButton::Cancel},
            entries,
            selected});
    if (fPicks.isEmpty())
        return -1;
    const int pick = fPicks.takeFirst();
    return pick >= 0 && pick < entries.size() ? pick : -1;
}

QString ScriptedDialogs::OpenFileName(const QString& caption, const QString& filter)
{
    Record({caption + QLatin1Char('|') + filter, DialogKind::Plain, {}, {}, -1});
    return fFiles.isEmpty() ? QString() : fFiles.takeFirst();
}

QString ScriptedDialogs::SaveFileName(const QString& caption, const QString& filter)
{
    Record({caption + QLatin1Char('|') + filter, DialogKind::Plain, {}, {}, -1});
    return fFiles.isEmpty() ? QString() : fFiles.takeFirst();
}

} // namespace platform
