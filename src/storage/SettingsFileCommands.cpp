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

SaveOutcome SettingsFileCommands::SaveToFile()
{
    const QScopedValueRollback running(fRunning, true);
    SaveOutcome outcome;
    // A saved file never holds older values than the generator's.
    fHost.ShowReadingWindow();
    fHost.Initialize();
    const bool cancelled = fHost.ReadingCancelled();
    fHost.CloseMessageWindow();
    if (Ending())
        return outcome;
    if (cancelled) {
        outcome.Result = SaveOutcome::Kind::NoFileChosen;
        fDialogs.ShowMessage(SaveCancelledText());
        return outcome;
    }
    // Half a reading, or one with replies that were no values, saved would
    // pass for the generator's settings when it is restored.
    if (!fHost.LastReadingOutcome().Complete() || fHost.Snapshot().isEmpty()) {
        outcome.Result = SaveOutcome::Kind::ReadingIncomplete;
        fDialogs.ShowMessage(NotSavedText());
        return outcome;
    }
    const QString name = fDialogs.SaveFileName(SaveCaption(), SaveFilter());
    if (name.isEmpty()) {
        outcome.Result = SaveOutcome::Kind::NoFileChosen;
        fDialogs.ShowMessage(SaveCancelledText());
        return outcome;
    }
    outcome.Path = SettingsFile::WithDefaultExtension(name);
    if (!SettingsFile::Save(outcome.Path, fHost.Snapshot(), &outcome.Error)) {
        outcome.Result = SaveOutcome::Kind::WriteFailed;
        ShowError(outcome.Error);
        return outcome;
    }
    outcome.Result = SaveOutcome::Kind::Saved;
    return outcome;
}

RestoreOutcome SettingsFileCommands::RestoreFromFile()
{
    const QScopedValueRollback running(fRunning, true);
    QString name = fDialogs.OpenFileName(QString(), QString());
    if (name.isEmpty()) {
        RestoreOutcome outcome;
        outcome.Result = RestoreOutcome::Kind::NoFileChosen;
        return outcome;
    }
    // The open dialog's default extension: a typed name without one means
    // the ".txt" file when only that exists.
    const QString withExtension = SettingsFile::WithDefaultExtension(name);
    if (withExtension != name && !QFileInfo::exists(name) && QFileInfo::exists(withExtension))
        name = withExtension;
    return RestoreFile(name);
}

RestoreOutcome SettingsFileCommands::RestoreFile(const QString& path)
{
    const RestoreOutcome outcome = Replay(path, [this] { fDialogs.ShowMessage(EmptyFileText()); });
    switch (outcome.Result) {
    case RestoreOutcome::Kind::Unreadable:
        ShowError(outcome.Error);
        break;
    case RestoreOutcome::Kind::Loaded:
    case RestoreOutcome::Kind::Cancelled:
    case RestoreOutcome::Kind::NoAnswer:
        fDialogs.ShowMessage(Report(outcome));
        break;
    case RestoreOutcome::Kind::NoFileChosen:
    case RestoreOutcome::Kind::Ending:
        break;
    }
    return outcome;
}

RestoreOutcome SettingsFileCommands::Replay(const QString& path, const std::function<void()>& fileEmpty)
{
    const QScopedValueRollback running(fRunning, true);
    RestoreOutcome outcome;
    outcome.Path = path;
    // The program ends: nothing more is read or shown, but the lines that
    // went out are told (pulsectl names them in its failure line).
    const auto ended = [&outcome] {
        outcome.Result = RestoreOutcome::Kind::Ending;
        outcome.Reading = ReadingOutcome();
        outcome.ReadBackResult = RestoreOutcome::ReadBack::NotRun;
        return outcome;
    };
    QStringList& snapshot = fHost.Snapshot();
    snapshot.clear();
    QStringList lines;
    if (!SettingsFile::Load(path, lines, &outcome.Error)) {
        outcome.Result = RestoreOutcome::Kind::Unreadable;
        return outcome;
    }
    snapshot = lines;
    const auto isCommand = [](const QString& line) { return !line.contains(QStringLiteral("//")); };
    outcome.Lines = int(std::count_if(lines.cbegin(), lines.cend(), isCommand));
    outcome.Result = RestoreOutcome::Kind::Loaded;
    if (lines.isEmpty()) {
        outcome.EmptyFile = true;
        if (fileEmpty)
            fileEmpty();
    } else {
        fHost.ShowMessageWindow();
        // The replay walks its own copy of the lines: between two lines the
        // window handles events, and a recall or refresh carried out then
        // rebuilds the snapshot under our feet.
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString& line = lines.at(i);
            platform::SleepMs(fComm.PauseMs());
            if (Ending())
                return ended();
            if (isCommand(line)) {
                fHost.ReplayProgress(outcome.Sent + 1, outcome.Lines);
                const QString reply = fComm.SendCommand(line.toLatin1());
                ++outcome.Sent;
                outcome.SentLines.append(int(i) + 1);
                if (Ending())
                    return ended();
                NoteRefusal(fComm, int(i) + 1, line, reply, outcome.Refused);
                // The operator chose to go on after the first time-out; a
                // second one in a row means the generator is gone for now,
                // and every further line would cost a time-out and reach
                // nobody.
                if (fComm.LastReply() == ReplyStatus::NoReply && fComm.TimeoutsInARow() >= 2) {
                    outcome.Result = RestoreOutcome::Kind::NoAnswer;
                    break;
                }
            }
            QCoreApplication::processEvents();
            if (Ending())
                return ended();
            // A Cancel pressed while the line was on its way takes effect
            // here, once its reply is in: the generator never sees half a
            // line, and the read-back below shows what it has now.
            if (fHost.ReplayCancelled()) {
                if (outcome.Sent < outcome.Lines)
                    outcome.Result = RestoreOutcome::Kind::Cancelled;
                break;
            }
        }
    }
    fHost.Initialize();
    if (Ending())
        return ended();
    outcome.Reading = fHost.LastReadingOutcome();
    outcome.ReadBackResult = ReadBackOf(outcome.Reading);
    fHost.CloseMessageWindow();
    return outcome;
}

void SettingsFileCommands::NoteRefusal(const Communication& comm, int number, const QString& line, const QString& reply,
                                       QList<RefusedLine>& refused)
{
    const bool answered = comm.LastReply() == ReplyStatus::Answered;
    if (!answered || IsErrorReply(reply))
        refused.append({number, line, answered ? reply : QString()});
}

RestoreOutcome::ReadBack SettingsFileCommands::ReadBackOf(const ReadingOutcome& reading)
{
    if (reading.Complete())
        return RestoreOutcome::ReadBack::Complete;
    if (reading.Stopped == ReadingOutcome::Stop::NoReply && reading.QueriesDone == 0)
        return RestoreOutcome::ReadBack::NoAnswer;
    return RestoreOutcome::ReadBack::Incomplete;
}

QString SettingsFileCommands::LineNumbersText(const QList<int>& numbers)
{
    if (numbers.isEmpty())
        return QStringLiteral("no line");
    // Runs of following numbers: three or more as "a to b", shorter ones one by one.
    QStringList parts;
    for (qsizetype i = 0; i < numbers.size();) {
        qsizetype end = i;
        while (end + 1 < numbers.size() && numbers.at(end + 1) == numbers.at(end) + 1)
            ++end;
        if (end - i >= 2) {
            parts << QString::number(numbers.at(i)) + QStringLiteral(" to ") + QString::number(numbers.at(end));
        } else {
            for (qsizetype k = i; k <= end; ++k)
                parts << QString::number(numbers.at(k));
        }
        i = end + 1;
    }
    const QString last = parts.takeLast();
    const QString list = parts.isEmpty() ? last : parts.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
    return (numbers.size() == 1 ? QStringLiteral("line ") : QStringLiteral("lines ")) + list;
}

QString SettingsFileCommands::Report(const RestoreOutcome& outcome)
{
    using ReadBack = RestoreOutcome::ReadBack;
    QString sent;
    switch (outcome.Result) {
    case RestoreOutcome::Kind::Loaded:
        // Every line went out; only a reading back that fell short adds a word.
        switch (outcome.ReadBackResult) {
        case ReadBack::NoAnswer:
            return LoadedReport() + QStringLiteral(" Then the generator did not answer when it was read back: the "
                                                   "window does not show what it holds now.");
        case ReadBack::Incomplete:
            return LoadedReport() + QStringLiteral(" Then the generator could not be read back completely: the window "
                                                   "may not show all that it holds now.");
        case ReadBack::Complete:
        case ReadBack::NotRun:
            return LoadedReport();
        }
        return LoadedReport();
    case RestoreOutcome::Kind::Cancelled:
        sent = QStringLiteral("Restore cancelled: ");
        break;
    case RestoreOutcome::Kind::NoAnswer:
        sent = QStringLiteral("Restore stopped: the generator did not answer. ");
        break;
    case RestoreOutcome::Kind::Unreadable:
    case RestoreOutcome::Kind::NoFileChosen:
    case RestoreOutcome::Kind::Ending:
        return QString();
    }
    sent += QString::number(outcome.Sent) + QStringLiteral(" of ") + QString::number(outcome.Lines) +
            QStringLiteral(" lines were sent");
    if (!outcome.SentLines.isEmpty())
        sent += QStringLiteral(" (") + LineNumbersText(outcome.SentLines) + QLatin1Char(')');
    switch (outcome.ReadBackResult) {
    case ReadBack::NoAnswer:
        return sent + QStringLiteral(", then the generator did not answer when it was read back: the window does not "
                                     "show what it holds now.");
    case ReadBack::Incomplete:
        return sent + QStringLiteral(", then the generator could not be read back completely: the window may not show "
                                     "all that it holds now.");
    case ReadBack::Complete:
    case ReadBack::NotRun:
        break;
    }
    return sent + QStringLiteral(", then the generator was read back.");
}
