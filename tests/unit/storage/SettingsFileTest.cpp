// The settings file's bytes: what is written, and how every accepted form of
// text comes back as lines.

#include "storage/SettingsFile.h"
#include "StorageRig.h"

#include <QStringEncoder>

#include <gtest/gtest.h>

namespace {

// Encodes the text with a byte order mark written first, as the UTF-16 rows need.
QByteArray Utf16(const QString& text, QStringConverter::Encoding encoding)
{
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    return encoder.encode(text);
}

struct DecodeCase {
    const char* Name;
    QByteArray Bytes;
    QStringList Lines;
};

} // namespace

// Each row's bytes must decode to exactly its lines. This covers line ends, trailing line ends,
// empty and blank lines, byte order marks, and text without a mark.
TEST(SettingsFileFormat, EveryEncodingAndLineEndComesBackAsTheSameLines)
{
    const QString umlauts = QStringLiteral("// Gr\u00fc\u00dfe \u00b0C");
    // CR, LF and CR LF each end one line, but LF followed by CR is two line ends and so leaves an
    // empty line between. A final line end adds no empty line. A mark with nothing after it is no
    // lines at all. Without a mark each byte is one Latin-1 character, so UTF-8 bytes come back as
    // two characters each.
    const QList<DecodeCase> cases = {
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"LF only", "a\nb\n", {"a", "b"}},
        {"CR only", "a\rb\r", {"a", "b"}},
        {"no line end after the last line", "a\r\nb", {"a", "b"}},
        {"mixed line ends", "a\rb\nc\r\nd", {"a", "b", "c", "d"}},
        {"LF CR is two line ends", "a\n\rb", {"a", "", "b"}},
        {"empty line kept", "a\r\n\r\nb\r\n", {"a", "", "b"}},
        {"only an empty line", "\r\n", {""}},
        {"blanks kept", " a \r\n", {" a "}},
        {"nothing", "", {}},
        {"UTF-8 mark only", "\xEF\xBB\xBF", {}},
        {"UTF-8 with mark",
         "\xEF\xBB\xBF// Gr\xC3\xBC\xC3\x9F"
         "e \xC2\xB0"
         "C\r\nx\r\n",
         {umlauts, "x"}},
        {"UTF-16 LE with mark",
         Utf16(umlauts + QStringLiteral("\r\nx\r\n"), QStringConverter::Utf16LE),
         {umlauts, "x"}},
        {"UTF-16 BE with mark", Utf16(umlauts + QStringLiteral("\rx\r"), QStringConverter::Utf16BE), {umlauts, "x"}},
        {"8-bit without mark is Latin-1",
         "// Gr\xFC\xDF"
         "e \xB0"
         "C\nx",
         {umlauts, "x"}},
        {"UTF-8 without mark is taken as 8-bit", "\xC3\xBC", {QStringLiteral("\u00c3\u00bc")}},
    };
    // A failing row is named in the message.
    for (const DecodeCase& c : cases)
        EXPECT_EQ(SettingsFile::Decode(c.Bytes), c.Lines) << c.Name;
}

// Every line, the last one and empty ones included, ends in CR LF. The degree sign goes out as a
// single byte, with no mark in front, and an empty list encodes to no bytes.
TEST(SettingsFileFormat, EveryLineEndsInCrLfWithoutMarkIn8BitText)
{
    const QStringList lines = {QStringLiteral("// 3/10/26,7:42:07 PM \u00b0"), QStringLiteral(":PULS0:PER 0.001"),
                               QString(), QStringLiteral(":PULS1:DEL 5E-8")};
    EXPECT_EQ(SettingsFile::Encode(lines), QByteArray("// 3/10/26,7:42:07 PM \xB0\r\n:PULS0:PER 0.001\r\n\r\n"
                                                      ":PULS1:DEL 5E-8\r\n"));
    // Decoding what Encode wrote gives back the same lines.
    EXPECT_EQ(SettingsFile::Decode(SettingsFile::Encode(lines)), lines);
    EXPECT_EQ(SettingsFile::Encode({}), QByteArray());
}

// Only the file name decides: "setup.cfg" keeps its suffix, and the dot in the folder "v1.2" does
// not count as one.
TEST(SettingsFileFormat, TheDefaultExtensionIsAddedOnlyToANameWithout)
{
    const QList<QPair<QString, QString>> cases = {
        {QStringLiteral("/tmp/setup"), QStringLiteral("/tmp/setup.txt")},
        {QStringLiteral("/tmp/setup.txt"), QStringLiteral("/tmp/setup.txt")},
        {QStringLiteral("/tmp/setup.cfg"), QStringLiteral("/tmp/setup.cfg")},
        {QStringLiteral("/tmp/v1.2/setup"), QStringLiteral("/tmp/v1.2/setup.txt")},
        {QStringLiteral("setup"), QStringLiteral("setup.txt")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SettingsFile::WithDefaultExtension(c.first), c.second) << c.first.toStdString();
}
