// The generator's settings against a settings file's: which values are the
// same, which lines name a setting, and what a file that cannot be compared
// comes to.

#include "storage/SettingsCompare.h"
#include "StorageRig.h"
#include "storage/SettingsFile.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

// A difference in a failure message: its kind, header and both values.
void PrintTo(const SettingDifference& difference, std::ostream* os)
{
    *os << int(difference.What) << ' ' << difference.Header.toStdString() << " \"" << difference.Name.toStdString()
        << "\" generator=" << difference.Generator.toStdString() << " file=" << difference.File.toStdString();
}

namespace {

using Kind = SettingDifference::Kind;

// One row of the header-less comparison: the value as the generator reports it, the value as the
// file holds it, and whether the two must count as the same.
struct ValueCase {
    const char* Generator;
    const char* File;
    bool Same;
};

// A generator's snapshot of a two-channel unit, as a reading builds it.
const QStringList kGenerator = {
    QStringLiteral("// 14.12.2026,17:58:22"), QStringLiteral("// BNC Model 422 Ver 1.0 ComPort: 1 Baud: 115200"),
    QStringLiteral(":PULS0:PER 0.001"),       QStringLiteral(":PULS0:MOD NORM"),
    QStringLiteral(":PULS0:BCO 1"),           QStringLiteral(":PULS1:DEL 0"),
    QStringLiteral(":PULS1:SYNC T0"),         QStringLiteral(":PULS2:DEL 1.25E-5"),
    QStringLiteral(":PULS2:WIDT 1E-7"),
};

// Takes the lines by value and returns the changed copy, so kGenerator itself stays as it is for
// the next case. Each line whose header is the given one is swapped for the given line. Matching
// on the header plus a space keeps ":PULS1:DEL" from also hitting a longer header that begins the
// same way; a line that is a header alone, with no value, is never replaced.
QStringList Replaced(QStringList lines, const QString& header, const QString& line)
{
    // By reference, so the assignment changes the copy that is returned.
    for (QString& each : lines) {
        if (each.startsWith(header + QLatin1Char(' ')))
            each = line;
    }
    return lines;
}

} // namespace

// Without a header, text that reads as a number is compared by value, and anything else is
// compared as a keyword that ignores case. Here "0" and "1E-300" differ, where the delay test
// below treats them as the same. A comma is no decimal point, so "1,5" is not 1.5. An empty value
// equals only another empty value.
TEST(SettingsCompareValues, SameNumberInAnyFormAndKeywordsInAnyCase)
{
    // Worked row: 0.12345678901234567 rounded to 15 significant digits is 0.123456789012346, the
    // generator's text, so the two match.
    const QList<ValueCase> cases = {
        {"1.25E-5", "0.0000125", true},
        {"1.25E-5", "1.25e-05", true},
        {"0001", "1", true},
        {"0.001", "1E-3", true},
        {"-0", "0", true},
        {" 0.002", "0.002 ", true},
        // A file holds 15 significant digits; more typed by hand round to the same.
        {"0.123456789012346", "0.12345678901234567", true},
        // One resolution step, 10 ps at 1 s, is a difference.
        {"1", "1.00000000001", false},
        {"1.25E-5", "1.26E-5", false},
        {"0", "1E-300", false},
        {"NORM", "norm", true},
        {"T0", "t0", true},
        {"NORM", "SING", false},
        {"1", "ON", false},
        {"", "0", false},
        {"", "", true},
        {"1,5", "1.5", false},
    };
    // Both values go into the failure message, so a failing row names itself.
    for (const ValueCase& c : cases)
        EXPECT_EQ(SettingsCompare::SameValue(QLatin1String(c.Generator), QLatin1String(c.File)), c.Same)
            << c.Generator << " vs " << c.File;
}

// A setting with decimals on the wire is compared at those decimals: what
// the generator would be sent for each value, not a relative closeness.
TEST(SettingsCompareValues, TimesAndLevelsAreTheSameAtTheirWireDecimals)
{
    // Here the header chooses the rule: times and levels round at their wire decimals, counts
    // compare as whole numbers, and keywords compare without regard to case.
    struct Case {
        const char* Header;
        const char* Generator;
        const char* File;
        bool Same;
    };
    // Worked rows: 1000 and 1000.00000000075 differ by 750 ps, more than one 10 ps step, so they
    // differ. 0.001 and 0.0010000000004 differ by 0.4 ps, below a step, so they match. For levels
    // and amplitudes a change in the third decimal matches (2.504, 5.001) and one in the second
    // does not (2.51, 5.01). An unknown keyword such as XYZ still equals itself.
    const QList<Case> cases = {
        // 10 ps, one step of the eleventh decimal, at 1000 s.
        {":PULS1:DEL", "1000", "1000.00000000001", false},
        {":PULS1:DEL", "1000.00000000075", "1000", false},
        {":PULS2:WIDT", "999.99999999999", "1000", false},
        {":PULS1:DEL", "1.25E-5", "0.0000125", true},
        {":puls1:del", "1.25E-5", "1.25e-05", true},
        {":PULS1:DEL", "1.25E-5", "0.00001250000", true},
        // Beyond the eleventh decimal the wire cannot tell them apart.
        {":PULS1:DEL", "1E-7", "0.000000100000004", true},
        {":PULS1:DEL", "0", "1E-300", true},
        {":PULS1:DEL", "-0", "0", true},
        {":PULS1:DEL", "1E-11", "0", false},
        {":PULS0:PER", "0.001", "0.0010000000004", true},
        {":PULS0:PER", "0.001", "0.001000001", false},
        {":PULS0:PER", "1000", "1000.000000001", false},
        {":PULS0:TRIG:LEV", "2.5", "2.504", true},
        {":PULS0:TRIG:LEV", "2.5", "2.51", false},
        {":PULS0:GATE:LEV", "-1.2", "-1.20", true},
        {":PULS3:OUTP:AMPL", "5", "5.001", true},
        {":PULS3:OUTP:AMPL", "5", "5.01", false},
        // Counts and keywords as before: whole numbers in any spelling,
        // keywords in any case.
        {":PULS0:BCO", "0001", "1", true},
        {":PULS0:BCO", "4294967295", "4294967294", false},
        {":PULS1:WCO", "7", "7.0000000000001", true},
        {":PULS0:MOD", "NORM", "norm", true},
        {":PULS0:MOD", "XYZ", "XYZ", true},
        {":PULS0:MOD", "NORM", "BURS", false},
        {":PULS1:DEL", "NORM", "0", false},
        {":PULS1:DEL", "", "", true},
    };
    // The lowercase ":puls1:del" row shows that the header is matched without regard to case.
    for (const Case& c : cases)
        EXPECT_EQ(
            SettingsCompare::SameValue(QLatin1String(c.Header), QLatin1String(c.Generator), QLatin1String(c.File)),
            c.Same)
            << c.Header << ' ' << c.Generator << " vs " << c.File;
}

// Through the comparison of whole snapshots: a delay 750 ps off at about
// 1000 s is a difference.
TEST(SettingsCompareLines, ADelayOneWireStepOffAtAThousandSecondsDiffers)
{
    // The ":PULS2:DEL" line is the same on both sides, so only the ":PULS1:DEL" line may show up.
    // The expected list therefore proves that equal lines give no entry.
    const QStringList generator = {QStringLiteral(":PULS1:DEL 1000"), QStringLiteral(":PULS2:DEL 999.99999999925")};
    const QStringList file = {QStringLiteral(":PULS1:DEL 1000.00000000075"),
                              QStringLiteral(":PULS2:DEL 999.99999999925")};
    // A difference holds, in order, its kind, the header as the generator writes it, the readable
    // name, the generator's value and the file's value.
    EXPECT_EQ(SettingsCompare::Compare(generator, file),
              (QList<SettingDifference>{{Kind::Differs, QStringLiteral(":PULS1:DEL"), QStringLiteral("Channel A delay"),
                                         QStringLiteral("1000"), QStringLiteral("1000.00000000075")}}));
}

// Case does not matter in a header. PULS0 and SYST headers are system settings, and PULS1 to PULS8
// are channels A to H: PULS8 gives the eighth letter, H. PULS9, an unknown suffix, a bare ":PULS"
// and an empty header all get an empty name rather than a failure.
TEST(SettingsCompareNames, SystemAndChannelHeadersHaveReadableNames)
{
    const QList<std::pair<const char*, const char*>> cases = {
        {":PULS0:PER", "Period"},
        {":puls0:per", "Period"},
        {":PULS0:GATE:MOD", "Gate mode"},
        {":SYST:AUT", "Auto start"},
        {":PULS1:DEL", "Channel A delay"},
        {":PULS2:DEL", "Channel B delay"},
        {":PULS8:OUTP:AMPL", "Channel H amplitude"},
        {":PULS9:DEL", ""},
        {":PULS2:BOGUS", ""},
        {":PULS", ""},
        {"", ""},
    };
    // Each row is split into header and expected name by a structured binding.
    for (const auto& [header, name] : cases)
        EXPECT_EQ(SettingsCompare::SettingName(QLatin1String(header)), QLatin1String(name)) << header;
}

// Each row's file is compared with the same generator snapshot. Because the lists are compared
// with EXPECT_EQ, the order of the entries counts as well as their content.
TEST(SettingsCompareLines, EachCaseGivesExactlyItsDifferences)
{
    // Expected holds the exact list, so an extra, missing or reordered difference fails the row.
    struct Case {
        const char* Name;
        QStringList File;
        QList<SettingDifference> Expected;
    };
    // Comment lines take no part: the file's "// saved yesterday" and its missing model line still
    // agree. Headers in the results keep the generator's upper case even when the file writes them
    // in lower case. kGenerator.mid(0, 7) keeps the two comment lines and the settings up to
    // ":PULS1:SYNC", which drops channel B. In that row the generator's missing settings come
    // before the file's extra ones. "*RST" has no name and ":PULS2:POL" has no value, yet both are
    // listed as only in the file.
    const QList<Case> cases = {
        {"the same lines", kGenerator, {}},
        {"other comments and numbers written otherwise",
         {QStringLiteral("// saved yesterday"), QStringLiteral(":PULS0:PER 1E-3"), QStringLiteral(":PULS0:MOD norm"),
          QStringLiteral(":PULS0:BCO 0001"), QStringLiteral(":PULS1:DEL 0.0"), QStringLiteral(":PULS1:SYNC T0"),
          QStringLiteral(":PULS2:DEL 0.0000125"), QStringLiteral(":PULS2:WIDT 0.0000001")},
         {}},
        {"one value changed",
         Replaced(kGenerator, QStringLiteral(":PULS2:DEL"), QStringLiteral(":PULS2:DEL 0.00002")),
         {{Kind::Differs, ":PULS2:DEL", "Channel B delay", "1.25E-5", "0.00002"}}},
        {"headers in any case match",
         Replaced(kGenerator, QStringLiteral(":PULS1:SYNC"), QStringLiteral(":puls1:sync CHB")),
         {{Kind::Differs, ":PULS1:SYNC", "Channel A sync source", "T0", "CHB"}}},
        // The restore skips a line with "//" anywhere: its value never reaches the generator.
        {"a line with a comment behind it sets nothing",
         Replaced(kGenerator, QStringLiteral(":PULS2:WIDT"), QStringLiteral(":PULS2:WIDT 1E-7 // new width")),
         {{Kind::OnlyInGenerator, ":PULS2:WIDT", "Channel B width", "1E-7", ""}}},
        {"of two lines of a setting the later one counts",
         kGenerator + QStringList{QStringLiteral(":PULS0:PER 0.002")},
         {{Kind::Differs, ":PULS0:PER", "Period", "0.001", "0.002"}}},
        {"the later line may also undo an earlier difference",
         QStringList{QStringLiteral(":PULS0:PER 0.002")} + kGenerator,
         {}},
        {"empty and blank lines name no setting", kGenerator + QStringList{QString(), QStringLiteral("   ")}, {}},
        // A file of a unit with fewer channels, and one with more.
        {"another model's file",
         kGenerator.mid(0, 7) + QStringList{QStringLiteral(":PULS3:DEL 0"), QStringLiteral(":PULS3:WIDT 1E-7")},
         {{Kind::OnlyInGenerator, ":PULS2:DEL", "Channel B delay", "1.25E-5", ""},
          {Kind::OnlyInGenerator, ":PULS2:WIDT", "Channel B width", "1E-7", ""},
          {Kind::OnlyInFile, ":PULS3:DEL", "Channel C delay", "", "0"},
          {Kind::OnlyInFile, ":PULS3:WIDT", "Channel C width", "", "1E-7"}}},
        {"a line without a value, and one the panel has no name for",
         kGenerator + QStringList{QStringLiteral(":PULS2:POL"), QStringLiteral("*RST")},
         {{Kind::OnlyInFile, ":PULS2:POL", "Channel B polarity", "", ""}, {Kind::OnlyInFile, "*RST", "", "", ""}}},
        {"an empty file", {}, {}},
    };
    // The rows run one after another inside a single test, and the row's name goes into each
    // failure message.
    for (const Case& c : cases) {
        // A copy, so the empty-file case can add to it without touching the table.
        QList<SettingDifference> expected = c.Expected;
        // Only "an empty file" has no lines. Its expected list is built here rather than written
        // out: every setting line of the generator is listed as only in the generator.
        if (c.File.isEmpty()) {
            // mid(2) skips the two comment lines, which name no setting.
            for (const QString& line : kGenerator.mid(2)) {
                // The header is the text before the first space. For ":PULS2:DEL 1.25E-5" this
                // gives ":PULS2:DEL", and section(' ', 1) gives "1.25E-5", the rest of the line.
                const QString header = line.section(QLatin1Char(' '), 0, 0);
                expected.append({Kind::OnlyInGenerator, header, SettingsCompare::SettingName(header),
                                 line.section(QLatin1Char(' '), 1), QString()});
            }
        }
        EXPECT_EQ(SettingsCompare::Compare(kGenerator, c.File), expected) << c.Name;
    }
}

// The file is written in each line-end form and once with a UTF-8 mark. Each time it must decode
// to the same lines as the generator's snapshot and so agree with it, with the path carried
// unchanged in the outcome.
TEST(SettingsCompareFiles, TheFileIsReadAsTheRestoreReadsIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("setup.txt"));
    // A default-built reading outcome, the same kind the next tests call complete.
    ReadingOutcome complete;
    const QList<std::pair<const char*, QByteArray>> forms = {
        {"CR LF", SettingsFile::Encode(kGenerator)},
        {"LF", SettingsFile::Encode(kGenerator).replace("\r\n", "\n")},
        {"CR", SettingsFile::Encode(kGenerator).replace("\r\n", "\r")},
        {"UTF-8 mark", "\xEF\xBB\xBF" + SettingsFile::Encode(kGenerator)},
    };
    // The same path is overwritten in each round, so every form is read from the file just
    // written.
    for (const auto& [name, bytes] : forms) {
        ASSERT_TRUE(WriteBytes(path, bytes));
        const CompareOutcome outcome = CompareReadingWithFile(complete, kGenerator, path);
        EXPECT_EQ(outcome.Result, CompareOutcome::Kind::Compared) << name;
        EXPECT_TRUE(outcome.Agree()) << name;
        EXPECT_EQ(outcome.Path, path);
    }
}

// Three ways a file can fail: it is missing, it is a folder, or it is one byte over the size
// limit. Each must give Unreadable, with its reason and the path in native separators in the error
// text.
TEST(SettingsCompareFiles, AFileThatCannotBeReadIsAnOutcomeWithItsReason)
{
    QTemporaryDir dir;
    const QString large = dir.filePath(QStringLiteral("large.txt"));
    // kMaxBytes + 1 bytes, the smallest size the limit refuses.
    ASSERT_TRUE(WriteBytes(large, QByteArray(SettingsFile::kMaxBytes + 1, 'x')));
    const QList<std::pair<QString, const char*>> cases = {
        {dir.filePath(QStringLiteral("missing.txt")), "does not exist"},
        {dir.path(), "it is a folder"},
        {large, "too large"},
    };
    for (const auto& [path, reason] : cases) {
        // An unreadable file costs no reading of the generator.
        RecordingFileHost host;
        // A snapshot is ready, so a reading started by mistake would find settings to compare. An
        // empty call list then shows that no reading ran.
        host.ReadSnapshot = kGenerator;
        const CompareOutcome outcome = CompareGeneratorWithFile(host, path);
        EXPECT_EQ(outcome.Result, CompareOutcome::Kind::Unreadable) << reason;
        EXPECT_TRUE(outcome.Error.contains(QLatin1String(reason))) << outcome.Error.toStdString();
        EXPECT_TRUE(outcome.Error.contains(QDir::toNativeSeparators(path))) << outcome.Error.toStdString();
        EXPECT_TRUE(host.Calls.isEmpty()) << reason;
        EXPECT_TRUE(outcome.Differences.isEmpty());
        // Agree is false here even though the list of differences is empty, so it rests on more
        // than the differences alone.
        EXPECT_FALSE(outcome.Agree());
    }
}

// A reading that did not complete is no state of the generator: nothing is
// compared, even where its lines would differ from the file.
TEST(SettingsCompareFiles, OnlyAWholeReadingIsCompared)
{
    // One file holding the full snapshot serves every case. Only the reading outcome and the
    // snapshot change from case to case.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("setup.txt"));
    ASSERT_TRUE(WriteBytes(path, SettingsFile::Encode(kGenerator)));
    // The two comment lines and the first three settings.
    const QStringList half = kGenerator.mid(0, 5);

    // The reading stopped for lack of a reply, with part of it left unread.
    ReadingOutcome stopped;
    stopped.Stopped = ReadingOutcome::Stop::NoReply;
    stopped.UnreadPart = QStringLiteral("channel A in part, channel B");
    // This reading ran to its end, but one reply was not a value, which alone makes it incomplete.
    ReadingOutcome garbled;
    garbled.Unreadable.append({QStringLiteral(":PULS2:DEL"), QStringLiteral("xyz")});
    // The program was ending while the reading ran; this has its own result, Ending.
    ReadingOutcome ending;
    ending.Stopped = ReadingOutcome::Stop::Ending;
    // Default-built, so nothing stopped it and no reply was unreadable.
    ReadingOutcome complete;

    struct Case {
        const char* Name;
        ReadingOutcome Reading;
        QStringList Snapshot;
        CompareOutcome::Kind Result;
    };
    // Only "complete" is compared, even with half a snapshot, which leaves it with differences. A
    // snapshot of just the date line, with a whole reading, gives NothingRead rather than a list
    // of settings only in the file.
    const QList<Case> cases = {
        {"stopped", stopped, half, CompareOutcome::Kind::ReadingIncomplete},
        {"a reply that is no value", garbled, kGenerator, CompareOutcome::Kind::ReadingIncomplete},
        {"the program ends", ending, half, CompareOutcome::Kind::Ending},
        {"demonstration mode: the date line only", complete, kGenerator.mid(0, 1), CompareOutcome::Kind::NothingRead},
        {"complete", complete, half, CompareOutcome::Kind::Compared},
    };
    for (const Case& c : cases) {
        const CompareOutcome outcome = CompareReadingWithFile(c.Reading, c.Snapshot, path);
        EXPECT_EQ(outcome.Result, c.Result) << c.Name;
        // Each outcome carries back the reading it was given, so the caller can report why it
        // stopped.
        EXPECT_EQ(outcome.Reading.Stopped, c.Reading.Stopped) << c.Name;
        // Only a Compared outcome may carry differences; each of the others must bring an empty
        // list.
        if (c.Result != CompareOutcome::Kind::Compared) {
            EXPECT_TRUE(outcome.Differences.isEmpty()) << c.Name;
        }
    }
    // Through the host: the reading runs once the file is read, and its outcome decides.
    RecordingFileHost host;
    host.ReadSnapshot = half;
    host.Outcome = stopped;
    const CompareOutcome outcome = CompareGeneratorWithFile(host, path);
    EXPECT_EQ(host.Calls, QStringList{QStringLiteral("Initialize")});
    EXPECT_EQ(outcome.Result, CompareOutcome::Kind::ReadingIncomplete);
    EXPECT_EQ(outcome.Reading.Report(), stopped.Report());
}
