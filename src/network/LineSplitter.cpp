#include "network/LineSplitter.h"

QList<ClientLine> LineSplitter::Feed(QByteArrayView bytes)
{
    QList<ClientLine> lines;
    for (const char c : bytes) {
        if (fAfterCr) {
            fAfterCr = false;
            if (c == '\n')
                continue;
        }
        if (c == '\n' || c == '\r') {
            if (!fDiscarding)
                lines.append({fPartial, false});
            fPartial.clear();
            fDiscarding = false;
            fAfterCr = c == '\r';
            continue;
        }
        if (fDiscarding)
            continue;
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
    return lines;
}
