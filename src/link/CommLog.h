#pragma once

#include <QString>
#include <QTime>

#include <functional>

// The communication log's lines. The exchange builds each line here and hands
// it to the writer, which puts it into the log file while logging is on.
class CommLog {
public:
    using Writer = std::function<void(const QString& line)>;

    void SetWriter(Writer writer) { fWriter = std::move(writer); }
    // Hands one line to the writer (nothing happens without one).
    void WriteLine(const QString& line) const;

    // "hh:nn:ss.zzz", 24-hour local time of day.
    static QString TimeStamp(const QTime& time);
    static QString Now();

    static QString SentLine(const QString& stamp, const QString& line);
    static QString ReceivedLine(const QString& stamp, const QString& reply);
    static QString ExceptionLine(const QString& stamp);
    static QString CommandDisabledLine(const QString& stamp, const QString& command);
    static QString ComportInUseLine(const QString& stamp, const QString& command);
    static QString TimeoutLine(const QString& stamp);

private:
    Writer fWriter;
};
