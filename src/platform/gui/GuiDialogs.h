#pragma once

#include "platform/Dialogs.h"

#include <QMessageBox>
#include <QPointer>

class QWidget;

namespace platform {

// The program's modal questions: QMessageBox, the serial port picker and the
// file dialogs, each over the active window.
class GuiDialogs : public Dialogs {
public:
    // A box may appear by itself while the operator types elsewhere; it
    // takes no key until the keyboard has been quiet this long after it
    // appeared (each key pressed meanwhile starts the quiet time again).
    static constexpr int kTypeAheadGuardMs = 750;

    void ShowMessage(const QString& text) override;
    void ShowScreenCentredMessage(const QString& text) override;
    DialogButton MessageDlg(const QString& text, DialogKind kind, const QList<DialogButton>& buttons) override;
    int PickPort(const QStringList& entries, int selected) override;
    QString OpenFileName(const QString& caption, const QString& filter) override;
    QString SaveFileName(const QString& caption, const QString& filter) override;
    void ShowNote(const QString& text) override;
    void WithdrawQuestion() override;

private:
    // The message box that waits for an answer now.
    QPointer<QMessageBox> fOpenQuestion;
    bool fWithdrawn = false;
};

} // namespace platform
