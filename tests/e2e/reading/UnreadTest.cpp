// What the window knows of the generator after a reading that was cut off, and
// how it comes to know the rest: against pulsegen-sim in the real window. The
// settings a reading did not bring are unknown and their controls say so; once
// the generator answers well again the unread part is read by itself, and the
// window then shows the generator's own state. A word of the generator's that
// the panel has no entry for is its value, shown and saved as such.

#include "ControlAfterReplies.h"
#include "GuiEnvironment.h"
#include "WindowRig.h"

#include "settings/ChannelNaming.h"
#include "settings/KnownSettings.h"
#include "settings/SettingControls.h"
#include "settings/TokenTables.h"
#include "ui/TCheckListBox.h"
#include "ui/TPlusSpinEdit.h"
#include "ui/UnreadLook.h"
#include "ui/WordEntry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

struct Setting {
    ReadItem Item;
    int Part;
    bool operator==(const Setting&) const = default;
};

int Channels(WindowRig& rig)
{
    return std::clamp(rig.Link().Info.ChannelCount, 0, 8);
}

QList<QPair<ReadStep, int>> Plan(ModelFamily family, int channels)
{
    QList<QPair<ReadStep, int>> plan;
    for (const ReadStep& step : SystemReadingSteps(family))
        plan.append({step, 0});
    for (int n = 1; n <= channels; ++n) {
        for (const ReadStep& step : ChannelReadingSteps(family, n))
            plan.append({step, n});
    }
    return plan;
}

QStringList QueriesOf(const QStringList& lines)
{
    QStringList queries;
    for (const QString& line : lines) {
        if (line.endsWith(QLatin1Char('?')))
            queries.append(line.chopped(1));
    }
    return queries;
}

// The settings of a full reading's queries on the wire, in order: the plan
// walked beside the queries, a step the wire skips (an M41 amplitude) left out.
QList<Setting> SettingsAsked(WindowRig& rig, const QStringList& queries)
{
    QList<Setting> asked;
    qsizetype next = 0;
    for (const auto& [step, part] : Plan(rig.Link().Info.Family, Channels(rig))) {
        if (step.Query.isEmpty() || next >= queries.size())
            continue;
        if (queries.at(next) == step.Query) {
            asked.append({step.Item, part});
            ++next;
        }
    }
    return asked;
}

// The simulator's name of a header: no leading colon, short words.
QString SettingName(const QString& header)
{
    QString name = header.mid(header.startsWith(QLatin1Char(':')) ? 1 : 0);
    name.replace(QStringLiteral(":MODE"), QStringLiteral(":MOD"));
    return name;
}

bool SameNumber(double shown, const QString& held)
{
    bool ok = false;
    const double value = held.toDouble(&ok);
    return ok && std::abs(shown - value) <= 1e-9 * std::max(std::abs(shown), std::abs(value));
}

// Every control a reading fills against what the simulator holds, through
// the control: the spin edit's value, the check box's mark, the list's
// entry, the multiplexer's marks.
void ExpectEveryControlEqualsTheDump(WindowRig& rig)
{
    const QMap<QString, QString> dump = DumpSettings(rig.Sim);
    const ModelFamily family = rig.Link().Info.Family;
    int compared = 0;
    for (const auto& [step, part] : Plan(family, Channels(rig))) {
        const QString controlName = SettingControlName(step.Item, part);
        if (step.Query.isEmpty() || controlName.isEmpty())
            continue;
        if (rig.Link().Known.Skipped(step.Item, part))
            continue;
        QWidget* control = rig.Form.findChild<QWidget*>(controlName);
        ASSERT_NE(control, nullptr) << controlName.toStdString();
        const QString name = SettingName(step.SnapshotHeader.isEmpty() ? step.Query : step.SnapshotHeader);
        ASSERT_TRUE(dump.contains(name)) << name.toStdString();
        const QString held = dump.value(name);
        SCOPED_TRACE(controlName.toStdString() + " / " + name.toStdString() + " " + held.toStdString());
        if (auto* spin = qobject_cast<TPlusSpinEdit*>(control)) {
            EXPECT_TRUE(SameNumber(spin->Value(), held)) << spin->Value();
        } else if (auto* box = qobject_cast<QCheckBox*>(control)) {
            EXPECT_EQ(box->isChecked(), held == QLatin1String("1"));
        } else if (auto* mux = qobject_cast<TCheckListBox*>(control)) {
            for (int k = 0; k < mux->count(); ++k)
                EXPECT_EQ(mux->Checked(k), (held.toInt() >> k & 1) != 0) << k;
        } else if (auto* list = qobject_cast<QComboBox*>(control)) {
            EXPECT_TRUE(WordEntry::Word(list).isEmpty());
            if (step.Item == ReadItem::ChSyncSource) {
                QStringList items;
                for (int i = 0; i < list->count(); ++i)
                    items << list->itemText(i);
                EXPECT_EQ(list->currentIndex(), GetChannelIndex(items, GetChannelNumber(held)));
            } else {
                const TokenTable tokens = step.Item == ReadItem::OutputClock && family == ModelFamily::M43
                                              ? OutputClockTokens(family, rig.Link().Settings.InputClock)
                                              : *step.Tokens;
                EXPECT_EQ(std::optional<int>(list->currentIndex()), tokens.Find(held));
            }
        } else {
            ADD_FAILURE() << "a control of another kind";
        }
        ++compared;
    }
    EXPECT_GE(compared, 10 + 4 * 10);
}

// Known exactly as `asked` says, every setting's control marked when it is
// not known, and the caption counting what is unread.
void ExpectKnownAsRead(WindowRig& rig, const QList<Setting>& known)
{
    TMainFormLink& link = rig.Link();
    int unknown = 0;
    for (const auto& [step, part] : Plan(link.Info.Family, Channels(rig))) {
        if (step.Query.isEmpty())
            continue;
        const bool read = known.contains(Setting{step.Item, part});
        const bool skipped = link.Known.Skipped(step.Item, part);
        const std::string where = step.Query.toStdString() + " of part " + std::to_string(part);
        EXPECT_EQ(link.Known.Known(step.Item, part), read) << where;
        unknown += read || skipped ? 0 : 1;
        const QString controlName = SettingControlName(step.Item, part);
        if (controlName.isEmpty())
            continue;
        const QWidget* control = rig.Form.findChild<QWidget*>(controlName);
        ASSERT_NE(control, nullptr) << controlName.toStdString();
        EXPECT_EQ(UnreadLook::IsMarked(control), !read && !skipped) << where;
    }
    EXPECT_EQ(link.Known.UnknownCount(link.Info.Family, Channels(rig)), unknown);
    if (unknown > 0)
        EXPECT_TRUE(rig.Form.windowTitle().contains(KnownSettings::UnreadNote(unknown)))
            << rig.Form.windowTitle().toStdString();
    else
        EXPECT_FALSE(rig.Form.windowTitle().contains(QStringLiteral(" not read")))
            << rig.Form.windowTitle().toStdString();
}

// Channel B and D settings away from the power-on ones, as the operator left
// them before the panel started: a control that shows its built-in value for
// one of them is caught.
void AwayFromDefaults(WindowRig& rig)
{
    const QStringList lines = {":PULS2:STAT 1",        ":PULS2:DEL 0.0000125", ":PULS2:WIDT 0.000003",
                               ":PULS2:POL INV",       ":PULS2:WCO 42",        ":PULS2:CMOD BURS",
                               ":PULS2:BCO 12",        ":PULS4:STAT 1",        ":PULS4:DEL 0.0000044",
                               ":PULS4:WIDT 0.000002", ":PULS4:CMOD DCYC",     ":PULS4:PCO 3",
                               ":PULS4:OCO 5",         ":PULS4:SYNC CHB",      ":PULS4:OUTP:MOD ADJ",
                               ":PULS4:OUTP:AMPL 7.5", ":PULS4:MUX 9",         ":PULS0:PER 0.002"};
    for (const QString& line : lines)
        rig.Form.QueuedCommandToPort(line);
    rig.Mark();
    ASSERT_EQ(rig.Send(int(lines.size())).size(), lines.size());
}

enum class Fault { Silence, Garbage, Vanish };

struct CutCase {
    const char* Name;
    const char* Model;
    Fault Kind;
};

class ReadingCutAtTheFortiethQuery : public ::testing::TestWithParam<CutCase> {};

// GIVEN a generator whose settings are away from the defaults WHEN its first
// reading is cut off at the 40th query THEN exactly the 39 settings read are
// known and every other control is marked, and the caption counts them; WHEN
// it answers well again THEN the unread part is read (by itself after garbage;
// a silence's end reads everything) and every control equals the generator's.
TEST_P(ReadingCutAtTheFortiethQuery, UnreadIsMarkedUntilItIsReadAgain)
{
    const CutCase c = GetParam();
    WindowRig rig(QLatin1String(c.Model));
    ASSERT_TRUE(rig.Start());
    AwayFromDefaults(rig);
    // The device goes once the window has had the 39th reply.
    int seen = 0;
    if (c.Kind == Fault::Vanish)
        ControlAfterReplies(rig, 39, QStringLiteral("vanish"), seen);
    else
        ASSERT_EQ(rig.Sim.Control(QLatin1String(c.Kind == Fault::Silence ? "silent-after 39" : "garbage-after 39 ?1")),
                  QStringLiteral("ok"));
    rig.Mark();
    rig.RunLaunchReading();
    rig.Link().Poll.Stop();

    const QStringList queries = QueriesOf(rig.SinceMark());
    // A device gone takes the 40th query with it: it never reaches the transcript.
    ASSERT_GE(queries.size(), c.Kind == Fault::Vanish ? 39 : 40);
    const QList<Setting> asked = SettingsAsked(rig, queries);
    ASSERT_EQ(asked.size(), queries.size());
    ExpectKnownAsRead(rig, asked.mid(0, 39));
    // Every multiplexer list holds the unit's channels, its mask read or not.
    for (int n = 2; n <= Channels(rig); ++n)
        EXPECT_EQ(rig.Form.MuxSelect[std::size_t(n)]->count(), rig.Form.MuxSelect[1]->count()) << n;
    if (c.Kind == Fault::Vanish)
        return; // the device's return is the port watch's to read

    // A poll while the generator still answers garbage asks nothing more.
    if (c.Kind == Fault::Garbage) {
        const KnownSettings cut = rig.Link().Known;
        rig.Mark();
        rig.Link().Poll.StatusTimerTimer();
        rig.Send();
        rig.Link().Poll.Stop();
        EXPECT_EQ(QueriesOf(rig.SinceMark()), QStringList{QStringLiteral(":PULS0:STAT")});
        EXPECT_TRUE(rig.Link().Known == cut);
    }

    // The unread part's queries, in reading order, as the window knows it now.
    QStringList unreadQueries;
    const KnownSettings before = rig.Link().Known;
    for (int n = 0; n <= Channels(rig); ++n) {
        for (const ReadStep& step : before.UnknownSteps(rig.Link().Info.Family, n)) {
            if (!step.Query.isEmpty())
                unreadQueries << step.Query;
        }
    }
    ASSERT_EQ(rig.Sim.Control(QLatin1String(c.Kind == Fault::Silence ? "silent off" : "garbage off")),
              QStringLiteral("ok"));
    const qsizetype boxes = rig.Dialogs.Texts().size();
    rig.Mark();
    rig.Link().Poll.StatusTimerTimer();
    rig.Send();
    rig.Link().Poll.Stop();

    const QStringList again = QueriesOf(rig.SinceMark());
    if (c.Kind == Fault::Garbage) {
        // The poll, then the unread part by itself (an M41 amplitude that its
        // output mode leaves out is not asked).
        ASSERT_FALSE(again.isEmpty());
        EXPECT_EQ(again.first(), QStringLiteral(":PULS0:STAT"));
        QStringList expected = unreadQueries;
        if (rig.Link().Info.Family == ModelFamily::M41) {
            for (int n = 1; n <= Channels(rig); ++n) {
                if (rig.Link().ChannelState[std::size_t(n)].OutputMode != 1)
                    expected.removeAll(QStringLiteral(":PULS%1:OUTP:AMPL").arg(n));
            }
        }
        EXPECT_EQ(again.mid(1), expected);
        EXPECT_EQ(rig.Dialogs.Texts().size(), boxes) << rig.Dialogs.Texts().join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(rig.Form.windowTitle().contains(QStringLiteral("unread settings read at")))
            << rig.Form.windowTitle().toStdString();
    }
    QList<Setting> all;
    for (const auto& [step, part] : Plan(rig.Link().Info.Family, Channels(rig))) {
        if (!step.Query.isEmpty() && !rig.Link().Known.Skipped(step.Item, part))
            all.append({step.Item, part});
    }
    ExpectKnownAsRead(rig, all);
    ExpectEveryControlEqualsTheDump(rig);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ReadingCutAtTheFortiethQuery,
    ::testing::Values(CutCase{"SilenceM424", "M424", Fault::Silence}, CutCase{"GarbageM424", "M424", Fault::Garbage},
                      CutCase{"VanishM424", "M424", Fault::Vanish}, CutCase{"SilenceM414", "M414+", Fault::Silence},
                      CutCase{"GarbageM414", "M414+", Fault::Garbage}, CutCase{"VanishM414", "M414+", Fault::Vanish}),
    [](const ::testing::TestParamInfo<CutCase>& info) { return std::string(info.param.Name); });

// GIVEN a generator that answers one query with an error reply and every
// other well WHEN polls follow THEN that setting is asked again at once, and
// then not again before the wait has passed: no hot loop on one bad query.
TEST(UnreadReadAgain, OneQueryThatKeepsFailingIsAskedWithAWait)
{
    WindowRig rig(QStringLiteral("M424"));
    ASSERT_TRUE(rig.Start());
    ASSERT_EQ(rig.Sim.Control(QStringLiteral("answer :PULS3:DEL? ?1")), QStringLiteral("ok"));
    rig.RunLaunchReading();
    rig.Link().Poll.Stop();
    ASSERT_FALSE(rig.Link().Known.Known(ReadItem::ChDelay, 3));
    ASSERT_EQ(rig.Link().Known.UnknownCount(ModelFamily::M42, 4), 1);
    EXPECT_TRUE(UnreadLook::IsMarked(rig.Form.ChDelayAdj[3]));

    for (const QStringList& expected : {QStringList{":PULS0:STAT", ":PULS3:DEL"}, QStringList{":PULS0:STAT"}}) {
        rig.Mark();
        rig.Link().Poll.StatusTimerTimer();
        rig.Send();
        rig.Link().Poll.Stop();
        EXPECT_EQ(QueriesOf(rig.SinceMark()), expected);
    }
    EXPECT_EQ(rig.Link().Reread.WaitMs(), RereadSchedule::kFirstWaitMs);

    // The generator answers it again: after the wait it is read, and known.
    ASSERT_EQ(rig.Sim.Control(QStringLiteral("answer :PULS3:DEL?")), QStringLiteral("ok"));
    rig.Link().Reread.RereadEnded(false, 0);
    rig.Mark();
    rig.Link().Poll.StatusTimerTimer();
    rig.Send();
    rig.Link().Poll.Stop();
    EXPECT_EQ(QueriesOf(rig.SinceMark()), (QStringList{":PULS0:STAT", ":PULS3:DEL"}));
    EXPECT_TRUE(rig.Link().Known.Known(ReadItem::ChDelay, 3));
    EXPECT_FALSE(UnreadLook::IsMarked(rig.Form.ChDelayAdj[3]));
}

// GIVEN settings the reading left unread WHEN the operator sets one and the
// generator takes it THEN it is known and unmarked; WHEN the generator refuses
// the line THEN it stays unknown. A setting a client changed and that is read
// back is known as the read-back found it.
TEST(UnreadOperatorSets, WhatTheGeneratorTakesIsKnown)
{
    WindowRig rig(QStringLiteral("M424"));
    ASSERT_TRUE(rig.Start());
    ASSERT_EQ(rig.Sim.Control(QStringLiteral("garbage-after 39 ?1")), QStringLiteral("ok"));
    rig.RunLaunchReading();
    rig.Link().Poll.Stop();
    ASSERT_FALSE(rig.Link().Known.Known(ReadItem::ChDelay, 4));
    ASSERT_FALSE(rig.Link().Known.Known(ReadItem::ChWidth, 4));

    // Refused: the generator still answers "?1".
    rig.Mark();
    rig.Form.ChWidthAdj[4]->setValue(0.000004);
    ASSERT_EQ(rig.Send(1), QStringList{":PULS4:WIDT 0.00000400000"});
    EXPECT_FALSE(rig.Link().Known.Known(ReadItem::ChWidth, 4));
    EXPECT_TRUE(UnreadLook::IsMarked(rig.Form.ChWidthAdj[4]));

    ASSERT_EQ(rig.Sim.Control(QStringLiteral("garbage off")), QStringLiteral("ok"));
    const int unread = rig.Link().Known.UnknownCount(ModelFamily::M42, 4);
    rig.Mark();
    rig.Form.ChDelayAdj[4]->setValue(0.0000025);
    ASSERT_EQ(rig.Send(1).size(), 1);
    EXPECT_TRUE(rig.Link().Known.Known(ReadItem::ChDelay, 4));
    EXPECT_FALSE(UnreadLook::IsMarked(rig.Form.ChDelayAdj[4]));
    EXPECT_EQ(rig.Link().Known.UnknownCount(ModelFamily::M42, 4), unread - 1);
    EXPECT_TRUE(rig.Form.windowTitle().contains(KnownSettings::UnreadNote(unread - 1)));

    // A read-back of some steps marks them as a reading does.
    rig.Form.ReadSettingsBack(ChannelReadingSteps(ModelFamily::M42, 4).mid(0, 6), 4);
    EXPECT_TRUE(rig.Link().Known.Known(ReadItem::ChWidth, 4));
    EXPECT_FALSE(UnreadLook::IsMarked(rig.Form.ChWidthAdj[4]));
    EXPECT_EQ(rig.Form.ChWidthAdj[4]->Value(), 0.000004);
}

// GIVEN a generator that names its pulse mode in a word the panel has no entry
// for WHEN it is read THEN the reading is complete, the list shows the word as
// an extra, marked entry, the caption names it, no box is shown, and a saved
// file keeps the word; choosing the word sends nothing, choosing an entry of
// the list sends it and the word's entry goes.
TEST(UnreadWords, AWordIsShownAsTheGeneratorsValue)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    WindowRig rig(QStringLiteral("M424"));
    ASSERT_TRUE(rig.Start());
    ASSERT_EQ(rig.Sim.Control(QStringLiteral("answer :PULS0:MOD? XYZ")), QStringLiteral("ok"));
    rig.RunLaunchReading();
    rig.Link().Poll.Stop();

    EXPECT_TRUE(rig.Link().LastReading.Complete());
    EXPECT_EQ(rig.Dialogs.Texts(), QStringList());
    QComboBox* list = rig.Form.SystemModeSel;
    EXPECT_EQ(list->count(), 5);
    EXPECT_EQ(list->currentText(), QStringLiteral("XYZ (unknown to this panel)"));
    EXPECT_TRUE(WordEntry::Chosen(list));
    EXPECT_FALSE(UnreadLook::IsMarked(list));
    EXPECT_EQ(rig.Link().Known.Word(ReadItem::PulseMode, 0), QStringLiteral("XYZ"));
    EXPECT_TRUE(rig.Form.windowTitle().contains(QStringLiteral("a word unknown to this panel: :PULS0:MOD XYZ")))
        << rig.Form.windowTitle().toStdString();
    EXPECT_FALSE(rig.Form.windowTitle().contains(QStringLiteral(" not read")));

    const QString path = folder.filePath(QStringLiteral("word.txt"));
    rig.Dialogs.AnswerFile(path);
    rig.Link().FileCommands.SaveToFile();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("\r\n:PULS0:MOD XYZ\r\n"));
    rig.Link().Poll.Stop();
    // The save's reading met the word again and showed it again.
    EXPECT_TRUE(WordEntry::Chosen(list));

    rig.Mark();
    list->setCurrentIndex(4);
    emit list->activated(4);
    EXPECT_EQ(rig.Send(), QStringList());

    ASSERT_EQ(rig.Sim.Control(QStringLiteral("answer :PULS0:MOD?")), QStringLiteral("ok"));
    rig.Mark();
    list->setCurrentIndex(1);
    emit list->activated(1);
    EXPECT_EQ(list->count(), 4);
    EXPECT_EQ(rig.Send(1), QStringList{":PULS0:MOD SING"});
    EXPECT_TRUE(rig.Link().Known.Known(ReadItem::PulseMode, 0));
    EXPECT_TRUE(rig.Link().Known.Word(ReadItem::PulseMode, 0).isEmpty());
    EXPECT_FALSE(rig.Form.windowTitle().contains(QStringLiteral("unknown to this panel")));
}

} // namespace
