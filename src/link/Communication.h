#pragma once

#include <QByteArray>
#include <QString>

class TLKComPort;
class CommLog;
class TerminalEcho;
struct LinkFlags;

namespace platform {
class Dialogs;
}

// What a lost connection reaches beyond the link: the status timer and the
// two ways the program ends (the main window implements them).
class CommunicationHost {
public:
    virtual ~CommunicationHost() = default;
    virtual void StopStatusTimer() = 0;
    virtual void StartStatusTimer() = 0;
    virtual void RestartApp() = 0;
    virtual void ExitApp() = 0;
};

// One line out, one reply line back, over the main window's ComPort: queries,
// commands with their terminal echo, the log lines, and the reaction to a lost
// connection. Commands and replies are 8-bit text (Latin-1).
class Communication {
public:
    static constexpr int kDefaultPauseMs = 30;

    Communication(TLKComPort& port, LinkFlags& flags, CommLog& log, platform::Dialogs& dialogs);

    void SetTerminal(TerminalEcho* terminal) { fTerminal = terminal; }
    void SetHost(CommunicationHost* host) { fHost = host; }
    // The pause before every exchange gives the generator time to settle; tests
    // may shorten it.
    void SetPauseMs(int milliseconds) { fPauseMs = milliseconds; }
    int PauseMs() const { return fPauseMs; }

    QString QueryValue(const QByteArray& command);
    qint32 QueryInt(const QByteArray& command);
    double QueryFloat(const QByteArray& command);
    qint64 QueryInt64(const QByteArray& command);
    QString SendCommand(const QByteArray& command);
    QString ReadReply();
    QString ReadAndEchoReply();
    // Bound to ComPort's OnTimeout by the main window.
    void HandleCommTimeout();
    // Numeric replies that did not convert since the exchange was made; a
    // caller counts those of a series of queries by the difference.
    int ConversionFailures() const { return fConversionFailures; }

    // A reply as the panel keeps it: Latin-1, every trailing character of
    // code 32 or lower removed, leading ones kept.
    static QString ConvertReply(const QByteArray& bytes);
    // The typed conversions; false when the text is no such number.
    static bool ToInt(const QByteArray& text, qint32& value);
    static bool ToInt64(const QByteArray& text, qint64& value);
    static bool ToFloat(const QByteArray& text, double& value);

private:
    void Log(const QString& line);
    void Echo(const QString& text, bool reply);
    QByteArray TypedReply(const QByteArray& command);
    void ConversionFailed();
    bool Ending() const;

    TLKComPort& fPort;
    LinkFlags& fFlags;
    CommLog& fLog;
    platform::Dialogs& fDialogs;
    TerminalEcho* fTerminal = nullptr;
    CommunicationHost* fHost = nullptr;
    int fPauseMs = kDefaultPauseMs;
    int fConversionFailures = 0;
};
