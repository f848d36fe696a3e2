// What a reading leaves in the window beyond its queries, against
// pulsegen-sim: the window shows exactly what the widget-free reader keeps
// (the same limits, the same values), its values and snapshot are what the
// simulator itself holds, replies beyond the limits are clamped by the
// window and the reader alike (the same snapshot), a generator lost
// half-way costs one prompt and is never shown or saved as the generator's
// settings, and replies that are no numbers are counted in one note.

#include "ControlAfterReplies.h"
#include "GuiEnvironment.h"
#include "InFolder.h"
#include "ReplyRewriter.h"
#include "WindowRig.h"

#include "settings/TStateReader.h"
#include "storage/SettingsFileCommands.h"
#include "ui/TCheckListBox.h"
#include "ui/TMessageForm.h"
#include "ui/TPlusSpinEdit.h"
#include "ui/UnreadLook.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

using platform::DialogButton;

// The spin edit each numeric value of the reading goes into; channel
// controls carry the channel digit. Setting is the simulator's name of the
// value in its dump, %1 standing for the channel digit.
struct SpinOf {
    ReadItem Item;
    const char* Control;
    bool PerChannel;
    const char* Setting;
};

const QList<SpinOf> kSpins = {
    {ReadItem::Period, "PeriodAdj", false, "PULS0:PER"},
    {ReadItem::BurstCount, "SysBurstAdj", false, "PULS0:BCO"},
    {ReadItem::DutyOnCount, "SysDutyOnAdj", false, "PULS0:PCO"},
    {ReadItem::DutyOffCount, "SysDutyOffAdj", false, "PULS0:OCO"},
    {ReadItem::TriggerLevel, "TrigThresholdAdj", false, "PULS0:TRIG:LEV"},
    {ReadItem::GateLevel, "GateThresholdAdj", false, "PULS0:GATE:LEV"},
    {ReadItem::InputClockRate, "InputClockRateAdj", false, "PULS0:ICL:RAT"},
    {ReadItem::InputClockLevel, "InputClockLevelAdj", false, "PULS0:ICL:LEV"},
    {ReadItem::ChDelay, "ChDelayAdj", true, "PULS%1:DEL"},
    {ReadItem::ChWidth, "ChWidthAdj", true, "PULS%1:WIDT"},
    {ReadItem::ChBurstCount, "ChBurstAdj", true, "PULS%1:BCO"},
    {ReadItem::ChDutyOnCount, "ChDutyOnAdj", true, "PULS%1:PCO"},
    {ReadItem::ChDutyOffCount, "ChDutyOffAdj", true, "PULS%1:OCO"},
    {ReadItem::ChWaitCount, "ChWaitCountAdj", true, "PULS%1:WCO"},
    {ReadItem::ChAmplitude, "ChAmplitudeAdj", true, "PULS%1:OUTP:AMPL"},
};

// The cached value the reading keeps for a spin edit's item.
double Cached(const TMainFormLink& link, ReadItem item, int n)
{
    const SystemSettings& s = link.Settings;
    const TChannelState& c = link.ChannelState[std::size_t(n)];
    switch (item) {
    case ReadItem::Period:
        return s.Period;
    case ReadItem::BurstCount:
        return s.BurstCount;
    case ReadItem::DutyOnCount:
        return s.DutyOnCount;
    case ReadItem::DutyOffCount:
        return s.DutyOffCount;
    case ReadItem::TriggerLevel:
        return s.TriggerLevel;
    case ReadItem::GateLevel:
        return s.GateLevel;
    case ReadItem::InputClockRate:
        return s.InputClockRate;
    case ReadItem::InputClockLevel:
        return s.InputClockLevel;
    case ReadItem::ChDelay:
        return c.Delay;
    case ReadItem::ChWidth:
        return c.Width;
    case ReadItem::ChBurstCount:
        return c.BurstCount;
    case ReadItem::ChDutyOnCount:
        return c.DutyOnCount;
    case ReadItem::ChDutyOffCount:
        return c.DutyOffCount;
    case ReadItem::ChWaitCount:
        return c.WaitCount;
    case ReadItem::ChAmplitude:
        return c.Amplitude;
    default:
        return -1.0;
    }
}

// Whether the family reads the item at all (the window's other controls keep
// their design values).
bool FamilyReads(ModelFamily family, ReadItem item)
{
    switch (item) {
    case ReadItem::TriggerLevel:
    case ReadItem::GateLevel:
        return family != ModelFamily::M41;
    case ReadItem::InputClockRate:
    case ReadItem::InputClockLevel:
        return family == ModelFamily::M43;
    default:
        return true;
    }
}

// Every spin edit the reading fills: its limits are the reader's, and it
// shows the value the reader keeps.
void ExpectControlsShowTheReadersValues(WindowRig& rig)
{
    TMainFormLink& link = rig.Link();
    for (const SpinOf& spin : kSpins) {
        const int last = spin.PerChannel ? link.Info.ChannelCount : 0;
        for (int n = spin.PerChannel ? 1 : 0; n <= last; ++n) {
            if (!FamilyReads(link.Info.Family, spin.Item))
                continue;
            // M41 outputs that are not adjustable keep the amplitude unread.
            if (spin.Item == ReadItem::ChAmplitude && link.Info.Family == ModelFamily::M41 &&
                link.ChannelState[std::size_t(n)].OutputMode != 1)
                continue;
            const QString name = QLatin1String(spin.Control) + (n > 0 ? QString::number(n) : QString());
            SCOPED_TRACE(name.toStdString());
            const auto* control = rig.Form.findChild<TPlusSpinEdit*>(name);
            ASSERT_NE(control, nullptr);
            const std::optional<ValueLimits> limits = ReadingLimits(spin.Item, link.Ranges);
            ASSERT_TRUE(limits.has_value());
            EXPECT_EQ(control->MinValue(), limits->Min);
            EXPECT_EQ(control->MaxValue(), limits->Max);
            EXPECT_EQ(control->Value(), Cached(link, spin.Item, n));
        }
    }
}

// A second reading over the window's own port by the widget-free reader into
// records of its own: the same records and lines as the window's reading.
void ExpectTheReaderAloneAgrees(WindowRig& rig)
{
    TMainFormLink& link = rig.Link();
    UnitInfo info = link.Info;
    SystemSettings settings;
    TChannelStateArray channels{};
    ModelRanges ranges;
    TStateReader reader(link.Comm, link.ComPort, info, settings, channels, ranges);
    ASSERT_TRUE(reader.Read());
    EXPECT_EQ(reader.Snapshot().mid(1), link.SettingsSnapshot.mid(1));
    EXPECT_TRUE(settings == link.Settings);
    EXPECT_TRUE(ranges == link.Ranges);
    for (int n = 1; n <= info.ChannelCount; ++n)
        EXPECT_TRUE(channels[std::size_t(n)] == link.ChannelState[std::size_t(n)]) << n;
}

// The simulator's own state: its dump, setting name to value.
QMap<QString, QString> GeneratorState(SimPeer& sim)
{
    QMap<QString, QString> state;
    for (const QString& line : sim.ControlLines(QStringLiteral("dump"))) {
        const qsizetype blank = line.indexOf(QLatin1Char(' '));
        state.insert(line.left(blank), blank < 0 ? QString() : line.mid(blank + 1));
    }
    return state;
}

// The simulator's name of a header the panel writes: no leading colon, each
// word in its short form.
QString SettingName(const QString& header)
{
    QStringList words = header.mid(header.startsWith(QLatin1Char(':')) ? 1 : 0).split(QLatin1Char(':'));
    for (QString& word : words) {
        if (word == QLatin1String("MODE"))
            word = QStringLiteral("MOD");
    }
    return words.join(QLatin1Char(':'));
}

// Numbers are the same number whatever their notation (5E-5, 0.00005);
// keywords are the same word.
bool SameValue(const QString& shown, const QString& held)
{
    bool shownIsNumber = false;
    bool heldIsNumber = false;
    const double a = shown.toDouble(&shownIsNumber);
    const double b = held.toDouble(&heldIsNumber);
    if (shownIsNumber && heldIsNumber)
        return std::abs(a - b) <= 1e-9 * std::max(std::abs(a), std::abs(b));
    return shown.compare(held, Qt::CaseInsensitive) == 0;
}

// The window's reading against what the generator itself holds: every value
// line of the snapshot and every spin edit the reading fills.
void ExpectTheGeneratorsOwnState(WindowRig& rig)
{
    TMainFormLink& link = rig.Link();
    const QMap<QString, QString> state = GeneratorState(rig.Sim);
    int compared = 0;
    for (const QString& line : link.SettingsSnapshot.mid(1)) {
        if (line.startsWith(QLatin1String("//")))
            continue;
        const qsizetype blank = line.indexOf(QLatin1Char(' '));
        const QString name = SettingName(line.left(blank));
        ASSERT_TRUE(state.contains(name)) << line.toStdString();
        EXPECT_TRUE(SameValue(line.mid(blank + 1), state.value(name)))
            << line.toStdString() << "; the generator holds " << state.value(name).toStdString();
        ++compared;
    }
    EXPECT_GE(compared, 15 + 2 * 12);
    for (const SpinOf& spin : kSpins) {
        const int last = spin.PerChannel ? link.Info.ChannelCount : 0;
        for (int n = spin.PerChannel ? 1 : 0; n <= last; ++n) {
            if (!FamilyReads(link.Info.Family, spin.Item) ||
                (spin.Item == ReadItem::ChAmplitude && link.Info.Family == ModelFamily::M41 &&
                 link.ChannelState[std::size_t(n)].OutputMode != 1))
                continue;
            const QString name = QLatin1String(spin.Control) + (n > 0 ? QString::number(n) : QString());
            const auto* control = rig.Form.findChild<TPlusSpinEdit*>(name);
            ASSERT_NE(control, nullptr) << name.toStdString();
            const QString setting =
                spin.PerChannel ? QString::fromLatin1(spin.Setting).arg(n) : QString::fromLatin1(spin.Setting);
            ASSERT_TRUE(state.contains(setting)) << setting.toStdString();
            EXPECT_TRUE(SameValue(QString::number(control->Value(), 'g', 17), state.value(setting)))
                << name.toStdString() << " shows " << control->Value() << "; the generator holds "
                << state.value(setting).toStdString();
        }
    }
}

class ReadingOutcome : public ::testing::TestWithParam<const char*> {};

TEST_P(ReadingOutcome, TheWindowShowsWhatTheReaderKeeps)
{
    WindowRig rig{QLatin1String(GetParam())};
    ASSERT_TRUE(rig.Start());
    // Values away from the defaults, system and both channels alike, so
    // that a value read into the wrong place shows.
    const QStringList lines{QStringLiteral(":PULS0:PER 0.00005"),     QStringLiteral(":PULS0:BCO 9"),
                            QStringLiteral(":PULS0:PCO 4"),           QStringLiteral(":PULS0:OCO 6"),
                            QStringLiteral(":PULS0:TRIG:LEV 3.5"),    QStringLiteral(":PULS0:MOD BURS"),
                            QStringLiteral(":PULS1:DEL 0.000000125"), QStringLiteral(":PULS1:WIDT 0.0000025"),
                            QStringLiteral(":PULS1:POL INV"),         QStringLiteral(":PULS1:OUTP:MOD ADJ"),
                            QStringLiteral(":PULS1:OUTP:AMPL 2.5"),   QStringLiteral(":PULS2:DEL 0.0000015"),
                            QStringLiteral(":PULS2:CMOD BURS"),       QStringLiteral(":PULS2:BCO 7"),
                            QStringLiteral(":PULS2:PCO 5"),           QStringLiteral(":PULS2:OCO 8"),
                            QStringLiteral(":PULS2:SYNC CHA"),        QStringLiteral(":PULS2:WCO 3")};
    for (const QString& line : lines)
        rig.Form.QueuedCommandToPort(line);
    rig.Mark();
    ASSERT_EQ(rig.Send(int(lines.size())).size(), lines.size());
    rig.RunLaunchReading();
    ASSERT_FALSE(rig.Link().SettingsSnapshot.isEmpty());

    ExpectControlsShowTheReadersValues(rig);
    ExpectTheGeneratorsOwnState(rig);
    EXPECT_EQ(rig.Dialogs.Texts(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Families, ReadingOutcome, ::testing::Values("M422", "M438", "M324", "V12-4", "M414+", "V11-2"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

// Replies outside the controls' limits: the window and the reader alone
// clamp them alike, and the snapshot carries the clamped values (the
// amplitude's line the value as read).
TEST(ReadingOutcomeLimits, RepliesBeyondTheLimitsAreKeptAsTheControlsShowThem)
{
    WindowRig rig(QStringLiteral("M422"));
    ReplyRewriter rewriter(rig.Sim.Device(), {{":PULS0:PER?", "9999"},
                                              {":PULS0:PCO?", "0"},
                                              {":PULS0:TRIG:LEV?", "99"},
                                              {":PULS1:DEL?", "-5000"},
                                              {":PULS1:WIDT?", "0"},
                                              {":PULS1:WCO?", "-4"},
                                              {":PULS1:OUTP:AMPL?", "30"},
                                              {":PULS2:OCO?", "123456789"}});
    rig.Ports = platform::PortDirectory(QStringLiteral("COM1=") + rewriter.Device());
    ASSERT_TRUE(rig.Start());
    rig.RunLaunchReading();

    ExpectControlsShowTheReadersValues(rig);
    ExpectTheReaderAloneAgrees(rig);
    const QStringList& snapshot = rig.Link().SettingsSnapshot;
    for (const char* line : {":PULS0:PER 5000", ":PULS0:PCO 1", ":PULS0:TRIG:LEV 15", ":PULS1:DEL -999.99999999975",
                             ":PULS1:WIDT 1E-8", ":PULS1:WCO 0", ":PULS1:OUTP:AMPL 30", ":PULS2:OCO 9999999"})
        EXPECT_TRUE(snapshot.contains(QLatin1String(line))) << line;
    EXPECT_EQ(rig.Form.ChAmplitudeAdj[1]->Value(), 20.0);
}

// The simulator vanishes once the reading has had `answered` replies; it
// answers its control input only once the device is gone.
void VanishAfterReplies(WindowRig& rig, int answered, int& seen)
{
    ControlAfterReplies(rig, answered, QStringLiteral("vanish"), seen);
}

// What the operator was asked from question `from` on, and in which state
// the window was when each question came.
struct Asked {
    QStringList Texts;
    QList<bool> CommandsDisabled;
    QList<bool> PollRunning;
    QList<bool> MessageWindowShown;
};

void Watch(WindowRig& rig, Asked& asked)
{
    rig.Dialogs.OnQuestion([&rig, &asked](const platform::ScriptedDialogs::Shown& shown) {
        asked.Texts.append(shown.Text);
        asked.CommandsDisabled.append(rig.Link().Flags.CommandsDisabled);
        asked.PollRunning.append(rig.Link().Poll.StatusTimer().isActive());
        asked.MessageWindowShown.append(rig.Form.MessageForm->isVisible());
    });
}

// M422: fifteen system queries, fifteen per channel. The device vanishes
// during channel B's burst count: no question within the reading, one note
// naming what was not read, and channel B's unread controls say so while the
// records keep what the last complete reading brought.
TEST(ReadingLost, NoPromptAndTheUnreadPartIsMarked)
{
    WindowRig rig(QStringLiteral("M422"));
    ASSERT_TRUE(rig.Start());
    for (const char* line : {":PULS2:BCO 9", ":PULS2:WCO 5", ":PULS2:MUX 3"})
        rig.Form.QueuedCommandToPort(QLatin1String(line));
    rig.Mark();
    ASSERT_EQ(rig.Send(3).size(), 3);
    rig.RunLaunchReading();
    ASSERT_EQ(rig.Form.ChWaitCountAdj[2]->Value(), 5.0);
    ASSERT_EQ(rig.Dialogs.Texts(), QStringList());

    int seen = 0;
    VanishAfterReplies(rig, 15 + 15 + 5, seen);
    Asked asked;
    Watch(rig, asked);
    rig.Dialogs.AnswerButton(DialogButton::Ignore);
    rig.Link().Flags.RefreshPending = true;
    rig.Form.Initialize();
    rig.Link().Flags.RefreshPending = false;

    ASSERT_EQ(asked.Texts.size(), 1) << asked.Texts.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(asked.Texts.at(0),
              QStringLiteral("The reading of the generator is incomplete: the connection was lost. Not read: channel B "
                             "in part. Settings cannot be saved to a file until the generator has been read again."));
    // The note comes after the reading: commands back on, the message window
    // gone; it waits for nobody, and the status poll starts behind it.
    EXPECT_FALSE(asked.CommandsDisabled.at(0));
    EXPECT_FALSE(asked.MessageWindowShown.at(0));
    EXPECT_TRUE(rig.Dialogs.Questions().at(0).Note);
    EXPECT_TRUE(rig.Link().Poll.StatusTimer().isActive());

    // Nothing of the lost queries is shown as the generator's state.
    EXPECT_TRUE(UnreadLook::IsMarked(rig.Form.ChBurstAdj[2]));
    EXPECT_TRUE(UnreadLook::IsMarked(rig.Form.ChWaitCountAdj[2]));
    EXPECT_TRUE(UnreadLook::IsMarked(rig.Form.MuxSelect[2]));
    EXPECT_EQ(rig.Form.ChBurstAdj[2]->Value(), 9.0);
    EXPECT_EQ(rig.Form.ChWaitCountAdj[2]->Value(), 5.0);
    EXPECT_TRUE(rig.Form.MuxSelect[2]->Checked(0));
    EXPECT_TRUE(rig.Form.MuxSelect[2]->Checked(1));
    EXPECT_EQ(rig.Link().ChannelState[2].WaitCount, 5);
    EXPECT_EQ(rig.Link().ChannelState[2].MuxMask, 3);
    EXPECT_TRUE(rig.Link().SettingsSnapshot.isEmpty());
    EXPECT_FALSE(rig.Link().Flags.CommandsDisabled);
}

// Saving reads the generator first; when that reading loses the generator,
// no file is asked for and none is written.
TEST(ReadingLost, NoSettingsFileIsSavedFromAnIncompleteReading)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    InFolder inFolder(folder.path());
    ASSERT_TRUE(inFolder.Entered());
    WindowRig rig(QStringLiteral("M422"));
    ASSERT_TRUE(rig.Start());
    int seen = 0;
    VanishAfterReplies(rig, 10, seen);
    Asked asked;
    Watch(rig, asked);
    rig.Dialogs.AnswerButton(DialogButton::Ignore);
    rig.Dialogs.AnswerFile(folder.filePath(QStringLiteral("saved.txt")));

    rig.Link().FileCommands.SaveToFile();

    ASSERT_EQ(asked.Texts.size(), 2) << asked.Texts.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(asked.Texts.at(0).startsWith(QStringLiteral("The reading of the generator is incomplete")));
    EXPECT_TRUE(asked.Texts.at(0).contains(QStringLiteral("Not read: the system settings in part, channels A to B.")));
    EXPECT_EQ(asked.Texts.at(1), QStringLiteral("Settings not saved: the reading of the generator is incomplete."));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// Replies that are no values (numbers that do not convert, keywords outside
// their lists): one note after the reading that counts and names them; the
// reading asks every query but is incomplete, so nothing of it may be saved.
struct GarbledCase {
    const char* Name;
    QHash<QByteArray, QByteArray> Replies; // empty: the simulator answers everything with garbage
    const char* Note;
};

class ReadingGarbled : public ::testing::TestWithParam<GarbledCase> {};

TEST_P(ReadingGarbled, OneNoteNamesTheValuesThatCouldNotBeRead)
{
    const GarbledCase c = GetParam();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    WindowRig rig(QStringLiteral("M422"));
    std::optional<ReplyRewriter> rewriter;
    if (!c.Replies.isEmpty()) {
        rewriter.emplace(rig.Sim.Device(), c.Replies);
        rig.Ports = platform::PortDirectory(QStringLiteral("COM1=") + rewriter->Device());
    }
    ASSERT_TRUE(rig.Start());
    if (c.Replies.isEmpty()) {
        ASSERT_EQ(rig.Sim.Control(QStringLiteral("garbage on")), QStringLiteral("ok"));
    }
    Asked asked;
    Watch(rig, asked);
    rig.RunLaunchReading();

    ASSERT_EQ(asked.Texts, QStringList{QString::fromUtf8(c.Note)});
    EXPECT_FALSE(asked.CommandsDisabled.at(0));
    EXPECT_FALSE(asked.PollRunning.at(0));
    EXPECT_FALSE(rig.Link().SettingsSnapshot.isEmpty());
    EXPECT_FALSE(rig.Link().LastReading.Complete());
    EXPECT_EQ(rig.Link().LastReading.Stopped, ::ReadingOutcome::Stop::None);
    EXPECT_TRUE(rig.Link().Poll.StatusTimer().isActive());

    // Saving reads again, meets the same replies, and writes nothing.
    rig.Link().Poll.Stop();
    rig.Dialogs.AnswerFile(folder.filePath(QStringLiteral("saved.txt")));
    rig.Link().FileCommands.SaveToFile();
    EXPECT_EQ(rig.Dialogs.Texts().last(),
              QStringLiteral("Settings not saved: the reading of the generator is incomplete."));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

#define KEPT                                                                                                           \
    " The window keeps the values shown before for them, and settings cannot be saved to a file until the "            \
    "generator has been read again."

// M422 asks eight numeric system values and nine per channel, seven keyword
// system values and five per channel (the output type is any text but an
// empty or an error reply).
INSTANTIATE_TEST_SUITE_P(
    Replies, ReadingGarbled,
    ::testing::Values(
        GarbledCase{
            "AllGarbage",
            {},
            "43 values could not be read: the generator's replies were not valid: :PULS0:COUN:STAT? "
            "\"#<7F>@GARBAGE\u00fe!\", :PULS0:PER? \"#<7F>@GARBAGE\u00fe!\", :PULS0:BCO? \"#<7F>@GARBAGE\u00fe!\", "
            ":PULS0:MOD? \"#<7F>@GARBAGE\u00fe!\", :PULS0:PCO? \"#<7F>@GARBAGE\u00fe!\", :PULS0:OCO? "
            "\"#<7F>@GARBAGE\u00fe!\" and 37 more." KEPT},
        GarbledCase{"Two",
                    {{":PULS0:PER?", "1.5e-3x"}, {":PULS2:WCO?", "seven"}},
                    "2 values could not be read: the generator's replies were not valid: :PULS0:PER? \"1.5e-3x\", "
                    ":PULS2:WCO? \"seven\"." KEPT},
        GarbledCase{"One",
                    {{":PULS1:DEL?", "0,5"}},
                    "1 value could not be read: the generator's reply was not valid: :PULS1:DEL? \"0,5\"." KEPT},
        // Lower case is no word of the generator's ("XYZ" would be kept as its value).
        GarbledCase{"Keyword",
                    {{":PULS0:MOD?", "xyz"}},
                    "1 value could not be read: the generator's reply was not valid: :PULS0:MOD? \"xyz\"." KEPT},
        GarbledCase{"ErrorReplies",
                    {{":PULS2:POL?", "?1"}, {":PULS2:SYNC?", "?1"}},
                    "2 values could not be read: the generator's replies were not valid: :PULS2:SYNC? \"?1\", "
                    ":PULS2:POL? \"?1\"." KEPT}),
    [](const ::testing::TestParamInfo<GarbledCase>& info) { return std::string(info.param.Name); });

} // namespace
