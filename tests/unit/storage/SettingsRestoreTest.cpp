// Replaying a settings file into the simulator: what reaches the generator,
// what it then holds, and what the operator is told.

#include "StorageRig.h"
#include "storage/SettingsFile.h"

#include <QDir>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using platform::DialogKind;

namespace {

// The file as the panel would have saved it: the five comment lines, then one
// set command per setting.
QStringList SavedFile(const QMap<QString, QString>& settings)
{
    // Five comment lines, then one ":key value" line per setting in the map's key order.
    QStringList lines = {QStringLiteral("// 3/10/26,7:42:07 PM"),
                         QStringLiteral("// Larkspire M422 Ver 1.0.4.0 COM7 115200"),
                         QStringLiteral("// Serial Number: 1234"), QStringLiteral("// Firmware Ver: 1.2.3"),
                         QStringLiteral("// FPGA Ver: 4.5.6")};
    for (auto it = settings.cbegin(); it != settings.cend(); ++it)
        lines.append(QLatin1Char(':') + it.key() + QLatin1Char(' ') + it.value());
    return lines;
}

// The key lists must match exactly. Values are compared with SameValue, so "0.0000125" and
// "1.25E-5" pass as equal.
void ExpectSameSettings(const QMap<QString, QString>& actual, const QMap<QString, QString>& expected)
{
    EXPECT_EQ(actual.keys(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_TRUE(SameValue(actual.value(it.key()), it.value()))
            << it.key().toStdString() << ": " << actual.value(it.key()).toStdString() << " instead of "
            << it.value().toStdString();
}

} // namespace

TEST(SettingsRestore, AFileFromAnotherSetGeneratorMakesTheSimulatorEqualToIt)
{
    StorageRig rig;
    QTemporaryDir dir;
    // The simulator's defaults, copied so the test can change them and know what the restore must
    // reach.
    const QMap<QString, QString> before = rig.Sim.Settings();
    // Checks that the simulator has a channel B multiplexer setting, since one of the changes
    // below sets it.
    ASSERT_TRUE(before.contains(QStringLiteral("PULS2:MUX")));

    // Another generator's settings: every kind of value differs from the defaults.
    QMap<QString, QString> wanted = before;
    const QList<QPair<QString, QString>> changes = {
        {"PULS0:COUN:STAT", "1"},   {"PULS0:PER", "2E-3"},       {"PULS0:BCO", "7"},
        {"PULS0:MOD", "BURS"},      {"PULS0:TRIG:MOD", "TRIG"},  {"PULS0:TRIG:EDG", "FALL"},
        {"PULS0:TRIG:LEV", "1.25"}, {"PULS0:GATE:LOG", "HIGH"},  {"SYST:AUT", "1"},
        {"PULS0:ICL", "EXT10"},     {"PULS0:OCL", "50"},         {"PULS1:STAT", "1"},
        {"PULS1:DEL", "0.0000125"}, {"PULS1:WIDT", "0.0000025"}, {"PULS1:SYNC", "CHB"},
        {"PULS2:CMOD", "DCYC"},     {"PULS2:PCO", "3"},          {"PULS2:POL", "INV"},
        {"PULS2:OUTP:MOD", "ADJ"},  {"PULS2:OUTP:AMPL", "12.5"}, {"PULS2:MUX", "3"},
    };
    // Each change must name a setting the simulator has and must differ from its default, so every
    // line of the file really moves the simulator.
    for (const auto& change : changes) {
        ASSERT_TRUE(wanted.contains(change.first)) << change.first.toStdString();
        ASSERT_FALSE(SameValue(wanted.value(change.first), change.second)) << change.first.toStdString();
        wanted.insert(change.first, change.second);
    }
    QStringList file = SavedFile(wanted);
    // A hand-edited line is skipped as a whole, and an empty line goes out as CR LF alone.
    file.append(QStringLiteral(":PULS1:WIDT 0.000001 // new width"));
    file.append(QString());
    const QString path = dir.filePath(QStringLiteral("other.txt"));
    // Saved with a null last argument; the test needs only the file written.
    ASSERT_TRUE(SettingsFile::Save(path, file, nullptr));

    // What the reading back brings is set by the test, so the snapshot after the restore can be
    // checked against it.
    rig.Host.ReadSnapshot = {QStringLiteral("// read back")};
    // The open dialog is answered with this file before the command asks for one.
    rig.Dialogs.AnswerFile(path);
    rig.Commands.RestoreFromFile();

    ExpectSameSettings(rig.Sim.Settings(), wanted);
    // Every line without "//" is sent: this drops the comment lines and the hand-edited line, and
    // keeps the empty line.
    QStringList sent;
    for (const QString& line : file)
        if (!line.contains(QStringLiteral("//")))
            sent.append(line);
    EXPECT_EQ(rig.Sim.Received(), sent);
    // The empty line appended last is sent as well, as an empty command.
    EXPECT_EQ(sent.last(), QString());
    // The message window opens before the lines go out. The reading back (Initialize) follows, and
    // the window closes last.
    EXPECT_EQ(rig.Host.Calls, QStringList({"ShowMessageWindow", "Initialize", "CloseMessageWindow"}));
    // "|" is what the rig records for the open dialog. The report comes after it.
    EXPECT_EQ(rig.Dialogs.Texts(), QStringList({"|", "Settings loaded."}));
    // The window's snapshot is what the reading back brought.
    EXPECT_EQ(rig.Host.SnapshotLines, rig.Host.ReadSnapshot);
}

// The same text is written in six byte forms; each must send the same two commands and leave the
// simulator holding their values.
TEST(SettingsRestore, EveryEncodingAndLineEndSendsTheSameLines)
{
    // "|" stands for a line end and is swapped for CR LF, LF or CR in each form. The degree sign
    // tests the 8-bit and Unicode decoding of the comment line.
    const QString text = QStringLiteral("// Grad \u00b0 comment|:PULS1:DEL 0.0000125|:PULS0:PER 0.002|");
    struct Case {
        const char* Name;
        QByteArray Bytes;
    };
    // Converts the text to Latin-1 bytes with no mark, then puts in the chosen line end.
    auto withEnds = [&](const char* end) { return text.toLatin1().replace('|', end); };
    auto utf16 = [&](QStringConverter::Encoding encoding) {
        QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
        return QByteArray(encoder.encode(QString(text).replace(QLatin1Char('|'), QStringLiteral("\r\n"))));
    };
    const QList<Case> cases = {
        {"CR LF", withEnds("\r\n")},
        {"LF only", withEnds("\n")},
        {"CR only", withEnds("\r")},
        {"UTF-16 LE with mark", utf16(QStringConverter::Utf16LE)},
        {"UTF-16 BE with mark", utf16(QStringConverter::Utf16BE)},
        {"UTF-8 with mark", "\xEF\xBB\xBF" + QString(text).replace(QLatin1Char('|'), QStringLiteral("\n")).toUtf8()},
    };
    // A fresh rig and folder for each form, so Received starts empty each time.
    for (const Case& c : cases) {
        StorageRig rig;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.txt"));
        ASSERT_TRUE(WriteBytes(path, c.Bytes));
        rig.Commands.RestoreFile(path);
        EXPECT_EQ(rig.Sim.Received(), QStringList({":PULS1:DEL 0.0000125", ":PULS0:PER 0.002"})) << c.Name;
        const QMap<QString, QString> settings = rig.Sim.Settings();
        EXPECT_TRUE(SameValue(settings.value(QStringLiteral("PULS1:DEL")), QStringLiteral("0.0000125"))) << c.Name;
        EXPECT_TRUE(SameValue(settings.value(QStringLiteral("PULS0:PER")), QStringLiteral("0.002"))) << c.Name;
        EXPECT_EQ(rig.Dialogs.Texts(), QStringList({"Settings loaded."})) << c.Name;
    }
}

// A file of only comment lines sends nothing and changes no setting. The generator is still read
// back and the report is the usual one.
TEST(SettingsRestore, ADemonstrationFileSendsNothingAndStillReadsBack)
{
    StorageRig rig;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("demo.txt"));
    ASSERT_TRUE(WriteBytes(path, "// 3/10/26,7:42:07 PM\r\n"));
    const QMap<QString, QString> before = rig.Sim.Settings();
    rig.Commands.RestoreFile(path);
    EXPECT_TRUE(rig.Sim.Received().isEmpty());
    EXPECT_EQ(rig.Sim.Settings(), before);
    EXPECT_EQ(rig.Host.Calls, QStringList({"ShowMessageWindow", "Initialize", "CloseMessageWindow"}));
    EXPECT_EQ(rig.Dialogs.Texts(), QStringList({"Settings loaded."}));
}

TEST(SettingsRestore, AFileWithoutLinesSaysEmptyFileThenReadsBack)
{
    // No bytes, a UTF-8 mark alone, and a UTF-16 little-endian mark alone all decode to no lines.
    for (const QByteArray& bytes : {QByteArray(), QByteArray("\xEF\xBB\xBF"), QByteArray("\xFF\xFE")}) {
        StorageRig rig;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("empty.txt"));
        ASSERT_TRUE(WriteBytes(path, bytes));
        rig.Commands.RestoreFile(path);
        EXPECT_TRUE(rig.Sim.Received().isEmpty());
        // The hex bytes name the failing form in the message.
        EXPECT_EQ(rig.Dialogs.Texts(), QStringList({"Empty file.", "Settings loaded."})) << bytes.toHex().data();
        // Unlike a file with lines, no message window is opened here before the reading back.
        EXPECT_EQ(rig.Host.Calls, QStringList({"Initialize", "CloseMessageWindow"}));
    }
}

// Each path fails to be read a different way: missing, a folder, a path under a plain file, a
// named pipe, too large, and locked. Each must give an error box naming the path, send nothing,
// call nothing on the host, and clear the snapshot.
TEST(SettingsRestore, AFileThatCannotBeReadIsNamedInAnErrorAndNothingIsSent)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("missing.txt"));
    const QString folder = dir.filePath(QStringLiteral("folder.txt"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString plain = dir.filePath(QStringLiteral("plain"));
    ASSERT_TRUE(WriteBytes(plain, ":PULS0:PER 0.002\r\n"));
    const QString underAFile = plain + QStringLiteral("/settings.txt");
    const QString pipe = dir.filePath(QStringLiteral("pipe.txt"));
    // A named pipe is not a regular file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // Commands up to the limit and one byte more: refused before anything is sent.
    const QString huge = dir.filePath(QStringLiteral("huge.txt"));
    QByteArray bytes;
    // Whole lines are added until the size passes kMaxBytes, so the file is valid text that only
    // its size makes unreadable.
    while (bytes.size() <= SettingsFile::kMaxBytes)
        bytes += ":PULS0:PER 0.002\r\n";
    ASSERT_TRUE(WriteBytes(huge, bytes));

    QStringList paths = {missing, folder, underAFile, pipe, huge};
    // Permissions bind everyone but root.
    if (::geteuid() != 0) {
        const QString locked = dir.filePath(QStringLiteral("locked.txt"));
        ASSERT_TRUE(WriteBytes(locked, ":PULS0:PER 0.002\r\n"));
        // Write-only for the owner, so opening it for reading fails.
        ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::WriteOwner));
        paths.append(locked);
    }
    for (const QString& path : paths) {
        StorageRig rig;
        // A snapshot from before the restore, so the loop can see whether the failure clears it.
        rig.Host.SnapshotLines = {QStringLiteral("// an earlier reading")};
        rig.Dialogs.AnswerFile(path);
        rig.Commands.RestoreFromFile();
        // The open dialog first, then the error box.
        ASSERT_EQ(rig.Dialogs.Questions().size(), 2) << path.toStdString();
        const auto& shown = rig.Dialogs.Questions().at(1);
        EXPECT_EQ(shown.Kind, DialogKind::Error) << path.toStdString();
        EXPECT_TRUE(shown.Text.contains(path)) << shown.Text.toStdString();
        EXPECT_TRUE(rig.Sim.Received().isEmpty()) << path.toStdString();
        EXPECT_TRUE(rig.Host.Calls.isEmpty()) << path.toStdString();
        // The snapshot stays empty until the next reading.
        EXPECT_TRUE(rig.Host.SnapshotLines.isEmpty()) << path.toStdString();
    }
}

// With no file given to the dialog it is cancelled. Unlike an unreadable file, this keeps the
// earlier snapshot and shows nothing more.
TEST(SettingsRestore, CancellingTheOpenDialogDoesNothing)
{
    StorageRig rig;
    rig.Host.SnapshotLines = {QStringLiteral("// an earlier reading")};
    rig.Commands.RestoreFromFile();
    EXPECT_TRUE(rig.Sim.Received().isEmpty());
    EXPECT_TRUE(rig.Host.Calls.isEmpty());
    EXPECT_EQ(rig.Dialogs.Texts(), QStringList({"|"}));
    EXPECT_EQ(rig.Host.SnapshotLines, QStringList({"// an earlier reading"}));
}

// Only "bench.txt" exists, so a send of its line shows the ".txt" was added to the typed name
// before the file was opened.
TEST(SettingsRestore, ANameTypedWithoutExtensionFindsTheTxtFile)
{
    StorageRig rig;
    QTemporaryDir dir;
    ASSERT_TRUE(WriteBytes(dir.filePath(QStringLiteral("bench.txt")), ":PULS0:BCO 9\r\n"));
    rig.Dialogs.AnswerFile(dir.filePath(QStringLiteral("bench")));
    rig.Commands.RestoreFromFile();
    EXPECT_EQ(rig.Sim.Received(), QStringList({":PULS0:BCO 9"}));
}

TEST(SettingsRestore, EventsRunBetweenLinesAndAReadingMeanwhileLosesNoLine)
{
    StorageRig rig;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.txt"));
    const QStringList file = {QStringLiteral(":PULS0:BCO 2"), QStringLiteral(":PULS0:BCO 3"),
                              QStringLiteral(":PULS0:BCO 4"), QStringLiteral(":PULS0:BCO 5")};
    ASSERT_TRUE(SettingsFile::Save(path, file, nullptr));
    // A timer that fires while the replay runs, the way a recall carried out
    // by the task pump would: it rebuilds the snapshot.
    int linesAtEvent = -1;
    // A zero-delay timer fires only when events are run, so it shows where the replay lets events
    // through.
    QTimer::singleShot(0, [&]() {
        linesAtEvent = static_cast<int>(rig.Sim.Received().size());
        rig.Host.Calls.append(QStringLiteral("event"));
        rig.Host.SnapshotLines = {QStringLiteral("// rebuilt meanwhile")};
    });
    rig.Commands.RestoreFile(path);
    EXPECT_EQ(rig.Host.Calls, QStringList({"ShowMessageWindow", "event", "Initialize", "CloseMessageWindow"}));
    // One line had been sent when the event ran, so events run between lines and not only after
    // the last.
    EXPECT_EQ(linesAtEvent, 1);
    // The snapshot rebuilt by the event did not cut the replay short: all four lines reached the
    // simulator.
    EXPECT_EQ(rig.Sim.Received(), file);
}

TEST(SettingsRestore, AnExitChosenDuringTheReplayEndsIt)
{
    StorageRig rig;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.txt"));
    ASSERT_TRUE(SettingsFile::Save(path, {QStringLiteral(":PULS0:BCO 2"), QStringLiteral(":PULS0:BCO 3")}, nullptr));
    // The lost-communication prompt answered with No ends the program this way.
    QTimer::singleShot(0, [&]() { rig.Port.Shutdown(); });
    rig.Commands.RestoreFile(path);
    // The first line went out before the shutdown; the second never did. There is no reading back,
    // no closing of the message window, and no box.
    EXPECT_EQ(rig.Sim.Received(), QStringList({":PULS0:BCO 2"}));
    EXPECT_EQ(rig.Host.Calls, QStringList({"ShowMessageWindow"}));
    EXPECT_TRUE(rig.Dialogs.Texts().isEmpty());
}

// Settings made on one simulator, saved through the panel and restored into a fresh one, must make
// the second equal to the first.
TEST(SettingsRestore, AFileSavedFromOneSimulatorMakesAnotherEqualToIt)
{
    StorageRig source;
    // Every kind of setting away from the defaults, as an operator would set them.
    for (const char* line : {":PULS0:COUN:STAT 1",
                             ":PULS0:PER 0.00000005",
                             ":PULS0:BCO 1000000",
                             ":PULS0:MOD DCYC",
                             ":PULS0:PCO 3",
                             ":PULS0:OCO 4",
                             ":PULS0:TRIG:MOD TRIG",
                             ":PULS0:TRIG:EDG FALL",
                             ":PULS0:TRIG:LEV 0.35",
                             ":PULS0:GATE:MOD PULS",
                             ":PULS0:GATE:LOG HIGH",
                             ":PULS0:GATE:LEV 3.3",
                             ":SYST:AUT 1",
                             ":PULS0:ICL EXT25",
                             ":PULS0:OCL 33",
                             ":PULS1:STAT 1",
                             ":PULS1:DEL 0.00000012345",
                             ":PULS1:WIDT 0.0025",
                             ":PULS1:CMOD BURS",
                             ":PULS1:BCO 17",
                             ":PULS1:SYNC CHB",
                             ":PULS1:POL INV",
                             ":PULS1:WCO 9",
                             ":PULS2:CGAT OUTP",
                             ":PULS2:OUTP:MOD ADJ",
                             ":PULS2:OUTP:AMPL 7.5",
                             ":PULS2:MUX 3",
                             ":PULS2:PCO 5",
                             ":PULS2:OCO 6"})
        ASSERT_EQ(source.Comm.SendCommand(line), QStringLiteral("ok")) << line;
    // The reading that the save writes comes from the source simulator through the real reading
    // plan.
    source.Host.Reading = [&]() { return PlanReading(source.Comm, ModelFamily::M42, 2); };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench"));
    source.Dialogs.AnswerFile(path);
    source.Commands.SaveToFile();
    ASSERT_EQ(source.Dialogs.Texts(), QStringList({"Save system parameters|Text file|*.txt"}));

    StorageRig target;
    const QMap<QString, QString> wanted = source.Sim.Settings();
    // The target must begin different, or equality afterwards would prove nothing.
    ASSERT_NE(target.Sim.Settings(), wanted);
    target.Host.Reading = [&]() { return PlanReading(target.Comm, ModelFamily::M42, 2); };
    target.Dialogs.AnswerFile(path + QStringLiteral(".txt"));
    target.Commands.RestoreFromFile();
    ExpectSameSettings(target.Sim.Settings(), wanted);
    EXPECT_EQ(target.Dialogs.Texts(), QStringList({"|", "Settings loaded."}));
    // Every command line was understood.
    EXPECT_EQ(target.Host.SnapshotLines.mid(1), source.Host.SnapshotLines.mid(1));
}
