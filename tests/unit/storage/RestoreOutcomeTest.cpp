// What a restore came to, as a value, for every way it can end, and the box
// the Storage menu shows for it: a face decides by the value, never by the
// words of a box.

#include "StorageRig.h"
#include "storage/SettingsFile.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Kind = RestoreOutcome::Kind;

struct RestoreCase {
    const char* Name;
    QByteArray File; // the file's bytes; "-" for no file, "/" for a folder
    int CancelAfter; // lines sent when Cancel is pressed; -1 never
    int SilentAfter; // lines answered before the generator goes silent; -1 never
    Kind Result;
    bool EmptyFile;
    int Sent;
    int Lines;
    QList<int> Refused; // line numbers
    bool ReadBack;
    const char* Box; // how the box after the reading back begins; for an unreadable file, its reason
};

const QByteArray kFile = "// header\r\n:PULS1:WCO 1\r\n:PULS1:WCO 2\r\n:PULS1:DEL abc\r\n:PULS1:WCO 4\r\n";

class RestoreOutcomes : public ::testing::TestWithParam<RestoreCase> {};

TEST_P(RestoreOutcomes, EachEndIsAValueAndItsBox)
{
    const RestoreCase c = GetParam();
    StorageRig rig;
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("settings.txt"));
    if (c.File == "/") {
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("settings.txt")));
    } else if (c.File != "-") {
        ASSERT_TRUE(WriteBytes(path, c.File));
    }
    int sent = 0;
    rig.Host.Cancel = [&sent, &c] { return c.CancelAfter >= 0 && sent >= c.CancelAfter; };
    rig.Host.OnInitialize = [] {};
    if (c.SilentAfter >= 0) {
        ASSERT_EQ(rig.Sim.Control(QStringLiteral("silent-after ") + QString::number(c.SilentAfter)), "ok");
    }
    rig.Log.SetWriter([&sent](const QString& line) {
        if (line.startsWith(QStringLiteral("Sent ")))
            ++sent;
    });
    rig.Flags.LoggingEnabled = true;

    const RestoreOutcome outcome = rig.Commands.RestoreFile(path);

    EXPECT_EQ(outcome.Result, c.Result);
    EXPECT_EQ(outcome.EmptyFile, c.EmptyFile);
    EXPECT_EQ(outcome.Sent, c.Sent);
    EXPECT_EQ(outcome.Lines, c.Lines);
    QList<int> refused;
    for (const RefusedLine& line : outcome.Refused)
        refused << line.Number;
    EXPECT_EQ(refused, c.Refused);
    EXPECT_EQ(rig.Host.Calls.contains(QStringLiteral("Initialize")), c.ReadBack);
    QStringList boxes = rig.Dialogs.Texts();
    if (c.EmptyFile) {
        ASSERT_FALSE(boxes.isEmpty());
        EXPECT_EQ(boxes.takeFirst(), SettingsFileCommands::EmptyFileText());
    }
    if (outcome.Result == Kind::Unreadable) {
        // The error box is the error the value carries, naming the file.
        EXPECT_EQ(boxes, QStringList{outcome.Error});
        EXPECT_TRUE(outcome.Error.contains(QStringLiteral("settings.txt"))) << outcome.Error.toStdString();
        EXPECT_TRUE(outcome.Error.contains(QLatin1String(c.Box))) << outcome.Error.toStdString();
        EXPECT_EQ(rig.Sim.Received(), QStringList());
    } else {
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes.first().startsWith(QLatin1String(c.Box))) << boxes.first().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ends, RestoreOutcomes,
    ::testing::Values(RestoreCase{"Complete", kFile, -1, -1, Kind::Loaded, false, 4, 4, {4}, true, "Settings loaded."},
                      RestoreCase{"Missing", "-", -1, -1, Kind::Unreadable, false, 0, 0, {}, false, "does not exist"},
                      RestoreCase{"AFolder", "/", -1, -1, Kind::Unreadable, false, 0, 0, {}, false, "folder"},
                      RestoreCase{"Empty", "", -1, -1, Kind::Loaded, true, 0, 0, {}, true, "Settings loaded."},
                      RestoreCase{"CancelledAtLineTwo",
                                  kFile,
                                  2,
                                  -1,
                                  Kind::Cancelled,
                                  false,
                                  2,
                                  4,
                                  {},
                                  true,
                                  "Restore cancelled: 2 of 4 lines were sent"},
                      RestoreCase{"SilentAfterLineOne",
                                  kFile,
                                  -1,
                                  1,
                                  Kind::NoAnswer,
                                  false,
                                  3,
                                  4,
                                  {3, 4},
                                  true,
                                  "Restore stopped: the generator did not answer. 3 of 4 lines were sent"}),
    [](const ::testing::TestParamInfo<RestoreCase>& info) { return std::string(info.param.Name); });

// The report after the reading back says which lines of the file went out
// (by their numbers in the file: comment lines are not sent) and what the
// reading back brought; a report that said "read back" after a reading back
// that got no answer would have the operator trust a window that shows the
// generator as it was before the restore.
struct ReadBackCase {
    const char* Name;
    int CancelAfter;     // lines sent when Cancel is pressed; -1 never
    int SilentAfter;     // lines answered before the generator goes silent; -1 never
    int QueriesAnswered; // of the reading back, before it stopped; -1 when it did not stop
    Kind Result;
    RestoreOutcome::ReadBack ReadBack;
    QList<int> SentLines;
    const char* Box;
};

class RestoreReadBack : public ::testing::TestWithParam<ReadBackCase> {};

TEST_P(RestoreReadBack, TheReportNamesTheLinesSentAndWhatTheReadingBackBrought)
{
    const ReadBackCase c = GetParam();
    StorageRig rig;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.txt"));
    ASSERT_TRUE(WriteBytes(path, "// header\r\n:PULS1:WCO 1\r\n:PULS1:WCO 2\r\n// between\r\n:PULS1:WCO 3\r\n"
                                 ":PULS1:WCO 4\r\n:PULS1:WCO 5\r\n"));
    int sent = 0;
    rig.Log.SetWriter([&sent](const QString& line) {
        if (line.startsWith(QStringLiteral("Sent ")))
            ++sent;
    });
    rig.Flags.LoggingEnabled = true;
    rig.Host.Cancel = [&sent, &c] { return c.CancelAfter >= 0 && sent >= c.CancelAfter; };
    if (c.SilentAfter >= 0) {
        ASSERT_EQ(rig.Sim.Control(QStringLiteral("silent-after ") + QString::number(c.SilentAfter)), "ok");
    }
    // What the window's reading back brings, as the reading tells it.
    if (c.QueriesAnswered >= 0) {
        rig.Host.Outcome.Stopped = ReadingOutcome::Stop::NoReply;
        rig.Host.Outcome.QueriesDone = c.QueriesAnswered;
        rig.Host.Outcome.QueriesTotal = 75;
        rig.Host.Outcome.UnreadPart = QStringLiteral("channels A to B");
    }

    const RestoreOutcome outcome = rig.Commands.RestoreFile(path);

    EXPECT_EQ(outcome.Result, c.Result);
    EXPECT_EQ(outcome.ReadBackResult, c.ReadBack);
    EXPECT_EQ(outcome.SentLines, c.SentLines);
    EXPECT_EQ(outcome.Sent, int(c.SentLines.size()));
    EXPECT_EQ(rig.Dialogs.Texts(), QStringList{QString::fromUtf8(c.Box)});
}

INSTANTIATE_TEST_SUITE_P(
    Ends, RestoreReadBack,
    ::testing::Values(
        ReadBackCase{"LoadedAndReadBack",
                     -1,
                     -1,
                     -1,
                     Kind::Loaded,
                     RestoreOutcome::ReadBack::Complete,
                     {2, 3, 5, 6, 7},
                     "Settings loaded."},
        ReadBackCase{"LoadedButTheReadingBackGotNoAnswer",
                     -1,
                     -1,
                     0,
                     Kind::Loaded,
                     RestoreOutcome::ReadBack::NoAnswer,
                     {2, 3, 5, 6, 7},
                     "Settings loaded. Then the generator did not answer when it was read back: the window does not "
                     "show what it holds now."},
        ReadBackCase{"SilentAfterTwoLinesAndNoAnswerToTheReadingBack",
                     -1,
                     2,
                     0,
                     Kind::NoAnswer,
                     RestoreOutcome::ReadBack::NoAnswer,
                     {2, 3, 5, 6},
                     "Restore stopped: the generator did not answer. 4 of 5 lines were sent (lines 2, 3, 5 and 6), "
                     "then the generator did not answer when it was read back: the window does not show what it "
                     "holds now."},
        ReadBackCase{"CancelledAndTheReadingBackStoppedPartWay",
                     3,
                     -1,
                     12,
                     Kind::Cancelled,
                     RestoreOutcome::ReadBack::Incomplete,
                     {2, 3, 5},
                     "Restore cancelled: 3 of 5 lines were sent (lines 2, 3 and 5), then the generator could not be "
                     "read back completely: the window may not show all that it holds now."},
        ReadBackCase{"CancelledAndReadBack",
                     4,
                     -1,
                     -1,
                     Kind::Cancelled,
                     RestoreOutcome::ReadBack::Complete,
                     {2, 3, 5, 6},
                     "Restore cancelled: 4 of 5 lines were sent (lines 2, 3, 5 and 6), then the generator was read "
                     "back."}),
    [](const ::testing::TestParamInfo<ReadBackCase>& info) { return std::string(info.param.Name); });

TEST(RestoreReport, LineNumbersRunFromFirstToLastWhereTheyFollowEachOther)
{
    const struct {
        QList<int> Numbers;
        const char* Text;
    } cases[] = {
        {{}, "no line"},
        {{4}, "line 4"},
        {{2, 3}, "lines 2 and 3"},
        {{2, 3, 4, 5, 6, 7}, "lines 2 to 7"},
        {{6, 7, 8, 10, 11}, "lines 6 to 8, 10 and 11"},
        {{1, 3, 4, 5, 9}, "lines 1, 3 to 5 and 9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SettingsFileCommands::LineNumbersText(c.Numbers), QString::fromLatin1(c.Text));
}

} // namespace
