#include "link/Communication.h"

#include "link/CommLog.h"
#include "link/LinkFlags.h"
#include "link/TLKComPort.h"
#include "link/TerminalEcho.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

QByteArray TrimRightControls(const QByteArray& text)
{
    qsizetype end = text.size();
    while (end > 0 && static_cast<unsigned char>(text.at(end - 1)) <= 32)
        --end;
    return text.left(end);
}

QByteArray TrimControls(const QByteArray& text)
{
    qsizetype start = 0;
    const QByteArray right = TrimRightControls(text);
    while (start < right.size() && static_cast<unsigned char>(right.at(start)) <= 32)
        ++start;
    return right.mid(start);
}

// A typed reply is converted whole: after the caller has trimmed what is at
// most a blank, every byte left must be a visible ASCII character. The library
// conversions would otherwise read "1<NUL>X" as 1 (they stop at a NUL) or skip
// a no-break space (0xA0) or next-line character (0x85) as white space.
bool VisibleAscii(const QByteArray& text)
{
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 32 || u >= 127)
            return false;
    }
    return true;
}

} // namespace

Communication::Communication(TLKComPort& port, LinkFlags& flags, CommLog& log, platform::Dialogs& dialogs)
    : fPort(port), fFlags(flags), fLog(log), fDialogs(dialogs)
{
    fSinceExchange.start();
}

bool Communication::Ending() const
{
    return fPort.IsShutDown();
}

void Communication::Log(const QString& line)
{
    if (fFlags.LoggingEnabled && !Ending())
        fLog.WriteLine(line);
}

void Communication::Echo(const QString& text, bool reply)
{
    if (fTerminal == nullptr || Ending())
        return;
    const QString line = QStringLiteral("(") + CommLog::Now() + QStringLiteral(") ") +
                         QString::fromLatin1(TrimRightControls(text.toLatin1()));
    const TerminalColour colour = reply ? TerminalColour::Reply : TerminalColour::Command;
    if (fEchoForClient)
        fTerminal->AppendClientLine(line, colour);
    else
        fTerminal->AppendLine(line, colour);
}

QString Communication::ConvertReply(const QByteArray& bytes)
{
    return QString::fromLatin1(TrimRightControls(bytes));
}

// Time the panel spent elsewhere since the last reply (in its event loop,
// waiting for a client's line) counts towards the pause: a line that comes
// late waits only what is left, and the generator still has the whole pause
// between its reply and the next line. The rest is waited to the
// microsecond: rounded up to whole milliseconds it would cost a busy client
// up to 3 % of the generator's time.
qint64 Communication::PauseLeftNs() const
{
    return std::max<qint64>(0, qint64(fPauseMs) * 1000000 - fSinceExchange.nsecsElapsed());
}

void Communication::WaitOutPause()
{
    const qint64 leftNs = PauseLeftNs();
    if (leftNs > 0)
        platform::SleepNs(leftNs);
}

QString Communication::QueryValue(const QByteArray& command)
{
    fLastReply = ReplyStatus::NotSent;
    fLastReplyText.clear();
    if (Ending())
        return QString();
    WaitOutPause();
    if (fPort.InUse() || Ending())
        return QString();
    fPort.Flush();
    const QByteArray line = command + '?';
    fPort.Write(line + "\r\n");
    NoteLineSent();
    Log(CommLog::SentLine(CommLog::Now(), QString::fromLatin1(line)));
    const QString reply = ReadLine();
    if (Ending())
        return QString();
    Log(CommLog::ReceivedLine(CommLog::Now(), reply));
    return reply;
}

// One reply from the port, and what it is: only a whole line is the
// generator's answer. Whatever came before a time-out or a hang-up is kept
// for the log and the terminal, but is no value.
QString Communication::ReadLine()
{
    const QByteArray bytes = fPort.Read();
    fSinceExchange.start();
    if (Ending()) {
        fLastReply = ReplyStatus::NotSent;
        return QString();
    }
    NoteReply(bytes);
    return fLastReplyText;
}

void Communication::NoteReply(const QByteArray& bytes)
{
    const QByteArray end = fPort.EndOfResponseRaw();
    const bool whole = end.isEmpty() ? !bytes.isEmpty() : bytes.contains(end);
    fLastReplyText = ConvertReply(bytes);
    if (whole) {
        fLastReply = ReplyStatus::Answered;
        fLastWholeReply = QDateTime::currentDateTime();
        fTimeoutsInARow = 0;
        if (fSilentSince.isValid()) {
            fAnsweredAgainAfter = fSilentSince;
            fSilentSince = QDateTime();
        }
        return;
    }
    fLastReply = ReplyStatus::NoReply;
    ++fTimeoutsInARow;
}

void Communication::NoteLineSent()
{
    if (!fFirstLineSent.isValid())
        fFirstLineSent = QDateTime::currentDateTime();
}

QDateTime Communication::QuietSince() const
{
    // A generator that never answered has been silent since the first line
    // it was sent.
    return fLastWholeReply.isValid() ? fLastWholeReply : fFirstLineSent;
}

bool Communication::TakeAnswerAfterSilence(QDateTime* since)
{
    if (!fAnsweredAgainAfter.isValid())
        return false;
    if (since != nullptr)
        *since = fAnsweredAgainAfter;
    fAnsweredAgainAfter = QDateTime();
    return true;
}

QByteArray Communication::TypedReply(const QByteArray& command)
{
    QByteArray reply = QueryValue(command).toLatin1();
    // An empty reply reads as 0 without a word in the log, but a line with
    // nothing in it is no number of the generator's.
    if (reply.isEmpty()) {
        if (fLastReply == ReplyStatus::Answered)
            fLastReply = ReplyStatus::Unconverted;
        reply = "0";
    }
    return TrimControls(reply);
}

void Communication::ConversionFailed()
{
    ++fConversionFailures;
    if (fLastReply == ReplyStatus::Answered)
        fLastReply = ReplyStatus::Unconverted;
    Log(CommLog::ExceptionLine(CommLog::Now()));
}

bool Communication::ToInt(const QByteArray& text, qint32& value)
{
    if (!VisibleAscii(text))
        return false;
    bool ok = false;
    const qint32 number = text.toInt(&ok, 10);
    if (ok)
        value = number;
    return ok;
}

bool Communication::ToInt64(const QByteArray& text, qint64& value)
{
    if (!VisibleAscii(text))
        return false;
    bool ok = false;
    const qint64 number = text.toLongLong(&ok, 10);
    if (ok)
        value = number;
    return ok;
}

bool Communication::ToFloat(const QByteArray& text, double& value)
{
    if (!VisibleAscii(text))
        return false;
    // "." is the decimal separator and nothing else: a comma is no number.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator | QLocale::OmitGroupSeparator);
    bool ok = false;
    const double number = c.toDouble(QString::fromLatin1(text), &ok);
    if (!ok || !std::isfinite(number))
        return false;
    value = number;
    return true;
}

qint32 Communication::QueryInt(const QByteArray& command)
{
    qint32 value = 0;
    const QByteArray reply = TypedReply(command);
    if (Ending())
        return 0;
    if (!ToInt(reply, value)) {
        ConversionFailed();
        return 0;
    }
    return value;
}

qint64 Communication::QueryInt64(const QByteArray& command)
{
    qint64 value = 0;
    const QByteArray reply = TypedReply(command);
    if (Ending())
        return 0;
    if (!ToInt64(reply, value)) {
        ConversionFailed();
        return 0;
    }
    return value;
}

double Communication::QueryFloat(const QByteArray& command)
{
    double value = 0.0;
    const QByteArray reply = TypedReply(command);
    if (Ending())
        return 0.0;
    if (!ToFloat(reply, value)) {
        ConversionFailed();
        return 0.0;
    }
    return value;
}

QString Communication::SendCommand(const QByteArray& command)
{
    fLastReply = ReplyStatus::NotSent;
    fLastReplyText.clear();
    if (Ending())
        return QString();
    const QString text = QString::fromLatin1(command);
    if (fFlags.CommandsDisabled) {
        Log(CommLog::CommandDisabledLine(CommLog::Now(), text));
        return QString();
    }
    WaitOutPause();
    if (Ending())
        return QString();
    if (fPort.InUse()) {
        Log(CommLog::ComportInUseLine(CommLog::Now(), text));
        return QString();
    }
    fPort.Flush();
    // The outcome of the write is not looked at: a port that cannot be opened
    // still gets its line echoed and logged, and the read then comes back empty.
    fPort.Write(command + "\r\n");
    NoteLineSent();
    Echo(text, false);
    Log(CommLog::SentLine(CommLog::Now(), text));
    return ReadAndEchoReply();
}

QString Communication::ReadReply()
{
    if (Ending())
        return QString();
    const QString reply = ReadLine();
    if (Ending())
        return QString();
    Log(CommLog::ReceivedLine(CommLog::Now(), reply));
    return reply;
}

QString Communication::ReadAndEchoReply()
{
    const QString reply = ReadReply();
    if (Ending())
        return QString();
    Echo(CommLog::ShownReply(QString::fromLatin1(reply.toLatin1())), true);
    return reply;
}

void Communication::HandleCommTimeout()
{
    if (Ending())
        return;
    Log(CommLog::TimeoutLine(CommLog::Now()));
    fPort.Flush();
    if (!Silent()) {
        // Since the generator's last reply, not since anyone noticed: a box
        // may stand open for minutes before the silence is shown.
        fSilentSince = QuietSince();
        if (!fSilentSince.isValid())
            fSilentSince = QDateTime::currentDateTime();
        fAskedAboutSilence = false;
    }
    if (!AskAboutSilence())
        return;
    if (fHost != nullptr)
        fHost->StopStatusTimer();
    fAskingAboutSilence = true;
    const platform::DialogButton answer =
        fDialogs.MessageDlg(QStringLiteral("Communications lost. Restart?"), platform::DialogKind::Warning,
                            {platform::DialogButton::Yes, platform::DialogButton::No, platform::DialogButton::Ignore});
    fAskingAboutSilence = false;
    if (Ending())
        return;
    switch (answer) {
    case platform::DialogButton::Yes:
        if (fHost != nullptr)
            fHost->RestartApp();
        return;
    case platform::DialogButton::No:
        if (fHost != nullptr)
            fHost->ExitApp();
        return;
    default:
        // The operator chose to go on: asking again at every exchange would
        // make the window unusable until the generator answers.
        fAskedAboutSilence = true;
        fPort.Flush();
        if (fHost != nullptr)
            fHost->StartStatusTimer();
        return;
    }
}

bool Communication::AskAboutSilence() const
{
    if (fAskedAboutSilence || fQuestionsHeld)
        return false;
    // A hang-up is known at once and is no silence to ask about: the status
    // poll finds the port gone and asks about that instead.
    if (fPort.DeviceGone())
        return false;
    // A reading stops at its first unanswered query and is done again when
    // the generator answers: it needs no decision of the operator's.
    if (fFlags.CommandsDisabled)
        return false;
    return fSilentSince.msecsTo(QDateTime::currentDateTime()) >= fQuestionAfterMs;
}
