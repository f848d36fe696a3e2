#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The settings file on disk: the snapshot lines as plain 8-bit text (Latin-1),
// every line, the last one included, ended by CR LF, without a byte-order mark.
// Reading is more forgiving: a UTF-8 or UTF-16 byte-order mark selects that
// encoding, and CR LF, LF or CR end a line.
namespace SettingsFile {

// A real file is a few kilobytes (132 lines for the largest unit). Anything
// past this is no settings file, and replaying it at 60 ms a line would keep
// the panel busy for hours, so it is refused before a byte is sent.
inline constexpr qint64 kMaxBytes = 1024 * 1024;

QByteArray Encode(const QStringList& lines);
QStringList Decode(const QByteArray& bytes);

// Writes into a temporary file beside the target and renames it over the
// target only when everything was written, so a failed save leaves an
// existing file as it was. On failure `error` names the file and the reason.
bool Save(const QString& path, const QStringList& lines, QString* error);
// Reads a regular file of at most kMaxBytes. A file that is missing, a
// folder, unreadable or too large gives false and an `error` that names it.
bool Load(const QString& path, QStringList& lines, QString* error);

// The name with ".txt" added when the operator typed none ("setup" →
// "setup.txt"; "setup.cfg" and "setup.txt" stay as they are).
QString WithDefaultExtension(const QString& name);

} // namespace SettingsFile
