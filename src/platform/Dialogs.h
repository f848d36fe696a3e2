#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace platform {

enum class DialogButton { Ok, Cancel, Abort, Retry, Ignore, Yes, No };
enum class DialogKind { Plain, Warning, Error };

// Every modal question the panel asks goes through this interface, so the
// program shows real message boxes and tests give scripted answers.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A plain message box with an OK button.
    virtual void ShowMessage(const QString& text) = 0;
    // A message box of the given kind with the given buttons; the answer is
    // one of them (closing the box counts as the last button).
    virtual DialogButton MessageDlg(const QString& text, DialogKind kind, const QList<DialogButton>& buttons) = 0;
    // The serial port picker: `entries` are the listed ports, `selected` the
    // entry selected when it opens (-1: none). Returns the chosen entry, or -1
    // when it was cancelled or nothing was selected.
    virtual int PickPort(const QStringList& entries, int selected) = 0;
    // File dialogs; an empty text means cancelled.
    virtual QString OpenFileName(const QString& caption, const QString& filter) = 0;
    virtual QString SaveFileName(const QString& caption, const QString& filter) = 0;
};

} // namespace platform
