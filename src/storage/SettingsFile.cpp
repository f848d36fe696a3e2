/*
 * Writes and reads settings files as lists of text lines. Save encodes the lines as Latin-1 with
 * CR LF and hands the bytes to WriteFileAtomically. Load checks the path, reads at most kMaxBytes
 * plus one byte and passes them to Decode, which picks an encoding from a byte-order mark and
 * splits the text into lines. Every failure becomes one message that quotes the file in the
 * system's separators.
 */
#include "storage/SettingsFile.h"

#include "storage/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

QString Quoted(const QString& path)
{
    return QLatin1Char('"') + QDir::toNativeSeparators(path) + QLatin1Char('"');
}

QString WriteError(const QString& path, const QString& reason)
{
    return QStringLiteral("Cannot write the settings file ") + Quoted(path) + QStringLiteral(": ") + reason;
}

QString ReadError(const QString& path, const QString& reason)
{
    return QStringLiteral("Cannot read the settings file ") + Quoted(path) + QStringLiteral(": ") + reason;
}

QString DecodeWith(QStringConverter::Encoding encoding, QByteArrayView bytes)
{
    // Stateless, for one decode of the whole text; no state carries over to a later call.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

} // namespace

namespace SettingsFile {

QByteArray Encode(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += line.toLatin1();
        bytes += "\r\n";
    }
    return bytes;
}

QStringList Decode(const QByteArray& bytes)
{
    QString text;
    const QByteArrayView view(bytes);
    // The byte-order mark is cut off before decoding. Without one the bytes are Latin-1, as Encode
    // writes them.
    if (view.startsWith("\xEF\xBB\xBF"))
        text = DecodeWith(QStringConverter::Utf8, view.sliced(3));
    else if (view.startsWith("\xFF\xFE"))
        text = DecodeWith(QStringConverter::Utf16LE, view.sliced(2));
    else if (view.startsWith("\xFE\xFF"))
        text = DecodeWith(QStringConverter::Utf16BE, view.sliced(2));
    else
        text = QString::fromLatin1(bytes);

    // CR LF, LF and CR each end a line; a line end at the very end of the
    // text closes the last line instead of opening an empty one.
    QStringList lines;
    QString line;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(line);
            line.clear();
            // A CR followed by LF ends one line: "A\r\nB" gives "A" and "B", not an empty line
            // between them.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else {
            line.append(c);
        }
    }
    // Text after the last line end is still a line, while "A\r\n" gives only "A". "A\r\n\r\n"
    // keeps one empty line, and an empty text gives no line.
    if (!line.isEmpty())
        lines.append(line);
    return lines;
}

bool Save(const QString& path, const QStringList& lines, QString* error)
{
    QString reason;
    if (WriteFileAtomically(path, Encode(lines), &reason))
        return true;
    if (error != nullptr)
        *error = WriteError(path, reason);
    return false;
}

bool Load(const QString& path, QStringList& lines, QString* error)
{
    // The lambda returns false, so each check below can end with return fail(…).
    auto fail = [&](const QString& reason) {
        if (error != nullptr)
            *error = ReadError(path, reason);
        return false;
    };
    const QFileInfo info(path);
    // Checked from the broadest case to the narrowest, so the message names the most specific
    // reason.
    if (!info.exists())
        return fail(QStringLiteral("the file does not exist"));
    if (info.isDir())
        return fail(QStringLiteral("it is a folder"));
    // Devices and pipes could block the window or never end.
    if (!info.isFile())
        return fail(QStringLiteral("it is not a regular file"));
    if (info.size() > kMaxBytes)
        return fail(QStringLiteral("the file is larger than 1 MiB, too large for a settings file"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    // The size is checked again on what is read: the file may grow meanwhile.
    const QByteArray bytes = file.read(kMaxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return fail(file.errorString());
    // Reading one byte past the limit is what shows that a file grew beyond it after the size
    // check.
    if (bytes.size() > kMaxBytes)
        return fail(QStringLiteral("the file is larger than 1 MiB, too large for a settings file"));
    lines = Decode(bytes);
    return true;
}

QString WithDefaultExtension(const QString& name)
{
    // A name ending in a dot has no suffix but is kept as typed: "setup." stays "setup.".
    if (QFileInfo(name).suffix().isEmpty() && !name.endsWith(QLatin1Char('.')))
        return name + QStringLiteral(".txt");
    return name;
}

} // namespace SettingsFile
