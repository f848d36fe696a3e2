/*
 * Records every text a box would show and answers each question at once, without waiting for
 * anyone. ShowMessage and MessageDlg both go through Record, which appends to the list and then
 * calls the sink if one is set. Answer picks the button that ends the operation. The picker
 * answers -1 and the file dialogs answer an empty name, each as if cancelled.
 */
#include "platform/ConsoleDialogs.h"

namespace platform {

QStringList ConsoleDialogs::TextsSinceMark() const
{
    QStringList texts;
    // Starts at the mark; without a Mark call fMark is 0, so every recorded text is returned.
    for (qsizetype i = fMark; i < fShown.size(); ++i)
        texts.append(fShown.at(i).Text);
    return texts;
}

DialogButton ConsoleDialogs::Answer(const QList<DialogButton>& buttons)
{
    // Abort is looked for before No, Cancel and OK, so {Retry, Abort, Ignore} gives Abort and
    // {Yes, No} gives No.
    for (const DialogButton end : {DialogButton::Abort, DialogButton::No, DialogButton::Cancel, DialogButton::Ok}) {
        if (buttons.contains(end))
            return end;
    }
    // A box offering only ways to go on: the last button is what closing it gives.
    return buttons.isEmpty() ? DialogButton::Ok : buttons.last();
}

void ConsoleDialogs::Record(const QString& text, DialogKind kind)
{
    fShown.append({text, kind});
    if (fSink)
        fSink(fShown.last());
}

void ConsoleDialogs::ShowMessage(const QString& text)
{
    Record(text, DialogKind::Plain);
}

DialogButton ConsoleDialogs::MessageDlg(const QString& text, DialogKind kind, const QList<DialogButton>& buttons)
{
    Record(text, kind);
    return Answer(buttons);
}

int ConsoleDialogs::PickPort(const QStringList&, int)
{
    return -1;
}

QString ConsoleDialogs::OpenFileName(const QString&, const QString&)
{
    return QString();
}

QString ConsoleDialogs::SaveFileName(const QString&, const QString&)
{
    return QString();
}

} // namespace platform
