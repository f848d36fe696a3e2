#include "storage/SettingsFileCommands.h"

#include "link/Communication.h"
#include "link/TLKComPort.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "storage/SettingsFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QScopedValueRollback>

#include <algorithm>

SettingsFileCommands::SettingsFileCommands(Communication& comm, TLKComPort& port, platform::Dialogs& dialogs,
                                           SettingsFileHost& host)
    : fComm(comm), fPort(port), fDialogs(dialogs), fHost(host)
{}

bool SettingsFileCommands::Ending() const
{
    return fPort.IsShutDown();
}

void SettingsFileCommands::ShowError(const QString& text)
{
    fDialogs.MessageDlg(text, platform::DialogKind::Error, {platform::DialogButton::Ok});
}

void SettingsFileCommands::SaveToFile()
{
    const QScopedValueRollback running(fRunning, true);
    // A saved file never holds older values than the generator's.
    fHost.Initialize();
    if (Ending())
        return;
    // Half a reading, or one with replies that were no values, saved would
    // pass for the generator's settings when it is restored.
    if (!fHost.LastReadingComplete() || fHost.Snapshot().isEmpty()) {
        fDialogs.ShowMessage(QStringLiteral("Settings not saved: the reading of the generator is incomplete."));
        return;
    }
    const QString name = fDialogs.SaveFileName(SaveCaption(), SaveFilter());
    if (name.isEmpty()) {
        fDialogs.ShowMessage(QStringLiteral("Save to file was cancelled"));
        return;
    }
    QString error;
    if (!SettingsFile::Save(SettingsFile::WithDefaultExtension(name), fHost.Snapshot(), &error))
        ShowError(error);
}

void SettingsFileCommands::RestoreFromFile()
{
    const QScopedValueRollback running(fRunning, true);
    QString name = fDialogs.OpenFileName(QString(), QString());
    if (name.isEmpty())
        return;
    // The open dialog's default extension: a typed name without one means
    // the ".txt" file when only that exists.
    const QString withExtension = SettingsFile::WithDefaultExtension(name);
    if (withExtension != name && !QFileInfo::exists(name) && QFileInfo::exists(withExtension))
        name = withExtension;
    RestoreFile(name);
}

void SettingsFileCommands::RestoreFile(const QString& path)
{
    const QScopedValueRollback running(fRunning, true);
    QStringList& snapshot = fHost.Snapshot();
    snapshot.clear();
    QStringList lines;
    QString error;
    if (!SettingsFile::Load(path, lines, &error)) {
        ShowError(error);
        return;
    }
    snapshot = lines;
    const auto isCommand = [](const QString& line) { return !line.contains(QStringLiteral("//")); };
    const int commands = int(std::count_if(lines.cbegin(), lines.cend(), isCommand));
    int sent = 0;
    bool cancelled = false;
    bool silent = false;
    if (lines.isEmpty()) {
        fDialogs.ShowMessage(QStringLiteral("Empty file."));
    } else {
        fHost.ShowMessageWindow();
        // The replay walks its own copy of the lines: between two lines the
        // window handles events, and a recall or refresh carried out then
        // rebuilds the snapshot under our feet.
        for (const QString& line : std::as_const(lines)) {
            platform::SleepMs(fComm.PauseMs());
            if (Ending())
                return;
            if (isCommand(line)) {
                fHost.ReplayProgress(sent + 1, commands);
                fComm.SendCommand(line.toLatin1());
                ++sent;
            }
            if (Ending())
                return;
            // The operator chose to go on after the first time-out; a second
            // one in a row means the generator is gone for now, and every
            // further line would cost a time-out and reach nobody.
            if (fComm.LastReply() == ReplyStatus::NoReply && fComm.TimeoutsInARow() >= 2) {
                silent = true;
                break;
            }
            QCoreApplication::processEvents();
            if (Ending())
                return;
            // A Cancel pressed while the line was on its way takes effect
            // here, once its reply is in: the generator never sees half a
            // line, and the read-back below shows what it has now.
            if (fHost.ReplayCancelled()) {
                cancelled = sent < commands;
                break;
            }
        }
    }
    fHost.Initialize();
    if (Ending())
        return;
    fHost.CloseMessageWindow();
    fDialogs.ShowMessage(silent      ? NoAnswerReport(sent, commands)
                         : cancelled ? CancelledReport(sent, commands)
                                     : QStringLiteral("Settings loaded."));
}

QString SettingsFileCommands::NoAnswerReport(int sent, int lines)
{
    return QStringLiteral("Restore stopped: the generator did not answer. ") + QString::number(sent) +
           QStringLiteral(" of ") + QString::number(lines) +
           QStringLiteral(" lines were sent, then the generator was read back.");
}

QString SettingsFileCommands::CancelledReport(int sent, int lines)
{
    return QStringLiteral("Restore cancelled: ") + QString::number(sent) + QStringLiteral(" of ") +
           QString::number(lines) + QStringLiteral(" lines were sent, then the generator was read back.");
}
