#include "link/CommLogFile.h"

#include "link/CommLog.h"
#include "link/LinkFlags.h"
#include "platform/Dialogs.h"
#include "platform/SystemDateTime.h"

namespace {

// Characters that cannot stand in a file name on one of the systems we build for.
bool ForbiddenInFileName(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7F || QStringView(u"/\\:*?\"<>|").contains(c);
}

// Unbuffered writes: a buffered flush can write part of a line, meet a full
// disk and still report success. Every short write is seen here.
bool WriteAll(QFile& file, const QByteArray& bytes)
{
    for (qint64 done = 0; done < bytes.size();) {
        const qint64 count = file.write(bytes.constData() + done, bytes.size() - done);
        if (count <= 0)
            return false;
        done += count;
    }
    return true;
}

} // namespace

CommLogFile::CommLogFile(LinkFlags& flags, CommLog& log, platform::Dialogs& dialogs)
    : fFlags(flags), fLog(log), fDialogs(dialogs)
{
    fLog.SetWriter([this](const QString& line) { WriteLine(line); });
}

CommLogFile::~CommLogFile()
{
    fLog.SetWriter({});
}

void CommLogFile::SetSessionValues(const QString& userName, const QString& startStamp)
{
    fUserName = userName;
    fStartStamp = startStamp;
}

QString CommLogFile::SafeNamePart(const QString& text)
{
    QString safe;
    safe.reserve(text.size());
    for (const QChar c : text)
        safe.append(ForbiddenInFileName(c) ? QLatin1Char('_') : c);
    while (safe.contains(QStringLiteral("..")))
        safe.replace(QStringLiteral(".."), QStringLiteral("__"));
    return safe;
}

QString CommLogFile::LogFileName(const QString& userName, const QString& startStamp)
{
    return QStringLiteral("MxxxLogFile_") + SafeNamePart(userName) + QLatin1Char('_') + SafeNamePart(startStamp) +
           QStringLiteral(".txt");
}

QString CommLogFile::HeaderLine(const QDateTime& now)
{
    return QStringLiteral("Mxxx Communication Log File ") + platform::SystemDateTimeText(now);
}

QString CommLogFile::FailureText()
{
    return QStringLiteral(
        "Log file cannot be written to. Please run program from writable location. Logging will be disabled.");
}

void CommLogFile::SetLogging(bool on)
{
    fFlags.LoggingEnabled = on;
    if (fCheckMark)
        fCheckMark(on);
}

void CommLogFile::ToggleLoggingState()
{
    if (fFlags.LoggingEnabled) {
        SetLogging(false);
        fFile.close();
        return;
    }
    SetLogging(true);
    fFile.close();
    fFile.setFileName(FileName());
    const QByteArray header = HeaderLine(QDateTime::currentDateTime()).toLatin1() + "\r\n";
    const bool written =
        fFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered) && WriteAll(fFile, header);
    if (!written) {
        fFile.close();
        fDialogs.ShowMessage(FailureText());
        SetLogging(false);
    }
}

void CommLogFile::Close()
{
    fFile.close();
    fFlags.LoggingEnabled = false;
}

void CommLogFile::WriteLine(const QString& line)
{
    if (!fFlags.LoggingEnabled || !fFile.isOpen())
        return;
    // Each line goes to the disk at once: a restart ends the program without
    // closing the log, and the last lines before a fault matter most.
    const QByteArray bytes = line.toLatin1() + "\r\n";
    if (WriteAll(fFile, bytes))
        return;
    // The disk filled up or went away. A message box here would open inside a
    // running exchange; logging switches off instead and the check mark goes,
    // so the menu shows that the log stopped.
    fFile.close();
    SetLogging(false);
}
