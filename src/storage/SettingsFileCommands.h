#pragma once

#include <QString>
#include <QStringList>

class Communication;
class TLKComPort;

namespace platform {
class Dialogs;
}

// What saving and restoring a settings file need from the main window.
class SettingsFileHost {
public:
    virtual ~SettingsFileHost() = default;
    // The complete reading of the generator's state; it rebuilds the snapshot.
    virtual void Initialize() = 0;
    // The window's SettingsSnapshot, for the whole run; empty after a reading
    // that stopped before its last query.
    virtual QStringList& Snapshot() = 0;
    // The last reading asked every query and every reply was a value: only
    // then is the snapshot the generator's state.
    virtual bool LastReadingComplete() const = 0;
    // The message window with "Loading. Please wait...".
    virtual void ShowMessageWindow() = 0;
    virtual void CloseMessageWindow() = 0;
    // The replay is about to send command line `line` (from 1) of the file's
    // `lines` command lines (the lines without "//").
    virtual void ReplayProgress(int line, int lines)
    {
        Q_UNUSED(line);
        Q_UNUSED(lines);
    }
    // Asked after every line of the replay: the operator wants it to stop.
    // What has gone out stays; nothing more of the file is sent.
    virtual bool ReplayCancelled() { return false; }
};

// The two settings-file commands of the Storage menu. Saving reads the
// generator first and writes the fresh snapshot; restoring replays a file's
// command lines one by one through SendCommand and reads everything back.
class SettingsFileCommands {
public:
    SettingsFileCommands(Communication& comm, TLKComPort& port, platform::Dialogs& dialogs, SettingsFileHost& host);

    // "Save Settings To File".
    void SaveToFile();
    // "Restore Settings From File": asks for the file, then RestoreFile.
    void RestoreFromFile();
    // The replay of one file, as chosen in the open dialog.
    void RestoreFile(const QString& path);
    // A save or restore is under way (its dialogs, its reading or its replay,
    // which let window events run); another one must wait for its end.
    bool Running() const { return fRunning; }

    // The report of a restore the operator stopped after `sent` of `lines`
    // command lines.
    static QString CancelledReport(int sent, int lines);
    // The report of a restore that stopped because the generator did not
    // answer two lines in a row, after `sent` of `lines` command lines.
    static QString NoAnswerReport(int sent, int lines);

    static QString SaveCaption() { return QStringLiteral("Save system parameters"); }
    static QString SaveFilter() { return QStringLiteral("Text file|*.txt"); }

private:
    // Set once the program is ending (restart or exit chosen inside an
    // exchange): nothing more is sent, read or shown.
    bool Ending() const;
    void ShowError(const QString& text);

    Communication& fComm;
    TLKComPort& fPort;
    platform::Dialogs& fDialogs;
    SettingsFileHost& fHost;
    bool fRunning = false;
};
