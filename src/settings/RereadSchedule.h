#pragma once

#include <QtGlobal>

// When the settings that readings left unread are asked again. The first
// time the generator answers well after a reading, at once; a reading of the
// unread part that leaves the same settings unread (a generator that answers
// garbage to one query and well to the rest) waits before the next, first
// kFirstWaitMs, twice as long each time up to kLongestWaitMs, so a
// persistent fault never keeps the line busy. Any progress, or a full
// reading, starts again from no wait. Times are a steady clock's
// milliseconds.
class RereadSchedule {
public:
    static constexpr qint64 kFirstWaitMs = 5000;
    static constexpr qint64 kLongestWaitMs = 60000;

    // A full reading ended, or a new generator: the next good reply may
    // ask at once.
    void Reset();
    // A reading of the unread part ended at `nowMs`; `sameUnread` when it
    // left exactly the settings unread that were unread before it.
    void RereadEnded(bool sameUnread, qint64 nowMs);
    // Whether a reading of the unread part may start at `nowMs`.
    bool Due(qint64 nowMs) const;
    // The wait after the last fruitless reading; 0 when none is owed.
    qint64 WaitMs() const { return fWaitMs; }

private:
    qint64 fWaitMs = 0;
    qint64 fEndedMs = 0;
};
