#pragma once

#include <QByteArray>
#include <QString>

// Replaces a file's content all at once: the bytes go into a temporary file in
// the same folder, which is renamed over the target only when every byte was
// written. A full disk or a folder we may not write to leaves an existing
// file as it was and no temporary file behind. On failure `reason` says why
// (the caller names the file).
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* reason);
