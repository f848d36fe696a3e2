#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// One line a client sent, without its end. A line that passed the length
// limit comes once, as soon as it passed it, with TooLong set and no text;
// the rest of it, up to its end, is dropped without being kept.
struct ClientLine {
    QByteArray Text;
    bool TooLong = false;
    bool operator==(const ClientLine&) const = default;
};

// Cuts a client's byte stream into lines ended by LF, CR LF or CR, as the
// instruments' raw sockets accept them. A CR LF split over two reads is one
// end. Holds at most the limit of an unfinished line, however much comes.
class LineSplitter {
public:
    static constexpr qsizetype kDefaultLimit = 4096;

    explicit LineSplitter(qsizetype limit = kDefaultLimit) : fLimit(limit) {}

    // The lines that `bytes` completes, in order; empty lines included.
    QList<ClientLine> Feed(QByteArrayView bytes);
    // The same, but it stops after `maxLines` lines (none: no limit) and says
    // how many bytes it took; the rest is the caller's to feed again later.
    QList<ClientLine> Feed(QByteArrayView bytes, qsizetype maxLines, qsizetype* consumed);
    // Bytes kept of the line not yet ended.
    qsizetype Pending() const { return fPartial.size(); }
    qsizetype Limit() const { return fLimit; }

private:
    qsizetype fLimit;
    QByteArray fPartial;
    bool fDiscarding = false;
    bool fAfterCr = false;
};
