#include "platform/gui/GuiDialogs.h"

#include "platform/gui/TformPickPort.h"

#include <QApplication>
#include <QFileDialog>
#include <QDir>
#include <QMessageBox>

namespace platform {

namespace {

QMessageBox::StandardButton StandardOf(DialogButton button)
{
    switch (button) {
    case DialogButton::Ok:
        return QMessageBox::Ok;
    case DialogButton::Cancel:
        return QMessageBox::Cancel;
    case DialogButton::Abort:
        return QMessageBox::Abort;
    case DialogButton::Retry:
        return QMessageBox::Retry;
    case DialogButton::Ignore:
        return QMessageBox::Ignore;
    case DialogButton::Yes:
        return QMessageBox::Yes;
    case DialogButton::No:
        return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

QString Title()
{
    return QApplication::applicationName();
}

} // namespace

void GuiDialogs::ShowMessage(const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, Title(), text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

DialogButton GuiDialogs::MessageDlg(const QString& text, DialogKind kind, const QList<DialogButton>& buttons)
{
    const QMessageBox::Icon icon = kind == DialogKind::Warning ? QMessageBox::Warning
                                   : kind == DialogKind::Error ? QMessageBox::Critical
                                                               : QMessageBox::NoIcon;
    QMessageBox box(icon, Title(), text, QMessageBox::NoButton, QApplication::activeWindow());
    for (const DialogButton button : buttons)
        box.addButton(StandardOf(button));
    if (!buttons.isEmpty())
        box.setDefaultButton(StandardOf(buttons.first()));
    const int result = box.exec();
    for (const DialogButton button : buttons) {
        if (result == StandardOf(button))
            return button;
    }
    // Closed without a button: the box's escape answer.
    for (const DialogButton escape :
         {DialogButton::Abort, DialogButton::Cancel, DialogButton::Ignore, DialogButton::No, DialogButton::Ok}) {
        if (buttons.contains(escape))
            return escape;
    }
    return buttons.isEmpty() ? DialogButton::Ok : buttons.first();
}

int GuiDialogs::PickPort(const QStringList& entries, int selected)
{
    TformPickPort dialog(QApplication::activeWindow());
    dialog.SetEntries(entries, selected);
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

QString GuiDialogs::OpenFileName(const QString& caption, const QString& filter)
{
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, QDir::currentPath(),
                                        QtFilterOf(filter));
}

// The settings file is replaced without a question, as the operator chose its name.
QString GuiDialogs::SaveFileName(const QString& caption, const QString& filter)
{
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, QDir::currentPath(),
                                        QtFilterOf(filter), nullptr, QFileDialog::DontConfirmOverwrite);
}

} // namespace platform
