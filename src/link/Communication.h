#pragma once

#include <QByteArray>
#include <QString>

#include <QDateTime>
#include <QElapsedTimer>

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

// What became of the last exchange's reply. Only Answered carries a value of
// the generator; every other reply is empty (or, for a typed query, 0) and is
// no value of the generator's.
enum class ReplyStatus : quint8 {
    Answered,    // a whole reply line came (and, for a typed query, converted)
    NoReply,     // no whole line within the response time, or the device hung up
    NotSent,     // the port was busy with another read, commands were disabled, or the program is ending
    Unconverted, // a typed query's reply was empty or no such number
};

// One line out, one reply line back, over the main window's ComPort: queries,
// commands with their terminal echo, the log lines, and the reaction to a lost
// connection. Commands and replies are 8-bit text (Latin-1).
class Communication {
public:
    static constexpr int kDefaultPauseMs = 30;

    Communication(TLKComPort& port, LinkFlags& flags, CommLog& log, platform::Dialogs& dialogs);

    void SetTerminal(TerminalEcho* terminal) { fTerminal = terminal; }
    // The exchanges from now on are a network client's (the terminal keeps
    // only the latest of those), until it is cleared again.
    void SetEchoForClient(bool client) { fEchoForClient = client; }
    void SetHost(CommunicationHost* host) { fHost = host; }
    // The pause gives the generator time to settle between the end of one
    // exchange (its reply or its time-out) and the next line; tests may
    // shorten it.
    void SetPauseMs(int milliseconds) { fPauseMs = milliseconds; }
    int PauseMs() const { return fPauseMs; }
    // What is left of the pause now, in nanoseconds: 0 when a line may go at
    // once. Before the first exchange it counts from the link's making.
    qint64 PauseLeftNs() const;

    QString QueryValue(const QByteArray& command);
    qint32 QueryInt(const QByteArray& command);
    double QueryFloat(const QByteArray& command);
    qint64 QueryInt64(const QByteArray& command);
    QString SendCommand(const QByteArray& command);
    QString ReadReply();
    QString ReadAndEchoReply();
    // Bound to ComPort's OnTimeout by the main window.
    void HandleCommTimeout();
    // The operator is being asked about a silence ("Communications lost"),
    // from inside the exchange that timed out.
    bool AskingAboutSilence() const { return fAskingAboutSilence; }
    // Numeric replies that did not convert since the exchange was made; a
    // caller counts those of a series of queries by the difference.
    int ConversionFailures() const { return fConversionFailures; }
    // The last query's or command's reply: whether it is the generator's.
    ReplyStatus LastReply() const { return fLastReply; }
    // The reply text of the last query or command as it came, before a typed
    // query converted it (for the operator's note on a reply that did not).
    const QString& LastReplyText() const { return fLastReplyText; }

    // The generator stopped answering: from the first time-out after a reply
    // (or a hang-up of its device) until the next whole reply. A silence
    // costs no question while it is short (a late reply, a glitch of a few
    // seconds), while a reading runs (the reading stops and is done again
    // once the generator answers), when the device hung up (the status poll
    // asks the question that fits) or while questions are held. Once it has
    // lasted kQuestionAfterMs the operator is asked "Communications lost"
    // once; after Ignore, later time-outs are logged but not asked about.
    static constexpr int kQuestionAfterMs = 10000;
    // Tests of the question itself may shorten the wait (0: the first
    // time-out asks).
    void SetQuestionAfterMs(int milliseconds) { fQuestionAfterMs = milliseconds; }
    bool Silent() const { return fSilentSince.isValid(); }
    // When the generator last answered before the silence.
    QDateTime SilentSince() const { return fSilentSince; }
    // When the generator was last heard of: its last whole reply, or, before
    // it ever answered, the first line it was sent (invalid before that). A
    // silence dates from here, however long the operator took to answer.
    QDateTime QuietSince() const;
    // While held, time-outs begin or go on with a silence but ask nothing:
    // the status poll identifies a device that came back, and one that does
    // not answer yet is no news.
    void HoldQuestions(bool hold) { fQuestionsHeld = hold; }
    // Time-outs since the last whole reply.
    int TimeoutsInARow() const { return fTimeoutsInARow; }
    // Once after a silence ended: true, with when it began, the first time
    // it is asked after a whole reply came again.
    bool TakeAnswerAfterSilence(QDateTime* since = nullptr);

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
    QString ReadLine();
    void NoteReply(const QByteArray& bytes);
    void NoteLineSent();
    bool Ending() const;
    // What is left of the pause since the last exchange ended.
    void WaitOutPause();
    // Whether the time-out that just came is one to ask the operator about.
    bool AskAboutSilence() const;

    TLKComPort& fPort;
    LinkFlags& fFlags;
    CommLog& fLog;
    platform::Dialogs& fDialogs;
    TerminalEcho* fTerminal = nullptr;
    bool fEchoForClient = false;
    CommunicationHost* fHost = nullptr;
    int fPauseMs = kDefaultPauseMs;
    // Runs from the end of the last exchange.
    QElapsedTimer fSinceExchange;
    int fConversionFailures = 0;
    ReplyStatus fLastReply = ReplyStatus::NotSent;
    QString fLastReplyText;
    QDateTime fSilentSince;
    QDateTime fLastWholeReply;
    QDateTime fFirstLineSent;
    QDateTime fAnsweredAgainAfter;
    int fTimeoutsInARow = 0;
    bool fAskingAboutSilence = false;
    bool fAskedAboutSilence = false;
    bool fQuestionsHeld = false;
    int fQuestionAfterMs = kQuestionAfterMs;
};
