#pragma once

#include "settings/TStateReader.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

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
    // What the last reading brought: only a complete one is the generator's
    // state, and only its snapshot may be saved.
    virtual const ReadingOutcome& LastReadingOutcome() const = 0;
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
    // The message window for a save's reading, counting its queries, with a
    // Cancel that gives the save up (the reading itself goes to its end, so
    // that the window is not left half read).
    virtual void ShowReadingWindow() { ShowMessageWindow(); }
    // Asked once the save's reading is over, before its window closes.
    virtual bool ReadingCancelled() { return false; }
};

// A command line of a replayed file that the generator refused: its error
// reply (one that begins with "?"), or no reply at all.
struct RefusedLine {
    int Number = 0; // the line's number in the file, from 1
    QString Line;
    QString Reply; // empty: no reply came
    bool operator==(const RefusedLine&) const = default;
};

// What a save came to. Every face turns it into its own words: the window
// into the boxes of the Storage menu, pulsectl into an exit code.
struct SaveOutcome {
    enum class Kind : quint8 {
        Saved,             // the whole reading is in the file
        ReadingIncomplete, // the reading before it was not complete: nothing written
        NoFileChosen,      // the operator cancelled the file dialog: nothing written
        WriteFailed,       // the file could not be written (Error names it); an older one is kept
        Ending,            // the program is ending (restart or exit chosen inside the reading)
    };
    Kind Result = Kind::Ending;
    QString Path;
    QString Error;
};

// What a restore came to.
struct RestoreOutcome {
    enum class Kind : quint8 {
        Loaded,       // every command line of the file was sent, then the generator was read back
        Cancelled,    // the operator stopped the replay after Sent lines; read back
        NoAnswer,     // the generator did not answer two lines in a row; stopped after Sent lines, read back
        Unreadable,   // the file is missing, unreadable or too large (Error names it): nothing sent or read
        NoFileChosen, // the operator cancelled the open dialog: nothing happened
        Ending,       // the program is ending: nothing more was sent, read or shown (Sent lines had gone out)
    };
    // What the reading back after the replay brought.
    enum class ReadBack : quint8 {
        NotRun,     // there was none (Unreadable, NoFileChosen, Ending)
        Complete,   // every setting was read: the window shows the generator as it is now
        NoAnswer,   // the generator answered none of its queries
        Incomplete, // it stopped part-way, or replies were no values (Reading tells which)
    };
    Kind Result = Kind::Ending;
    QString Path;
    QString Error;
    bool EmptyFile = false; // the file held no line: nothing was sent
    int Sent = 0;           // command lines sent
    int Lines = 0;          // command lines in the file
    // The numbers in the file (from 1) of the Sent lines, in order: comment
    // lines are skipped, so they need not be 1 to Sent.
    QList<int> SentLines;
    QList<RefusedLine> Refused;
    // The reading back, once it ran (every kind but Unreadable, NoFileChosen
    // and Ending).
    ReadingOutcome Reading;
    ReadBack ReadBackResult = ReadBack::NotRun;
};

// The two settings-file commands of the Storage menu. Saving reads the
// generator first and writes the fresh snapshot; restoring replays a file's
// command lines one by one through SendCommand and reads everything back.
// Each returns what happened; the menu's boxes are shown from that value.
class SettingsFileCommands {
public:
    SettingsFileCommands(Communication& comm, TLKComPort& port, platform::Dialogs& dialogs, SettingsFileHost& host);

    // "Save Settings To File": the reading, the file dialog, the file, and
    // the box that tells what came of it.
    SaveOutcome SaveToFile();
    // "Restore Settings From File": asks for the file, then RestoreFile.
    RestoreOutcome RestoreFromFile();
    // The replay of one file, as chosen in the open dialog, with the menu's
    // boxes ("Empty file." before the reading back, the report after it).
    RestoreOutcome RestoreFile(const QString& path);
    // The replay alone, for a face that shows nothing: `fileEmpty` runs where
    // an empty file is known, before the reading back.
    RestoreOutcome Replay(const QString& path, const std::function<void()>& fileEmpty = {});
    // A save or restore is under way (its dialogs, its reading or its replay,
    // which let window events run); another one must wait for its end.
    bool Running() const { return fRunning; }

    // The box of the Storage menu after a replay and its reading back
    // (Loaded, Cancelled, NoAnswer): what was sent, by the lines' numbers in
    // the file, and what the reading back brought. Empty for the other kinds.
    static QString Report(const RestoreOutcome& outcome);
    static QString LoadedReport() { return QStringLiteral("Settings loaded."); }
    // "line 4", "lines 2 to 7", "lines 6 to 8, 10 and 11"; "no line" for none.
    static QString LineNumbersText(const QList<int>& numbers);
    // What a reading back brought, as the restore's outcome tells it.
    static RestoreOutcome::ReadBack ReadBackOf(const ReadingOutcome& reading);
    static QString EmptyFileText() { return QStringLiteral("Empty file."); }
    static QString SaveCancelledText() { return QStringLiteral("Save to file was cancelled"); }
    static QString NotSavedText()
    {
        return QStringLiteral("Settings not saved: the reading of the generator is incomplete.");
    }

    static QString SaveCaption() { return QStringLiteral("Save system parameters"); }
    static QString SaveFilter() { return QStringLiteral("Text file|*.txt"); }

    // The generator's error replies begin with "?".
    static bool IsErrorReply(const QString& reply) { return reply.startsWith(QLatin1Char('?')); }
    // Appends line `number` to `refused` when the generator refused the line
    // just sent: an error reply, or no reply of its own (as the exchange
    // tells it). The replay and pulsectl judge their lines by this one rule.
    static void NoteRefusal(const Communication& comm, int number, const QString& line, const QString& reply,
                            QList<RefusedLine>& refused);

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
