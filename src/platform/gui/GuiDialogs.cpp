#include "platform/gui/GuiDialogs.h"

#include "platform/gui/KeyGuard.h"
#include "platform/gui/TformPickPort.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

namespace platform {

namespace {

// The button texts with their letters (Alt or the plain letter answers).
QString TextOf(DialogButton button)
{
    switch (button) {
    case DialogButton::Ok:
        return QStringLiteral("OK");
    case DialogButton::Cancel:
        return QStringLiteral("Cancel");
    case DialogButton::Abort:
        return QStringLiteral("&Abort");
    case DialogButton::Retry:
        return QStringLiteral("&Retry");
    case DialogButton::Ignore:
        return QStringLiteral("&Ignore");
    case DialogButton::Yes:
        return QStringLiteral("&Yes");
    case DialogButton::No:
        return QStringLiteral("&No");
    }
    return QStringLiteral("OK");
}

QString Title()
{
    return QApplication::applicationName();
}

} // namespace

void GuiDialogs::ShowMessage(const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, Title(), text, QMessageBox::Ok, QApplication::activeWindow());
    KeyGuard guard(box, kTypeAheadGuardMs, true);
    guard.Arm();
    const AskingScope asking(*this);
    box.exec();
}

void GuiDialogs::ShowNote(const QString& text)
{
    if (SinkNote(text))
        return;
    // Not modal and not waited for: the box stays until the operator closes
    // it, while the panel goes on behind it. It appears without taking the
    // focus, so keys meant for the window never answer it.
    auto* box = new QMessageBox(QMessageBox::NoIcon, Title(), text, QMessageBox::Ok, QApplication::activeWindow());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setAttribute(Qt::WA_ShowWithoutActivating);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

// The buttons stand in the order the caller lists them: all of one role, so
// the platform's button order has nothing to rearrange, and the answer is
// read from the button clicked rather than from its role.
DialogButton GuiDialogs::MessageDlg(const QString& text, DialogKind kind, const QList<DialogButton>& buttons)
{
    const QMessageBox::Icon icon = kind == DialogKind::Warning ? QMessageBox::Warning
                                   : kind == DialogKind::Error ? QMessageBox::Critical
                                                               : QMessageBox::NoIcon;
    QMessageBox box(icon, Title(), text, QMessageBox::NoButton, QApplication::activeWindow());
    const QList<DialogButton> offered = buttons.isEmpty() ? QList<DialogButton>{DialogButton::Ok} : buttons;
    const DialogButton escape = EscapeAnswer(offered);
    QList<QPushButton*> pushButtons;
    for (const DialogButton button : offered) {
        QPushButton* push = box.addButton(TextOf(button), QMessageBox::ActionRole);
        push->setAutoDefault(false);
        pushButtons.append(push);
    }
    QPushButton* escapeButton = pushButtons.at(offered.indexOf(escape));
    box.setEscapeButton(escapeButton);
    // Return answers only where an answer keeps everything as it is; on a
    // box whose answers all end or restart the program it answers nothing.
    if (IsHarmlessAnswer(escape))
        box.setDefaultButton(escapeButton);
    else
        box.setDefaultButton(static_cast<QPushButton*>(nullptr));
    KeyGuard guard(box, kTypeAheadGuardMs, true);
    guard.Arm();
    // A box asked while another one stands (from a timer) is the one that
    // is open now; the outer one is open again once it has gone.
    const QPointer<QMessageBox> outer = fOpenQuestion;
    fOpenQuestion = &box;
    fWithdrawn = false;
    {
        const AskingScope asking(*this);
        box.exec();
    }
    fOpenQuestion = outer;
    const bool withdrawn = fWithdrawn;
    fWithdrawn = false;
    const qsizetype clicked = pushButtons.indexOf(qobject_cast<QPushButton*>(box.clickedButton()));
    SetLastQuestionEnd(withdrawn ? QuestionEnd::Withdrawn : clicked >= 0 ? QuestionEnd::Answered : QuestionEnd::Closed);
    return clicked >= 0 && !withdrawn ? offered.at(clicked) : escape;
}

void GuiDialogs::WithdrawQuestion()
{
    if (fOpenQuestion.isNull())
        return;
    fWithdrawn = true;
    // Ends the box's own event loop; the answer is read once it has returned.
    fOpenQuestion->done(QDialog::Rejected);
}

int GuiDialogs::PickPort(const QStringList& entries, int selected)
{
    TformPickPort dialog(QApplication::activeWindow());
    dialog.SetEntries(entries, selected);
    const AskingScope asking(*this);
    if (dialog.exec() != QDialog::Accepted)
        return -1;
    return dialog.SelectedEntry();
}

// Filters come in the "Text file|*.txt" form (name and pattern pairs separated
// by '|'); Qt wants "Text file (*.txt)", one entry per ";;".
static QString QtFilterOf(const QString& filter)
{
    if (filter.isEmpty())
        return QString();
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        entries.append(parts.at(i) + QStringLiteral(" (") + parts.at(i + 1) + QLatin1Char(')'));
    if (entries.isEmpty())
        return filter;
    return entries.join(QStringLiteral(";;"));
}

// The open dialog also takes a typed name that names no file: a name typed
// without its extension is resolved by the caller (the settings file adds
// ".txt"), and a name that is no file at all gets the caller's error, which
// names it. A dialog that insisted on an existing file would refuse both.
QString GuiDialogs::OpenFileName(const QString& caption, const QString& filter)
{
    QFileDialog dialog(QApplication::activeWindow(), caption, QDir::currentPath(), QtFilterOf(filter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    const AskingScope asking(*this);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.constFirst();
}

// The settings file is replaced without a question, as the operator chose its name.
QString GuiDialogs::SaveFileName(const QString& caption, const QString& filter)
{
    const AskingScope asking(*this);
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, QDir::currentPath(), QtFilterOf(filter),
                                        nullptr, QFileDialog::DontConfirmOverwrite);
}

namespace {

// A plain message box that stands in the middle of its screen. The box gets
// its final size while it is being shown, so it is placed then, before it
// appears.
class TScreenCentredBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        const QWidget* owner = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
        const QScreen* screen = owner != nullptr ? owner->screen() : this->screen();
        if (screen == nullptr)
            return;
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
};

} // namespace

void GuiDialogs::ShowScreenCentredMessage(const QString& text)
{
    TScreenCentredBox box(QMessageBox::NoIcon, Title(), text, QMessageBox::Ok, QApplication::activeWindow());
    const AskingScope asking(*this);
    box.exec();
}

} // namespace platform
