// A full reading of the generator's state by the real window against
// pulsegen-sim of each family: the queries on the wire in their order, the
// settings snapshot line by line, the controls it fills and fits, and what it
// keeps off the wire. The expected tables are written out here from the
// command language of each family, not taken from the panel's reading plan.

#include "GuiEnvironment.h"
#include "ReplyRewriter.h"
#include "WindowRig.h"

#include "platform/Version.h"
#include "ui/TCheckListBox.h"
#include "ui/TMessageForm.h"
#include "ui/TPlusSpinEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QTabWidget>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

enum class Fam { M42, M43, M32, V12, M41, V11 };

struct FamilyCase {
    const char* Model;
    Fam Family;
    int Channels;
};

std::ostream& operator<<(std::ostream& out, const FamilyCase& c)
{
    return out << c.Model;
}

bool HasClockPair(Fam f)
{
    return f == Fam::M42 || f == Fam::V12 || f == Fam::V11;
}

// Lines the test sends before the reading, so the reading meets values other
// than the simulator's defaults: a period and a delay in scientific general
// form, a channel synced to another, a burst mode with its count, and an
// adjustable output with its amplitude.
const QStringList kPresets = {
    QStringLiteral(":PULS0:PER 0.00005"),   QStringLiteral(":PULS1:DEL 0.000000125"),
    QStringLiteral(":PULS2:SYNC CHA"),      QStringLiteral(":PULS2:CMOD BURS"),
    QStringLiteral(":PULS2:BCO 7"),         QStringLiteral(":PULS1:OUTP:MOD ADJ"),
    QStringLiteral(":PULS1:OUTP:AMPL 2.5"),
};

// Every query of a full reading, in order, as the wire carries it.
QStringList ExpectedQueries(const FamilyCase& c)
{
    QStringList q;
    if (c.Family != Fam::M41)
        q << ":PULS0:COUN:STAT?";
    q << ":PULS0:PER?"
      << ":PULS0:BCO?"
      << ":PULS0:MOD?"
      << ":PULS0:PCO?"
      << ":PULS0:OCO?";
    if (c.Family == Fam::M41)
        q << ":PULS0:EXT:MODE?"
          << ":PULS0:EXT:POL?";
    else
        q << ":PULS0:TRIG:MODE?"
          << ":PULS0:TRIG:EDG?"
          << ":PULS0:TRIG:LEV?"
          << ":PULS0:GATE:MODE?"
          << ":PULS0:GATE:LOG?"
          << ":PULS0:GATE:LEV?";
    q << ":SYST:AUT?";
    if (HasClockPair(c.Family))
        q << ":PULS0:ICL?"
          << ":PULS0:OCL?";
    if (c.Family == Fam::M43)
        q << ":PULS0:ICL:MOD?"
          << ":PULS0:ICL:RAT?"
          << ":PULS0:ICL:LEV?"
          << ":PULS0:ICL:OPT?"
          << ":PULS0:OCL?";
    for (int n = 1; n <= c.Channels; ++n) {
        const QString p = QStringLiteral(":PULS") + QString::number(n);
        if (HasClockPair(c.Family))
            q << ":PULS1:CAL:TYPE?";
        for (const char* s : {":STAT?", ":DEL?", ":WIDT?", ":CMOD?", ":BCO?", ":PCO?", ":OCO?", ":SYNC?", ":POL?",
                              ":WCO?", ":CGAT?", ":OUTP:MOD?"})
            q << p + QLatin1String(s);
        // M41 asks the amplitude only of an adjustable output (channel 1 here).
        if (c.Family != Fam::M41 || n == 1)
            q << p + QStringLiteral(":OUTP:AMPL?");
        q << p + QStringLiteral(":MUX?");
    }
    return q;
}

// The snapshot after the date line, with the presets applied.
QStringList ExpectedSnapshot(const FamilyCase& c)
{
    const bool m41 = c.Family == Fam::M41;
    QStringList s;
    s << QStringLiteral("// Larkspire Model ") + QLatin1String(c.Model) + QStringLiteral("  SW Version: ") +
             platform::ApplicationVersion() + QStringLiteral(" ComPort: 1 Baud: 115200");
    s << QStringLiteral("// Serial Number: 1234") << QStringLiteral("// Firmware Ver: 1.2.3");
    // The dash form of the identity carries no FPGA version.
    s << (m41 ? QStringLiteral("// FPGA Ver: ") : QStringLiteral("// FPGA Ver: 4.5.6"));
    if (!m41)
        s << ":PULS0:COUN:STAT 0";
    s << ":PULS0:PER 5E-5"
      << ":PULS0:BCO 1"
      << ":PULS0:MOD NORM"
      << ":PULS0:PCO 1"
      << ":PULS0:OCO 1";
    if (m41)
        s << ":PULS0:EXT:MODE DIS"
          << ":PULS0:EXT:POL LOW";
    else
        s << ":PULS0:TRIG:MODE DIS"
          << ":PULS0:TRIG:EDG RIS"
          << ":PULS0:TRIG:LEV 2.5"
          << ":PULS0:GATE:MOD DIS"
          << ":PULS0:GATE:LOG LOW"
          << ":PULS0:GATE:LEV 2.5";
    s << ":SYST:AUT 0";
    if (HasClockPair(c.Family))
        s << ":PULS0:ICL SYS"
          << ":PULS0:OCL T0";
    if (c.Family == Fam::M43)
        s << ":PULS0:ICL:MOD INT"
          << ":PULS0:ICL:RAT 10"
          << ":PULS0:ICL:LEV 0.5"
          << ":PULS0:ICL:OPT FORCE"
          << ":PULS0:OCL DIS";
    for (int n = 1; n <= c.Channels; ++n) {
        const QString p = QStringLiteral(":PULS") + QString::number(n);
        s << p + ":STAT 0";
        s << p + (n == 1 ? ":DEL 1.25E-7" : ":DEL 0");
        s << p + ":WIDT 1E-6";
        s << p + (n == 2 ? ":CMOD BURS" : ":CMOD NORM");
        s << p + (n == 2 ? ":BCO 7" : ":BCO 1");
        s << p + ":PCO 1" << p + ":OCO 1";
        s << p + (n == 2 ? ":SYNC CHA" : ":SYNC T0");
        s << p + ":POL NORM" << p + ":WCO 0" << p + ":CGAT DIS";
        s << p + (n == 1 ? ":OUTP:MOD ADJ" : ":OUTP:MOD TTL");
        if (n == 1)
            s << p + ":OUTP:AMPL 2.5";
        else if (!m41)
            s << p + ":OUTP:AMPL 5";
        s << p + ":MUX " + QString::number(1 << (n - 1));
    }
    return s;
}

QStringList Items(const QComboBox* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
    return items;
}

QStringList Items(const TCheckListBox* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

// Sends the presets through the panel's own queue, then reads.
void PresetAndRead(WindowRig& rig)
{
    for (const QString& line : kPresets)
        rig.Form.QueuedCommandToPort(line);
    rig.Mark();
    ASSERT_EQ(rig.Send(int(kPresets.size())), kPresets);
    rig.Mark();
    rig.RunLaunchReading();
}

class FullReading : public ::testing::TestWithParam<FamilyCase> {};

TEST_P(FullReading, QueriesAndSnapshotFollowTheFamily)
{
    const FamilyCase c = GetParam();
    WindowRig rig(QLatin1String(c.Model));
    ASSERT_TRUE(rig.Start());
    PresetAndRead(rig);

    EXPECT_EQ(rig.SinceMark(), ExpectedQueries(c));
    const QStringList snapshot = rig.Link().SettingsSnapshot;
    ASSERT_FALSE(snapshot.isEmpty());
    EXPECT_TRUE(snapshot.first().startsWith(QStringLiteral("// ")) && snapshot.first().contains(QLatin1Char(',')))
        << snapshot.first().toStdString();
    EXPECT_EQ(snapshot.mid(1), ExpectedSnapshot(c));
    EXPECT_FALSE(rig.Link().Flags.CommandsDisabled);
    EXPECT_TRUE(rig.Link().Poll.StatusTimer().isActive());

    // The cache holds what was read: channel B takes its sync from A, in burst mode.
    EXPECT_EQ(rig.Link().ChannelState[2].SyncSource, 1);
    EXPECT_EQ(rig.Link().ChannelState[2].Mode, 2);
    EXPECT_EQ(rig.Link().ChannelState[2].BurstCount, 7);
    EXPECT_DOUBLE_EQ(rig.Link().ChannelState[1].Delay, 1.25e-7);
    EXPECT_EQ(rig.Form.ChSyncSourceSel[2]->currentText(), QStringLiteral("Ch A"));
    EXPECT_EQ(rig.Form.ChModeSel[2]->currentText(), QStringLiteral("Burst"));
    EXPECT_EQ(rig.Form.ChOutputModeSel[1]->currentText(), QStringLiteral("Adjustable"));
    EXPECT_TRUE(rig.Form.ChAmplitudeAdjGrp[1]->isEnabled());
    EXPECT_FALSE(rig.Form.ChAmplitudeAdjGrp[2]->isEnabled());
    // Output-driver type: read on the families that have it (simulator: "AT20"), else 1.
    EXPECT_EQ(rig.Link().ChannelState[1].OutputType, 1);

    // Nothing the handlers queued during the reading reaches the generator.
    rig.Mark();
    EXPECT_EQ(rig.Send(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Families, FullReading,
                         ::testing::Values(FamilyCase{"M422", Fam::M42, 2}, FamilyCase{"M438", Fam::M43, 8},
                                           FamilyCase{"M324", Fam::M32, 4}, FamilyCase{"V12-8", Fam::V12, 8},
                                           FamilyCase{"M414+", Fam::M41, 4}, FamilyCase{"V11-2", Fam::V11, 2}),
                         [](const ::testing::TestParamInfo<FamilyCase>& info) {
                             std::string name = info.param.Model;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

// The channel tabs, sync lists and multiplexer lists fitted to the unit, and
// unchanged by a second reading.
struct FitCase {
    const char* Model;
    int Channels;
    int MuxColumns;
    int MuxHeight;
};

class ChannelFitting : public ::testing::TestWithParam<FitCase> {};

TEST_P(ChannelFitting, TabsAndListsFitTheChannelCountOnceAndStay)
{
    const FitCase c = GetParam();
    WindowRig rig(QLatin1String(c.Model));
    ASSERT_TRUE(rig.Start());
    const QStringList names = {"T0", "Ch A", "Ch B", "Ch C", "Ch D", "Ch E", "Ch F", "Ch G", "Ch H"};
    const QStringList letters = {"A", "B", "C", "D", "E", "F", "G", "H"};

    for (int reading = 1; reading <= 2; ++reading) {
        SCOPED_TRACE(reading);
        rig.RunLaunchReading();
        for (int tab = 0; tab < 8; ++tab) {
            EXPECT_EQ(rig.Form.ChPageControl->isTabVisible(tab), tab < c.Channels) << tab;
            EXPECT_EQ(rig.Form.ChPageControl->isTabEnabled(tab), tab < c.Channels) << tab;
        }
        for (int n = 1; n <= c.Channels; ++n) {
            QStringList sync = names.mid(0, c.Channels + 1);
            sync.removeAt(n);
            EXPECT_EQ(Items(rig.Form.ChSyncSourceSel[std::size_t(n)]), sync) << n;
            const TCheckListBox* mux = rig.Form.MuxSelect[std::size_t(n)];
            EXPECT_EQ(Items(mux), letters.mid(0, c.Channels)) << n;
            EXPECT_EQ(mux->Columns(), c.MuxColumns);
            EXPECT_EQ(mux->height(), c.MuxHeight);
            // The simulator's default mask: each channel on its own letter.
            for (int k = 0; k < c.Channels; ++k)
                EXPECT_EQ(mux->Checked(k), k == n - 1) << n << " " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Units, ChannelFitting,
                         ::testing::Values(FitCase{"M422", 2, 2, 20}, FitCase{"M424", 4, 4, 20},
                                           FitCase{"M428", 8, 4, 40}),
                         [](const ::testing::TestParamInfo<FitCase>& info) { return std::string(info.param.Model); });

// Replies that no state of the simulator produces, through the rewriter:
// an unknown pulse mode is shown as the generator's word (the record keeps
// "Continuous") and goes into the snapshot as received; a burst count beyond
// the control's limit is shown clamped.
TEST(ReadingReplies, UnknownPulseModeAndOversizedBurstCount)
{
    WindowRig rig(QStringLiteral("M422"));
    ReplyRewriter rewriter(rig.Sim.Device(), {{":PULS0:MOD?", "XYZ"}, {":PULS0:BCO?", "4294967295"}});
    rig.Ports = platform::PortDirectory(QStringLiteral("COM1=") + rewriter.Device());
    ASSERT_TRUE(rig.Start());
    rig.RunLaunchReading();

    const QStringList& snapshot = rig.Link().SettingsSnapshot;
    EXPECT_TRUE(snapshot.contains(QStringLiteral(":PULS0:MOD XYZ")));
    EXPECT_EQ(rig.Form.SystemModeSel->currentIndex(), 4);
    EXPECT_EQ(rig.Form.SystemModeSel->currentText(), QStringLiteral("XYZ (unknown to this panel)"));
    EXPECT_EQ(rig.Link().Settings.PulseMode, 0);
    EXPECT_EQ(rig.Form.SysBurstAdj->Value(), rig.Form.SysBurstAdj->MaxValue());
    EXPECT_LT(rig.Form.SysBurstAdj->MaxValue(), 4294967295.0);
}

// Clock replies of the two families that answer in their own words.
TEST(ReadingReplies, M43RateAndAuxiliaryOutputClock)
{
    WindowRig rig(QStringLiteral("M438"));
    ASSERT_TRUE(rig.Start());
    rig.Form.QueuedCommandToPort(QStringLiteral(":PULS0:ICL:RAT 25"));
    rig.Form.QueuedCommandToPort(QStringLiteral(":PULS0:OCL AUX2"));
    rig.Mark();
    ASSERT_EQ(rig.Send(2).size(), 2);
    rig.RunLaunchReading();

    EXPECT_EQ(rig.Form.InputClockRateAdj->Value(), 25.0);
    EXPECT_TRUE(rig.Link().SettingsSnapshot.contains(QStringLiteral(":PULS0:ICL:RAT 25")));
    EXPECT_TRUE(rig.Link().SettingsSnapshot.contains(QStringLiteral(":PULS0:OCL AUX2")));
    EXPECT_EQ(rig.Form.ExternalInputClkSel->count(), 3);
    EXPECT_EQ(Items(rig.Form.ExternalInputClkSel), (QStringList{"Internal", "External", "Ext w/PLL"}));
    EXPECT_EQ(rig.Form.ExternalOutputClkSel->currentIndex(), 3);
}

TEST(ReadingReplies, M42BareInputClockFrequency)
{
    WindowRig rig(QStringLiteral("M422"), {QStringLiteral("--bare-clock")});
    ASSERT_TRUE(rig.Start());
    rig.Form.QueuedCommandToPort(QStringLiteral(":PULS0:ICL EXT20"));
    rig.Mark();
    ASSERT_EQ(rig.Send(1).size(), 1);
    rig.RunLaunchReading();

    EXPECT_TRUE(rig.Link().SettingsSnapshot.contains(QStringLiteral(":PULS0:ICL 20")));
    EXPECT_EQ(rig.Form.ExternalInputClkSel->currentText(), QStringLiteral("20 MHz Ext"));
    EXPECT_EQ(rig.Link().Settings.InputClock, 2);
}

// An operator's change while the reading lets window events run updates the
// cache but never reaches the generator.
TEST(ReadingReplies, OperatorChangeDuringTheReadingIsNotSent)
{
    WindowRig rig(QStringLiteral("M424"));
    ASSERT_TRUE(rig.Start());
    bool changed = false;
    QTimer::singleShot(0, &rig.Form, [&] {
        rig.Form.ChWaitCountAdj[3]->setValue(42);
        changed = true;
    });
    rig.Mark();
    rig.RunLaunchReading();
    ASSERT_TRUE(changed);
    const QStringList reading = rig.SinceMark();
    rig.Mark();
    EXPECT_EQ(rig.Send(), QStringList());
    for (const QString& line : reading)
        EXPECT_FALSE(line.startsWith(QStringLiteral(":PULS3:WCO "))) << line.toStdString();
}

// The launch reading asks for a refresh while it lets window events run; a
// task pump that is already ticking then finds that request. The reading is
// still made once, and its message window is closed at its end.
TEST(ReadingReplies, LaunchReadingWithTheTaskPumpTickingReadsOnce)
{
    WindowRig rig(QStringLiteral("M422"));
    ASSERT_TRUE(rig.Start());
    rig.Form.QueuedCommandToPort(QStringLiteral(":PULS0:PER 0.001"));
    rig.Mark();
    ASSERT_EQ(rig.Send(1).size(), 1);
    // Let the pump's 5 ms timer fall due before the reading starts.
    QThread::msleep(50);
    rig.Mark();
    rig.RunLaunchReading();
    const QStringList queries = rig.SinceMark();
    EXPECT_EQ(queries.count(QStringLiteral(":PULS0:PER?")), 1);
    EXPECT_EQ(queries.count(QStringLiteral(":PULS2:MUX?")), 1);
    EXPECT_EQ(queries.size(), ExpectedQueries(FamilyCase{"M422", Fam::M42, 2}).size());
    EXPECT_FALSE(rig.Form.MessageForm->isVisible());
    EXPECT_FALSE(rig.Link().Flags.CommandsDisabled);
}

// Demonstration mode reads nothing: the snapshot holds the date line only,
// and the window keeps all its tabs.
TEST(ReadingReplies, DemoModeSnapshotHoldsOnlyTheDate)
{
    WindowRig rig(QStringLiteral("M424"));
    ASSERT_TRUE(rig.Start());
    rig.Link().Flags.DemoMode = true;
    rig.Mark();
    rig.Form.Initialize();
    EXPECT_EQ(rig.Link().SettingsSnapshot.size(), 1);
    EXPECT_TRUE(rig.Link().SettingsSnapshot.first().startsWith(QStringLiteral("// ")));
    EXPECT_EQ(rig.SinceMark(), QStringList());
    EXPECT_TRUE(rig.Form.ChPageControl->isTabVisible(7));
}

} // namespace

namespace {

// The groups a family does not have, hidden by the reading, and the M41
// trigger list with its third entry, all unchanged by a second reading.
TEST(FamilyLayout, GroupsTheFamilyLacksStayHiddenOverTwoReadings)
{
    struct Case {
        const char* Model;
        QStringList Hidden;
        QStringList Shown;
    };
    const QList<Case> cases = {
        {"M414+",
         {"GateModeGrp", "GateThresholdGrp", "FPGAVersionlbl"},
         {"ExternalInputClkGrp", "ExternalOutputClkGrp"}},
        {"M422",
         {"ExternalOptionGrp", "InputClockRateGrp", "InputClockLevelGrp"},
         {"ExternalInputClkGrp", "ExternalOutputClkGrp", "GateModeGrp", "FPGAVersionlbl"}},
        {"M324", {"ExternalInputClkGrp", "ExternalOutputClkGrp"}, {"GateModeGrp", "GateThresholdGrp"}},
        {"M438", {}, {"ExternalOptionGrp", "InputClockRateGrp", "InputClockLevelGrp", "ExternalOutputClkGrp"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Model);
        WindowRig rig(QLatin1String(c.Model));
        ASSERT_TRUE(rig.Start());
        for (int reading = 1; reading <= 2; ++reading) {
            SCOPED_TRACE(reading);
            rig.RunLaunchReading();
            for (const QString& name : c.Hidden)
                EXPECT_TRUE(rig.Form.findChild<QWidget*>(name)->isHidden()) << name.toStdString();
            for (const QString& name : c.Shown)
                EXPECT_FALSE(rig.Form.findChild<QWidget*>(name)->isHidden()) << name.toStdString();
            const bool m41 = QLatin1String(c.Model) == QLatin1String("M414+");
            EXPECT_EQ(rig.Form.SystemPageControl->isTabVisible(1), !m41);
            EXPECT_EQ(rig.Form.SystemPageControl->isTabEnabled(1), !m41);
            if (m41) {
                EXPECT_EQ(Items(rig.Form.TrigModeSel), (QStringList{"Disabled", "Triggered", "Gate"}));
                EXPECT_EQ(rig.Form.GateLogicGrp->pos(), rig.Form.ExtTrigEdgeGrp->pos());
            } else {
                EXPECT_EQ(Items(rig.Form.TrigModeSel), (QStringList{"Disabled", "Triggered"}));
            }
            if (QLatin1String(c.Model) == QLatin1String("M422")) {
                EXPECT_EQ(rig.Form.ExternalInputClkGrp->height(), 60);
            }
        }
    }
}

} // namespace
