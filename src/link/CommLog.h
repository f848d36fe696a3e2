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

    // A reply as the log and the terminal show it: one line whatever came.
    // Control characters (codes 0-31, 127 and 128-159) become a code in angle
    // brackets ("<CR>", "<LF>", "<1B>"), and so does a "<" itself ("<3C>").
    // Two replies that arrived in one read ("1<CR>2") would otherwise split
    // into a second line without its stamp and "Received(" prefix, which then
    // reads like a line of its own; escaping the "<" too means no reply can be
    // shown the same as another, so what is shown is what came over the line.
    static QString ShownReply(const QString& reply);

    static QString SentLine(const QString& stamp, const QString& line);
    // The reply part is ShownReply of the reply.
    static QString ReceivedLine(const QString& stamp, const QString& reply);
    static QString ExceptionLine(const QString& stamp);
    static QString CommandDisabledLine(const QString& stamp, const QString& command);
    static QString ComportInUseLine(const QString& stamp, const QString& command);
    static QString TimeoutLine(const QString& stamp);

private:
    Writer fWriter;
};
