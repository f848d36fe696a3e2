#include "storage/AtomicFile.h"

#include <QSaveFile>

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* reason)
{
    QSaveFile file(path);
    // Unbuffered: a buffered flush that writes part of its data and then meets
    // a full disk still reports success, and the short file would be renamed
    // over the old one. Written directly, every short write is seen here.
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    for (qint64 done = 0; written && done < bytes.size();) {
        const qint64 count = file.write(bytes.constData() + done, bytes.size() - done);
        written = count > 0;
        done += qMax<qint64>(count, 0);
    }
    if (written && file.commit())
        return true;
    if (reason != nullptr)
        *reason = file.errorString();
    file.cancelWriting();
    return false;
}
