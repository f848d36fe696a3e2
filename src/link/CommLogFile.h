#pragma once

#include <QDateTime>
#include <QFile>
#include <QString>

#include <functional>

class CommLog;
struct LinkFlags;

namespace platform {
class Dialogs;
}

// The communication log's file: "MxxxLogFile_" + user + "_" + start stamp +
// ".txt" in the current folder, switched on and off from the Tools menu (or
// at start by the "log" switch). While it is open it is the CommLog's writer,
// so every line the exchange logs lands here, 8-bit (Latin-1) with CR LF.
class CommLogFile {
public:
    CommLogFile(LinkFlags& flags, CommLog& log, platform::Dialogs& dialogs);
    ~CommLogFile();

    CommLogFile(const CommLogFile&) = delete;
    CommLogFile& operator=(const CommLogFile&) = delete;

    // Taken once at start-up: every switching-on within a run uses the same name.
    void SetSessionValues(const QString& userName, const QString& startStamp);
    // The window's "Logging Enabled" check mark follows the flag through this.
    void SetCheckMarkHook(std::function<void(bool checked)> hook) { fCheckMark = std::move(hook); }

    // On when off (the file is created anew with its header), off when on.
    void ToggleLoggingState();
    // At exit: closes the file and clears LoggingEnabled.
    void Close();

    bool IsOpen() const { return fFile.isOpen(); }
    // The name in the current folder ("MxxxLogFile_operator1_03-10-26_19-42-07.txt").
    QString FileName() const { return LogFileName(fUserName, fStartStamp); }

    static QString LogFileName(const QString& userName, const QString& startStamp);
    // The user name comes from the environment: path separators, "..", and
    // characters a file name cannot hold become "_", so the name can never
    // point outside the current folder. Ordinary names stay as they are.
    static QString SafeNamePart(const QString& text);
    // "Mxxx Communication Log File " + the system's short date + "," + its
    // long time, without a time-zone name.
    static QString HeaderLine(const QDateTime& now);
    static QString FailureText();

private:
    void WriteLine(const QString& line);
    void SetLogging(bool on);

    LinkFlags& fFlags;
    CommLog& fLog;
    platform::Dialogs& fDialogs;
    std::function<void(bool)> fCheckMark;
    QString fUserName;
    QString fStartStamp;
    QFile fFile;
};
