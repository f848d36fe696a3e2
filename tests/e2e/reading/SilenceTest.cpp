// A generator that stays connected and stops answering (its power cut on an
// RS-232 line) or answers garbage, against pulsegen-sim in the real window:
// one prompt per silence, nothing unread or unconverted shown, saved or
// replayed as the generator's, and the window back in line with the
// generator once it answers again.

#include "ControlAfterReplies.h"
#include "GuiEnvironment.h"
#include "InFolder.h"
#include "WindowRig.h"

#include "storage/SettingsFileCommands.h"
#include "ui/TPlusSpinEdit.h"
#include "ui/UnreadLook.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

const QString kLost = QStringLiteral("Communications lost. Restart?");

// An M428 with settings away from the power-on ones, read once completely.
// Its reading asks fifteen system queries, then fifteen per channel (the
// output type first), so the 40th query is channel B's polarity.
void StartAwayFromDefaults(WindowRig& rig)
{
    ASSERT_TRUE(rig.Start());
    const QStringList lines = {":PULS2:POL INV", ":PULS2:WCO 42", ":PULS4:DEL 0.0000044", ":PULS4:WIDT 0.000002",
                               ":PULS4:CMOD BURS", ":PULS4:BCO 17", ":PULS4:OUTP:MOD ADJ", ":PULS4:OUTP:AMPL 7.5",
                               ":PULS4:MUX 9"};
    for (const QString& line : lines)
        rig.Form.QueuedCommandToPort(line);
    rig.Mark();
    ASSERT_EQ(rig.Send(int(lines.size())).size(), lines.size());
    rig.RunLaunchReading();
    ASSERT_TRUE(rig.Link().LastReading.Complete());
    ASSERT_EQ(rig.Dialogs.Texts(), QStringList());
    ASSERT_EQ(rig.Form.ChWaitCountAdj[2]->Value(), 42.0);
    ASSERT_EQ(rig.Form.ChDelayAdj[4]->Value(), 0.0000044);
}

// What the window shows of the settings the unread part holds: each control
// says "not read" and shows no value; the records keep what was read before.
void ExpectTheUnreadPartUnchanged(WindowRig& rig)
{
    EXPECT_TRUE(UnreadLook::IsMarked(rig.Form.ChPolaritySel[2]));
    EXPECT_EQ(rig.Form.ChPolaritySel[2]->currentText(), QString());
    EXPECT_TRUE(UnreadLook::IsMarked(rig.Form.ChWaitCountAdj[2]));
    EXPECT_TRUE(UnreadLook::IsMarked(rig.Form.ChDelayAdj[4]));
    EXPECT_EQ(rig.Link().ChannelState[2].Polarity, 0);
    EXPECT_EQ(rig.Form.ChWaitCountAdj[2]->Value(), 42.0);
    EXPECT_EQ(rig.Form.ChDelayAdj[4]->Value(), 0.0000044);
    EXPECT_EQ(rig.Form.ChWidthAdj[4]->Value(), 0.000002);
    EXPECT_EQ(rig.Form.ChBurstAdj[4]->Value(), 17.0);
    EXPECT_EQ(rig.Form.ChAmplitudeAdj[4]->Value(), 7.5);
    EXPECT_EQ(rig.Link().ChannelState[2].WaitCount, 42);
    EXPECT_EQ(rig.Link().ChannelState[4].MuxMask, 9);
}

// Queries on the wire since the mark.
int Queries(const WindowRig& rig)
{
    int count = 0;
    for (const QString& line : rig.SinceMark())
        count += line.endsWith(QLatin1Char('?')) ? 1 : 0;
    return count;
}

const QString kSilentNote = QStringLiteral(
    "The reading of the generator is incomplete: the generator did not answer. Not read: channel B in part, "
    "channels C to H. Settings cannot be saved to a file until the generator has been read again.");

struct SilenceCase {
    const char* Name;
    bool Save;     // the reading of a save, else the launch timer's
    int SilentMs;  // 0: silent to the end of the test
};

class ReadingSilence : public ::testing::TestWithParam<SilenceCase> {};

// A time-out within a reading asks nothing: the reading stops, marks every
// unread setting as such, names the unread part in one note, and no settings
// file is written. A glitch that ends after the reading stopped changes none
// of it.
TEST_P(ReadingSilence, NoPromptNothingUnreadShownAndNoFile)
{
    const SilenceCase c = GetParam();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    InFolder inFolder(folder.path());
    ASSERT_TRUE(inFolder.Entered());
    WindowRig rig(QStringLiteral("M428"));
    StartAwayFromDefaults(rig);
    rig.Link().Poll.Stop();

    int seen = 0;
    ControlAfterReplies(rig, 39, QStringLiteral("silent on"), seen);
    // The glitch's end is timed on the window: the timer goes with it, so
    // a save that is over before the generator answers again leaves nothing
    // to end the silence of the next test.
    if (c.SilentMs > 0)
        QTimer::singleShot(c.SilentMs, &rig.Form, [&rig] { rig.Sim.Control(QStringLiteral("silent off")); });
    rig.Dialogs.AnswerFile(folder.filePath(QStringLiteral("saved.txt")));
    rig.Mark();
    if (c.Save) {
        rig.Link().FileCommands.SaveToFile();
    } else {
        rig.RunLaunchReading();
        rig.Link().Poll.Stop();
    }

    QStringList expected{kSilentNote};
    if (c.Save)
        expected << QStringLiteral("Settings not saved: the reading of the generator is incomplete.");
    EXPECT_EQ(rig.Dialogs.Texts(), expected);
    // 39 answered queries and the one that went unanswered.
    EXPECT_EQ(Queries(rig), 40);
    ExpectTheUnreadPartUnchanged(rig);
    EXPECT_FALSE(rig.Link().LastReading.Complete());
    EXPECT_TRUE(rig.Link().SettingsSnapshot.isEmpty());
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    EXPECT_FALSE(rig.Link().Flags.CommandsDisabled);
    EXPECT_TRUE(rig.Link().Comm.Silent());
}

INSTANTIATE_TEST_SUITE_P(Readings, ReadingSilence,
                         ::testing::Values(SilenceCase{"LaunchReading", false, 0}, SilenceCase{"Save", true, 0},
                                           SilenceCase{"SaveWithAFiveSecondGlitch", true, 5000}),
                         [](const ::testing::TestParamInfo<SilenceCase>& info) { return std::string(info.param.Name); });

// A generator that answers garbage from the save's 40th query on: no prompt,
// every query asked, one note naming the replies, the window's values kept,
// and no file.
class SaveGarbage : public ::testing::TestWithParam<const char*> {};

TEST_P(SaveGarbage, NoFileAndTheWindowKeepsItsValues)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    WindowRig rig(QStringLiteral("M428"));
    StartAwayFromDefaults(rig);
    rig.Link().Poll.Stop();
    ASSERT_EQ(rig.Sim.Control(QStringLiteral("garbage-after 39 ") + QLatin1String(GetParam())), QStringLiteral("ok"));
    rig.Dialogs.AnswerFile(folder.filePath(QStringLiteral("saved.txt")));
    rig.Mark();
    rig.Link().FileCommands.SaveToFile();

    const QStringList texts = rig.Dialogs.Texts();
    ASSERT_EQ(texts.size(), 2) << texts.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(texts.at(0).contains(QStringLiteral(" could not be read: the generator's replies were not valid: "
                                                    ":PULS2:POL? \"") +
                                     QLatin1String(GetParam()) + QLatin1Char('"')))
        << texts.at(0).toStdString();
    EXPECT_EQ(texts.at(1), QStringLiteral("Settings not saved: the reading of the generator is incomplete."));
    EXPECT_EQ(Queries(rig), 135);
    ExpectTheUnreadPartUnchanged(rig);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Replies, SaveGarbage, ::testing::Values("?1", "xyz"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param[0] == '?' ? "ErrorReply" : "Letters");
                         });

// A replay into a generator that stops answering: the first time-out asks,
// the second one in a row ends the replay with the lines sent, then the
// reading back (which asks nothing more) and the report.
TEST(ReplaySilence, SecondTimeOutInARowEndsTheReplay)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    WindowRig rig(QStringLiteral("M424"));
    ASSERT_TRUE(rig.Start());
    rig.RunLaunchReading();
    rig.Link().Poll.Stop();
    const QString path = folder.filePath(QStringLiteral("settings.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    for (int n = 1; n <= 20; ++n)
        file.write(":PULS1:WCO " + QByteArray::number(n) + "\r\n");
    file.close();

    int seen = 0;
    // The reading's own replies come first; five lines of the file are answered.
    ControlAfterReplies(rig, 5, QStringLiteral("silent on"), seen);
    rig.Mark();
    rig.Link().FileCommands.RestoreFile(path);

    const QStringList texts = rig.Dialogs.Texts();
    ASSERT_GE(texts.size(), 2) << texts.join(QStringLiteral(" | ")).toStdString();
    EXPECT_LE(texts.count(kLost), 2);
    EXPECT_EQ(texts.last(), QStringLiteral("Restore stopped: the generator did not answer. 7 of 20 lines were sent "
                                           "(lines 1 to 7), then the generator did not answer when it was read back: "
                                           "the window does not show what it holds now."));
    QStringList wcoLines;
    for (const QString& line : rig.SinceMark())
        if (line.startsWith(QStringLiteral(":PULS1:WCO ")))
            wcoLines << line;
    EXPECT_EQ(wcoLines.size(), 7);
    // The reading back stopped at its first query.
    EXPECT_EQ(Queries(rig), 1);
    EXPECT_TRUE(rig.Link().SettingsSnapshot.isEmpty());
}

// The status poll against a generator that is silent for a while: one
// prompt, the window's caption says since when, polling goes on without
// asking again; once the generator answers, the window reads it whole again
// and tells the operator once.
TEST(PollSilence, OnePromptThenAFullReadingWhenItAnswersAgain)
{
    WindowRig rig(QStringLiteral("M424"));
    ASSERT_TRUE(rig.Start());
    rig.RunLaunchReading();
    rig.Link().Poll.Stop();
    const QString caption = rig.Form.windowTitle();

    ASSERT_EQ(rig.Form.ChDelayAdj[1]->Value(), 0.0);
    ASSERT_EQ(rig.Sim.Control(QStringLiteral("silent on")), QStringLiteral("ok"));
    rig.Link().Poll.Start();
    QElapsedTimer silence;
    silence.start();
    ASSERT_TRUE(WindowRig::WaitFor([&rig] { return rig.Form.windowTitle().contains(QStringLiteral("not answered")); },
                                   15000));
    EXPECT_TRUE(rig.Form.windowTitle().startsWith(caption));
    // Polls go on for a while without a prompt.
    ASSERT_TRUE(WindowRig::WaitFor([&silence] { return silence.elapsed() > 15000; }, 20000));
    EXPECT_EQ(rig.Dialogs.Texts(), QStringList{kLost});
    EXPECT_GE(rig.Sim.TranscriptTexts().count(QStringLiteral(":PULS0:STAT?")), 3);
    // A line typed meanwhile gets no reply and costs no prompt; the
    // generator carries it out, and the window does not show it.
    rig.Mark();
    rig.Form.QueuedCommandToPort(QStringLiteral(":PULS1:DEL 0.000001"));
    ASSERT_TRUE(WindowRig::WaitFor(
        [&rig] { return rig.SinceMark().contains(QStringLiteral(":PULS1:DEL 0.000001")); }, 15000));
    EXPECT_EQ(rig.Form.ChDelayAdj[1]->Value(), 0.0);

    // Back: the same generator, with channel A's delay not what the window shows.
    rig.Mark();
    ASSERT_EQ(rig.Sim.Control(QStringLiteral("silent off")), QStringLiteral("ok"));
    const QString delay = QStringLiteral(":PULS1:DEL?");
    ASSERT_TRUE(WindowRig::WaitFor(
        [&rig, &delay] { return rig.SinceMark().contains(delay) && rig.Dialogs.Texts().size() >= 2; }, 20000));
    const QStringList texts = rig.Dialogs.Texts();
    ASSERT_EQ(texts.size(), 2) << texts.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(texts.at(0), kLost);
    EXPECT_TRUE(texts.at(1).startsWith(QStringLiteral("The generator answers again"))) << texts.at(1).toStdString();
    EXPECT_TRUE(rig.SinceMark().contains(QStringLiteral("*IDN?")));
    ASSERT_TRUE(WindowRig::WaitFor([&rig] { return rig.Form.ChDelayAdj[1]->Value() == 0.000001; }, 10000));
    EXPECT_TRUE(rig.Link().LastReading.Complete());
    // The silence's note has gone; the one note left tells what happened.
    EXPECT_FALSE(rig.Form.windowTitle().contains(QStringLiteral("has not answered")));
    EXPECT_TRUE(rig.Form.windowTitle().startsWith(caption + QStringLiteral(" - The generator answers again")))
        << rig.Form.windowTitle().toStdString();
    EXPECT_FALSE(rig.Link().Comm.Silent());
    rig.Link().Poll.Stop();
}

} // namespace
