#include "link/CommLog.h"

void CommLog::WriteLine(const QString& line) const
{
    if (fWriter)
        fWriter(line);
}

QString CommLog::TimeStamp(const QTime& time)
{
    return time.toString(QStringLiteral("HH:mm:ss.zzz"));
}

QString CommLog::Now()
{
    return TimeStamp(QTime::currentTime());
}

QString CommLog::SentLine(const QString& stamp, const QString& line)
{
    return QStringLiteral("Sent    (") + stamp + QStringLiteral("): ") + line;
}

QString CommLog::ReceivedLine(const QString& stamp, const QString& reply)
{
    return QStringLiteral("Received(") + stamp + QStringLiteral("): ") + reply;
}

QString CommLog::ExceptionLine(const QString& stamp)
{
    return QStringLiteral("Exception Error (") + stamp;
}

QString CommLog::CommandDisabledLine(const QString& stamp, const QString& command)
{
    return QStringLiteral("Command Disabled:    (") + stamp + QStringLiteral("): ") + command;
}

QString CommLog::ComportInUseLine(const QString& stamp, const QString& command)
{
    return QStringLiteral("Comport in use:    (") + stamp + QStringLiteral("): ") + command;
}

QString CommLog::TimeoutLine(const QString& stamp)
{
    return QStringLiteral("Timeout Error(") + stamp + QStringLiteral(")");
}
