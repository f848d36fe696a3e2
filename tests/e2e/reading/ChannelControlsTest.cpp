// The channel controls of the real window, worked as the operator works them,
// and the exact lines that reach pulsegen-sim; the sync-source refusals with
// their messages and restored selections.

#include "GuiEnvironment.h"
#include "WindowRig.h"

#include "ui/TCheckListBox.h"
#include "ui/TPlusSpinEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The operator picks an entry: the selection changes and the list raises its
// activation, as a click on the entry does.
void Choose(QComboBox* list, const QString& entry)
{
    // findText needs the entry's exact text and gives -1 when it is absent; the assertion then
    // reports the entry, though as a fatal failure in a helper it ends only Choose, not the
    // calling test.
    const int index = list->findText(entry);
    ASSERT_GE(index, 0) << entry.toStdString();
    list->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt emits only for user interaction, so it is
    // emitted by hand to reach the handlers connected to it.
    emit list->activated(index);
}

// One row of the control table: a trace name, the operator's action on the form, and the exact
// lines expected on the wire, in order.
struct ControlCase {
    const char* What;
    std::function<void(TMainForm&)> Act;
    QStringList Lines;
};

// A four-channel unit after its first reading.
class ChannelControls : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed start ends SetUp and the test is skipped with a failure; the first reading and
        // the mark make the lines a test checks begin after that reading.
        ASSERT_TRUE(Rig.Start());
        Rig.RunLaunchReading();
        Rig.Mark();
    }

    // Sent takes the expected number of lines and marks again, so each case in a loop sees only
    // the lines it caused; Sent(0) expects none.
    QStringList Sent(int expected)
    {
        const QStringList lines = Rig.Send(expected);
        Rig.Mark();
        return lines;
    }

    // An M424 is the four-channel unit; the member is built before SetUp runs.
    WindowRig Rig{QStringLiteral("M424")};
};

TEST_F(ChannelControls, EachKindOfControlSendsItsLine)
{
    // The cases run in order on one form, so each starts from what the one before left: "mux
    // unchanged click" still expects 5 because the previous case left A and C checked. Times go
    // out with eleven decimals (1.25e-7 gives 0.00000012500) and the amplitude with two (7.5 gives
    // 7.50).
    const QList<ControlCase> cases = {
        {"enable", [](TMainForm& f) { f.ChEnablebox[2]->setChecked(true); }, {":PULS2:STAT 1"}},
        {"disable", [](TMainForm& f) { f.ChEnablebox[2]->setChecked(false); }, {":PULS2:STAT 0"}},
        {"delay", [](TMainForm& f) { f.ChDelayAdj[3]->setValue(1.25e-7); }, {":PULS3:DEL 0.00000012500"}},
        {"negative delay", [](TMainForm& f) { f.ChDelayAdj[4]->setValue(-2e-9); }, {":PULS4:DEL -0.00000000200"}},
        {"width", [](TMainForm& f) { f.ChWidthAdj[1]->setValue(2e-6); }, {":PULS1:WIDT 0.00000200000"}},
        {"mode", [](TMainForm& f) { Choose(f.ChModeSel[1], QStringLiteral("Burst")); }, {":PULS1:CMOD BURS"}},
        {"mode duty", [](TMainForm& f) { Choose(f.ChModeSel[4], QStringLiteral("Duty Cycle")); }, {":PULS4:CMOD DCYC"}},
        {"burst", [](TMainForm& f) { f.ChBurstAdj[1]->setValue(250); }, {":PULS1:BCO 250"}},
        {"duty on", [](TMainForm& f) { f.ChDutyOnAdj[2]->setValue(12); }, {":PULS2:PCO 12"}},
        {"duty off", [](TMainForm& f) { f.ChDutyOffAdj[2]->setValue(13); }, {":PULS2:OCO 13"}},
        {"wait", [](TMainForm& f) { f.ChWaitCountAdj[4]->setValue(9); }, {":PULS4:WCO 9"}},
        {"polarity", [](TMainForm& f) { Choose(f.ChPolaritySel[1], QStringLiteral("Inverted")); }, {":PULS1:POL INV"}},
        {"gate", [](TMainForm& f) { Choose(f.ChGateModeSel[3], QStringLiteral("Out Inh")); }, {":PULS3:CGAT OUTP"}},
        {"gate pulse",
         [](TMainForm& f) { Choose(f.ChGateModeSel[3], QStringLiteral("Pulse Inh")); },
         {":PULS3:CGAT PULS"}},
        {"adjustable",
         [](TMainForm& f) { Choose(f.ChOutputModeSel[2], QStringLiteral("Adjustable")); },
         {":PULS2:OUTP:MOD ADJ"}},
        {"amplitude", [](TMainForm& f) { f.ChAmplitudeAdj[2]->setValue(7.5); }, {":PULS2:OUTP:AMPL 7.50"}},
        {"ttl",
         [](TMainForm& f) { Choose(f.ChOutputModeSel[2], QStringLiteral("TTL/CMOS")); },
         {":PULS2:OUTP:MOD TTL"}},
        {"sync", [](TMainForm& f) { Choose(f.ChSyncSourceSel[4], QStringLiteral("Ch C")); }, {":PULS4:SYNC CHC"}},
        {"sync T0", [](TMainForm& f) { Choose(f.ChSyncSourceSel[4], QStringLiteral("T0")); }, {":PULS4:SYNC T0"}},
        {"mux A and C",
         [](TMainForm& f) {
             // Checking entries sends nothing by itself; the emitted OnClick sends the mask, A as
             // bit 0 and C as bit 2, so 1 + 4 = 5.
             f.MuxSelect[1]->setChecked(0, true);
             f.MuxSelect[1]->setChecked(2, true);
             emit f.MuxSelect[1]->OnClick();
         },
         {":PULS1:MUX 5"}},
        {"mux unchanged click", [](TMainForm& f) { emit f.MuxSelect[1]->OnClick(); }, {":PULS1:MUX 5"}},
        {"mux all of four",
         [](TMainForm& f) {
             // All four entries checked give 1 + 2 + 4 + 8 = 15.
             for (int k = 0; k < 4; ++k)
                 f.MuxSelect[3]->setChecked(k, true);
             emit f.MuxSelect[3]->OnClick();
         },
         {":PULS3:MUX 15"}},
    };
    for (const ControlCase& c : cases) {
        SCOPED_TRACE(c.What);
        c.Act(Rig.Form);
        // The same form is driven throughout, and the trace names the failing case.
        EXPECT_EQ(Sent(int(c.Lines.size())), c.Lines);
    }
    // No case may raise a message.
    EXPECT_TRUE(Rig.Dialogs.Texts().isEmpty());
}

TEST_F(ChannelControls, OutputModeOpensAndClosesTheAmplitudeControls)
{
    // Adjustable enables the amplitude group and its spin edit and sets OutputMode to 1; TTL/CMOS
    // disables both again, and each choice sends its own line.
    Choose(Rig.Form.ChOutputModeSel[3], QStringLiteral("Adjustable"));
    EXPECT_TRUE(Rig.Form.ChAmplitudeAdjGrp[3]->isEnabled());
    EXPECT_TRUE(Rig.Form.ChAmplitudeAdj[3]->Enabled());
    EXPECT_EQ(Rig.Link().ChannelState[3].OutputMode, 1);
    Choose(Rig.Form.ChOutputModeSel[3], QStringLiteral("TTL/CMOS"));
    EXPECT_FALSE(Rig.Form.ChAmplitudeAdjGrp[3]->isEnabled());
    EXPECT_FALSE(Rig.Form.ChAmplitudeAdj[3]->Enabled());
    EXPECT_EQ(Sent(2), (QStringList{":PULS3:OUTP:MOD ADJ", ":PULS3:OUTP:MOD TTL"}));
}

TEST_F(ChannelControls, CountsRoundHalvesToEven)
{
    const QList<std::pair<double, QString>> cases = {
        {2.5, ":PULS1:WCO 2"}, {3.5, ":PULS1:WCO 4"}, {4.4, ":PULS1:WCO 4"}, {4.6, ":PULS1:WCO 5"}};
    for (const auto& [value, line] : cases) {
        SCOPED_TRACE(value);
        // One decimal lets the spin edit hold the fractional count; the sent count rounds half to
        // even: 2.5 gives 2, 3.5 gives 4, 4.4 gives 4, 4.6 gives 5.
        Rig.Form.ChWaitCountAdj[1]->setDecimals(1);
        Rig.Form.ChWaitCountAdj[1]->setValue(value);
        EXPECT_EQ(Sent(1), QStringList{line});
    }
}

// A delay off the 0.25 ns grid is never sent: the previous delay comes back
// into the control and is sent again.
TEST_F(ChannelControls, RefusedDelaySnapsBackAndIsSentAgain)
{
    // 1e-7 s is 400 steps of 0.25 ns and is accepted; 1.0001e-7 s is 400.04 steps, so both the
    // control and ChannelState return to 1e-7 and that value is sent once more.
    Rig.Form.ChDelayAdj[1]->setValue(1e-7);
    EXPECT_EQ(Sent(1), QStringList{":PULS1:DEL 0.00000010000"});
    Rig.Form.ChDelayAdj[1]->setValue(1.0001e-7);
    EXPECT_DOUBLE_EQ(Rig.Form.ChDelayAdj[1]->Value(), 1e-7);
    EXPECT_DOUBLE_EQ(Rig.Link().ChannelState[1].Delay, 1e-7);
    EXPECT_EQ(Sent(1), QStringList{":PULS1:DEL 0.00000010000"});

    // The width is refused and resent the same way: 3.0001e-6 returns to 3e-6.
    Rig.Form.ChWidthAdj[2]->setValue(3e-6);
    EXPECT_EQ(Sent(1), QStringList{":PULS2:WIDT 0.00000300000"});
    Rig.Form.ChWidthAdj[2]->setValue(3.0001e-6);
    EXPECT_DOUBLE_EQ(Rig.Form.ChWidthAdj[2]->Value(), 3e-6);
    EXPECT_EQ(Sent(1), QStringList{":PULS2:WIDT 0.00000300000"});
}

struct SyncCase {
    const char* What;
    QList<std::pair<int, const char*>> Before; // accepted choices made first: channel, entry
    int Channel;
    const char* Entry;
    QString Message; // empty: accepted
    // The line expected on the wire when the choice is accepted.
    QString Line;
};

TEST_F(ChannelControls, SyncSourceLoopsAreRefusedAndTheSelectionRestored)
{
    // Mutual makes 1 and 2 point at each other; circular makes 1 to B, 2 to C, 3 to A, a loop; in
    // the last case the chain 1 to B, 2 to C, 3 to T0 ends at T0 and is accepted.
    const QList<SyncCase> cases = {
        {"mutual", {{2, "Ch A"}}, 1, "Ch B", QStringLiteral("Error. You cannot sync two channels to each other."), {}},
        {"circular", {{3, "Ch A"}, {2, "Ch C"}}, 1, "Ch B", QStringLiteral("Error. Circular sync reference."), {}},
        {"chain to T0", {{3, "T0"}, {2, "Ch C"}}, 1, "Ch B", {}, QStringLiteral(":PULS1:SYNC CHB")},
    };
    for (const SyncCase& c : cases) {
        SCOPED_TRACE(c.What);
        // Start from every channel on T0.
        for (int n = 1; n <= 4; ++n)
            Choose(Rig.Form.ChSyncSourceSel[std::size_t(n)], QStringLiteral("T0"));
        // Each of the four choices sends its line even when the channel already was on T0.
        Sent(4);
        for (const auto& [channel, entry] : c.Before)
            Choose(Rig.Form.ChSyncSourceSel[std::size_t(channel)], QLatin1String(entry));
        // Every preparatory choice must be accepted and send exactly one line.
        EXPECT_EQ(Sent(int(c.Before.size())).size(), c.Before.size());

        QComboBox* list = Rig.Form.ChSyncSourceSel[std::size_t(c.Channel)];
        // The text, the cached source and the message count before the choice are what a refusal
        // must leave unchanged.
        const QString previous = list->currentText();
        const int previousSource = Rig.Link().ChannelState[std::size_t(c.Channel)].SyncSource;
        const qsizetype messages = Rig.Dialogs.Texts().size();
        Choose(list, QLatin1String(c.Entry));
        if (c.Message.isEmpty()) {
            EXPECT_EQ(Rig.Dialogs.Texts().size(), messages);
            EXPECT_EQ(Sent(1), QStringList{c.Line});
        } else {
            // The assertion keeps last() from being read when no message came.
            ASSERT_EQ(Rig.Dialogs.Texts().size(), messages + 1);
            EXPECT_EQ(Rig.Dialogs.Texts().last(), c.Message);
            EXPECT_EQ(list->currentText(), previous);
            EXPECT_EQ(Rig.Link().ChannelState[std::size_t(c.Channel)].SyncSource, previousSource);
            // A refused choice sends nothing.
            EXPECT_EQ(Sent(0), QStringList());
        }
    }
}

// Before the first reading the lists still hold every channel, the own one too.
TEST(ChannelControlsUnread, OwnChannelIsRefusedBeforeTheFirstReading)
{
    // No first reading here, so the sync list of channel 1 still offers Ch A, its own channel.
    WindowRig rig(QStringLiteral("M424"));
    ASSERT_TRUE(rig.Start());
    rig.Mark();
    QComboBox* list = rig.Form.ChSyncSourceSel[1];
    const QString previous = list->currentText();
    Choose(list, QStringLiteral("Ch A"));
    EXPECT_EQ(rig.Dialogs.Texts(), QStringList{QStringLiteral("Error. Channel cannot sync to itself.")});
    EXPECT_EQ(list->currentText(), previous);
    // The refusal sends nothing to the generator.
    EXPECT_EQ(rig.Send(), QStringList());
}

} // namespace
