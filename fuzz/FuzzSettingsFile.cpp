// The settings-file loader: any file content goes through the decoding that
// the restore uses. Lines never hold a line end; a file without a byte-order
// mark gives back its bytes when its lines are written out again (with CR LF
// line ends); and the lines written by a save come back unchanged.

#include "FuzzCheck.h"

#include "storage/SettingsFile.h"

#include <QStringList>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    const QByteArray bytes = fuzzcheck::Bytes(data, size);
    const std::string note = "file " + fuzzcheck::Show(QString::fromLatin1(bytes.left(200)));
    const QStringList lines = SettingsFile::Decode(bytes);

    for (const QString& line : lines)
        FUZZ_CHECK(!line.contains(QLatin1Char('\r')) && !line.contains(QLatin1Char('\n')), note);

    const QByteArrayView view(bytes);
    const bool marked = view.startsWith("\xEF\xBB\xBF") || view.startsWith("\xFF\xFE") || view.startsWith("\xFE\xFF");
    if (!marked) {
        // CR LF, a lone LF and a lone CR each end a line; the last line needs no end.
        QByteArray normal;
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            const char c = bytes.at(i);
            if (c == '\r' || c == '\n') {
                normal += "\r\n";
                if (c == '\r' && i + 1 < bytes.size() && bytes.at(i + 1) == '\n')
                    ++i;
            } else {
                normal += c;
            }
        }
        if (!normal.isEmpty() && !normal.endsWith("\r\n"))
            normal += "\r\n";
        FUZZ_CHECK(SettingsFile::Encode(lines) == normal, note);
    }

    // What a save writes, the restore reads back line for line (a save writes
    // Latin-1 lines without line ends).
    QStringList written;
    for (const QString& line : lines) {
        written.append(QString::fromLatin1(line.toLatin1()));
    }
    // A first line that begins with the Latin-1 spelling of a byte-order mark
    // is read back as that mark; a save's first line is the date comment.
    const QByteArray encoded = SettingsFile::Encode(written);
    const QByteArrayView written8(encoded);
    if (!(written8.startsWith("\xEF\xBB\xBF") || written8.startsWith("\xFF\xFE") || written8.startsWith("\xFE\xFF")))
        FUZZ_CHECK(SettingsFile::Decode(encoded) == written, note);
    return 0;
}
