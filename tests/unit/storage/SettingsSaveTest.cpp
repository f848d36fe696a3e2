// Saving the settings file: read first, then the snapshot's exact bytes; a
// failed save names the file and leaves what was there.

#include "StorageRig.h"
#include "storage/SettingsFile.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using platform::DialogKind;

namespace {

// A fixed snapshot of five comment lines followed by five setting lines. Initialize copies it into
// SnapshotLines, so a save must write exactly these ten lines.
const QStringList kReading = {
    QStringLiteral("// 3/10/26,7:42:07 PM"),  QStringLiteral("// Larkspire M422 Ver 1.0.4.0 COM7 115200"),
    QStringLiteral("// Serial Number: 1234"), QStringLiteral("// Firmware Ver: 1.2.3"),
    QStringLiteral("// FPGA Ver: 4.5.6"),     QStringLiteral(":PULS0:COUN:STAT 0"),
    QStringLiteral(":PULS0:PER 0.001"),       QStringLiteral(":PULS0:BCO 1"),
    QStringLiteral(":PULS1:DEL 5E-8"),        QStringLiteral(":PULS1:WIDT 0.000001"),
};

// Files a failed save might leave behind (its temporary file).
QStringList Entries(const QString& folder)
{
    // Hidden and system entries are listed too, sorted by name, so a before/after comparison
    // catches any leftover temporary file.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Writes beyond `bytes` fail for this process, as on a full disk, while it lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // SIGXFSZ is ignored first, so a write past the limit fails with an error instead of
        // killing the test process.
        fOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &fOld);
        rlimit limited = fOld;
        // Only the soft limit changes; the hard limit is kept from fOld.
        limited.rlim_cur = bytes;
        // Active reports whether the kernel accepted the limit. The disk-full case asserts it, so
        // it cannot pass without a real failure.
        fActive = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &fOld);
        std::signal(SIGXFSZ, fOldHandler);
    }
    bool Active() const { return fActive; }

private:
    rlimit fOld{};
    void (*fOldHandler)(int) = nullptr;
    bool fActive = false;
};

} // namespace

TEST(SettingsSave, TheFreshReadingIsWrittenByteForByteUnderTheTypedNamePlusTxt)
{
    StorageRig rig;
    QTemporaryDir dir;
    rig.Host.ReadSnapshot = kReading;
    // A stale line sits in the snapshot, so the test shows the save writes what the new reading
    // brings.
    rig.Host.SnapshotLines = {QStringLiteral("// stale")};
    // A longer older file is replaced as a whole.
    const QString path = dir.filePath(QStringLiteral("bench.txt"));
    // At 4096 bytes, any leftover tail from a write that does not truncate would break the
    // exact-bytes and line-count checks.
    ASSERT_TRUE(WriteBytes(path, QByteArray(4096, 'x')));
    // The answer has no extension, yet the file read back is bench.txt.
    rig.Dialogs.AnswerFile(dir.filePath(QStringLiteral("bench")));
    rig.Commands.SaveToFile();

    // The reading runs inside the message window, which is closed again before the file is
    // written.
    EXPECT_EQ(rig.Host.Calls, QStringList({"ShowMessageWindow", "Initialize", "CloseMessageWindow"}));
    // The file dialog is recorded as title, filter description and pattern, joined by "|".
    EXPECT_EQ(rig.Dialogs.Texts(), QStringList({"Save system parameters|Text file|*.txt"}));
    const QByteArray bytes = ReadBytes(path);
    // Ten Latin-1 lines, each followed by CR LF, the last one included.
    EXPECT_EQ(bytes, kReading.join(QStringLiteral("\r\n")).toLatin1() + "\r\n");
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    // Ten CR LF pairs, ten CRs and ten LFs together rule out lone or doubled line ends.
    EXPECT_EQ(bytes.count("\r\n"), kReading.size());
    EXPECT_EQ(bytes.count('\r'), kReading.size());
    EXPECT_EQ(bytes.count('\n'), kReading.size());
    // Only bench.txt is left, so no temporary file remains and no extensionless "bench" was
    // created.
    EXPECT_EQ(Entries(dir.path()), QStringList({"bench.txt"}));
}

TEST(SettingsSave, CancellingSaysSoAndWritesNothing)
{
    StorageRig rig;
    QTemporaryDir dir;
    rig.Host.ReadSnapshot = kReading;
    // No file answer is queued, so the file dialog yields none.
    rig.Commands.SaveToFile();
    // The reading counts its queries in the message window, which goes
    // before the file is asked for.
    EXPECT_EQ(rig.Host.Calls, QStringList({"ShowMessageWindow", "Initialize", "CloseMessageWindow"}));
    EXPECT_EQ(rig.Dialogs.Texts(),
              QStringList({"Save system parameters|Text file|*.txt", "Save to file was cancelled"}));
    // The cancel notice is a plain message, not an error.
    EXPECT_EQ(rig.Dialogs.Questions().last().Kind, DialogKind::Plain);
    EXPECT_TRUE(Entries(dir.path()).isEmpty());
}

// Cancel in the reading's message window gives the save up: no file is
// asked for and none is written, and the operator is told.
TEST(SettingsSave, CancellingTheReadingAsksForNoFile)
{
    StorageRig rig;
    QTemporaryDir dir;
    rig.Host.ReadSnapshot = kReading;
    rig.Host.CancelReading = true;
    // A file answer is queued anyway. Texts holding only the cancel notice therefore proves the
    // file dialog never opened.
    rig.Dialogs.AnswerFile(dir.filePath(QStringLiteral("bench")));
    const SaveOutcome outcome = rig.Commands.SaveToFile();
    // The outcome is the same as for a cancelled file dialog.
    EXPECT_EQ(outcome.Result, SaveOutcome::Kind::NoFileChosen);
    EXPECT_EQ(rig.Host.Calls, QStringList({"ShowMessageWindow", "Initialize", "CloseMessageWindow"}));
    EXPECT_EQ(rig.Dialogs.Texts(), QStringList({"Save to file was cancelled"}));
    EXPECT_TRUE(Entries(dir.path()).isEmpty());
}

TEST(SettingsSave, AFailedSaveNamesTheFileAndLeavesTheOldOneIntact)
{
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain"));
    // A regular file used as a folder in the path makes the target impossible to create.
    ASSERT_TRUE(WriteBytes(plain, "not a folder"));
    const QString folder = dir.filePath(QStringLiteral("folder.txt"));
    // folder.txt is a non-empty directory, so it cannot be replaced by the file. Its child
    // "inside" is checked afterwards.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/inside")));
    const QString old = dir.filePath(QStringLiteral("old.txt"));
    const QByteArray oldBytes = "// an older file\r\n:PULS0:PER 0.5\r\n";
    ASSERT_TRUE(WriteBytes(old, oldBytes));

    struct Case {
        const char* Name;
        QString Path;
        bool DiskFull;
    };
    const QList<Case> cases = {
        {"under a regular file", plain + QStringLiteral("/settings.txt"), false},
        {"a folder of that name", folder, false},
        {"the disk fills up part-way", old, true},
    };
    for (const Case& c : cases) {
        StorageRig rig;
        rig.Host.ReadSnapshot = kReading;
        rig.Dialogs.AnswerFile(c.Path);
        // The listing is taken per case, before the save, so each case is compared with its own
        // starting state.
        const QStringList before = Entries(dir.path());
        if (c.DiskFull) {
            // The first snapshot line alone is longer than 16 bytes, so the write fails after it
            // has begun. The limit ends with this block, before the checks and the next case.
            FileSizeLimit limit(16);
            ASSERT_TRUE(limit.Active());
            rig.Commands.SaveToFile();
        } else {
            rig.Commands.SaveToFile();
        }
        // The two questions are the file dialog and then the error.
        ASSERT_EQ(rig.Dialogs.Questions().size(), 2) << c.Name;
        const auto& shown = rig.Dialogs.Questions().at(1);
        EXPECT_EQ(shown.Kind, DialogKind::Error) << c.Name;
        // The error text must contain the chosen path.
        EXPECT_TRUE(shown.Text.contains(c.Path)) << shown.Text.toStdString();
        // Every check below must hold for every case, whichever way that case failed.
        EXPECT_EQ(Entries(dir.path()), before) << c.Name;
        EXPECT_EQ(ReadBytes(old), oldBytes) << c.Name;
        EXPECT_EQ(ReadBytes(plain), QByteArray("not a folder")) << c.Name;
        EXPECT_EQ(Entries(folder), QStringList({"inside"})) << c.Name;
    }
}

TEST(SettingsSave, ATwoChannelM42FileHoldsItsTableAndSavingTwiceDiffersOnlyInTheDate)
{
    StorageRig rig;
    QTemporaryDir dir;
    // Here the snapshot comes from real queries to the simulator, not a fixed list.
    rig.Host.Reading = [&]() { return PlanReading(rig.Comm, ModelFamily::M42, 2); };
    const QString first = dir.filePath(QStringLiteral("first.txt"));
    const QString second = dir.filePath(QStringLiteral("second.txt"));
    // The two answers are used in order by the two saves.
    rig.Dialogs.AnswerFile(first);
    rig.Dialogs.AnswerFile(second);
    rig.Commands.SaveToFile();
    rig.Commands.SaveToFile();

    const QByteArray bytes = ReadBytes(first);
    QStringList lines = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
    // The trailing CR LF leaves one empty element after split.
    ASSERT_EQ(lines.takeLast(), QString()); // the last line ends in CR LF too
    EXPECT_EQ(bytes.count('\n'), lines.size());
    EXPECT_EQ(bytes.count('\r'), lines.size());
    // 5 comment lines, 15 system settings, and 28 channel lines from 2 channels of 14 each.
    ASSERT_EQ(lines.size(), 5 + 15 + 28);
    for (const QString& line : lines.mid(0, 5))
        EXPECT_TRUE(line.startsWith(QStringLiteral("// "))) << line.toStdString();
    QStringList headers;
    for (const QString& line : lines.mid(5)) {
        EXPECT_FALSE(line.contains(QStringLiteral("//"))) << line.toStdString();
        // The header is the text before the first space, e.g. ":PULS0:PER".
        headers.append(line.section(QLatin1Char(' '), 0, 0));
    }
    EXPECT_EQ(headers.mid(0, 15),
              QStringList({":PULS0:COUN:STAT", ":PULS0:PER", ":PULS0:BCO", ":PULS0:MOD", ":PULS0:PCO", ":PULS0:OCO",
                           ":PULS0:TRIG:MODE", ":PULS0:TRIG:EDG", ":PULS0:TRIG:LEV", ":PULS0:GATE:MOD",
                           ":PULS0:GATE:LOG", ":PULS0:GATE:LEV", ":SYST:AUT", ":PULS0:ICL", ":PULS0:OCL"}));
    for (int channel = 1; channel <= 2; ++channel) {
        // Channel 2 takes headers 29 through 42.
        const QStringList own = headers.mid(15 + (channel - 1) * 14, 14);
        const QString prefix = QStringLiteral(":PULS") + QString::number(channel) + QLatin1Char(':');
        EXPECT_EQ(own.filter(QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(prefix))).size(), 14);
        EXPECT_EQ(own.first(), prefix + QStringLiteral("STAT"));
        EXPECT_EQ(own.last(), prefix + QStringLiteral("MUX"));
    }

    QStringList again = QString::fromLatin1(ReadBytes(second)).split(QStringLiteral("\r\n"));
    again.removeLast();
    ASSERT_EQ(again.size(), lines.size());
    // Both saves read the same simulator state, so everything after the date line must match.
    EXPECT_EQ(again.mid(1), lines.mid(1));
    EXPECT_TRUE(again.first().startsWith(QStringLiteral("// ")));
}
