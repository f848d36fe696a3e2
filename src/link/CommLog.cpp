/*
 * Formats the communication log's lines, each from a time stamp and the text. WriteLine passes a
 * finished line to the writer given through SetWriter.
 */
#include "link/CommLog.h"

void CommLog::WriteLine(const QString& line) const
{
    if (fWriter)
        fWriter(line);
}

QString CommLog::TimeStamp(const QTime& time)
{
    // "HH" is the 24-hour hour and "zzz" is zero-padded milliseconds, so 9:05:03 and 7 ms give
    // "09:05:03.007".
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

QString CommLog::ShownReply(const QString& reply)
{
    QString shown;
    shown.reserve(reply.size());
    for (const QChar c : reply) {
        const char16_t u = c.unicode();
        if (u == u'\r') {
            shown += QStringLiteral("<CR>");
        } else if (u == u'\n') {
            shown += QStringLiteral("<LF>");
        } else if (u < 32 || u == u'<' || (u >= 127 && u < 160)) {
            shown += QLatin1Char('<') + QStringLiteral("%1").arg(unsigned(u), 2, 16, QLatin1Char('0')).toUpper() +
                     QLatin1Char('>');
        } else {
            shown += c;
        }
    }
    return shown;
}

QString CommLog::ReceivedLine(const QString& stamp, const QString& reply)
{
    return QStringLiteral("Received(") + stamp + QStringLiteral("): ") + ShownReply(reply);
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
