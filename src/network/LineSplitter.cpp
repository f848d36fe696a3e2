/*
 * Cuts a byte stream into lines one byte at a time. Across calls it keeps the unfinished line,
 * whether that line is being dropped, and whether the last byte was a CR. Because of this, a line
 * or a CR LF split over two feeds comes out exactly once.
 */
#include "network/LineSplitter.h"

QList<ClientLine> LineSplitter::Feed(QByteArrayView bytes)
{
    return Feed(bytes, -1, nullptr);
}

QList<ClientLine> LineSplitter::Feed(QByteArrayView bytes, qsizetype maxLines, qsizetype* consumed)
{
    QList<ClientLine> lines;
    qsizetype used = 0;
    // When maxLines is reached the loop stops before the next byte, so `used` counts only the
    // bytes handled.
    for (; used < bytes.size() && (maxLines < 0 || lines.size() < maxLines); ++used) {
        const char c = bytes.at(used);
        if (fAfterCr) {
            fAfterCr = false;
            // An LF right after a CR, even a CR from the previous feed, ends no second line.
            if (c == '\n')
                continue;
        }
        if (c == '\n' || c == '\r') {
            // The end of a line that was too long produces nothing more, because its TooLong entry
            // came earlier.
            if (!fDiscarding)
                lines.append({fPartial, false});
            fPartial.clear();
            fDiscarding = false;
            fAfterCr = c == '\r';
            continue;
        }
        if (fDiscarding)
            continue;
        // With the limit at 4096, the 4097th byte of a line produces the TooLong entry.
        if (fPartial.size() >= fLimit) {
            // Told at once, so a client that never ends its line still hears
            // about it, and nothing more of it is kept.
            lines.append({QByteArray(), true});
            fPartial = QByteArray();
            fDiscarding = true;
            continue;
        }
        fPartial.append(c);
    }
    if (consumed != nullptr)
        *consumed = used;
    return lines;
}
