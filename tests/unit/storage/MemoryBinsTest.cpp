// The memory-bin menu calls against the simulator: what its bins hold
// afterwards, and that a save is dropped while a reading runs.

#include "storage/MemoryBins.h"
#include "StorageRig.h"

#include <gtest/gtest.h>

TEST(MemoryBins, ASavedBinComesBackAndDefaultZeroRestoresTheDefaults)
{
    StorageRig rig;
    // The pump runs queued work against the simulator through the rig's parts, so each queueing
    // call needs a ProcessTasks before its effect is checked.
    TaskPump pump(rig.Flags, rig.Port, rig.Comm, rig.Log, rig.Host);
    const QMap<QString, QString> defaults = rig.Sim.Settings();
    rig.Comm.SendCommand(":PULS1:DEL 0.0000125");
    rig.Comm.SendCommand(":PULS0:PER 0.002");
    const QMap<QString, QString> saved = rig.Sim.Settings();
    // The two direct commands must have changed the simulator, or the restores below would prove
    // nothing.
    ASSERT_NE(saved, defaults);

    EXPECT_TRUE(MemoryBins::SaveToBin(pump, 4));
    pump.ProcessTasks();
    rig.Comm.SendCommand(":PULS1:DEL 0.00002");
    ASSERT_NE(rig.Sim.Settings(), saved);

    MemoryBins::RestoreFromBin(pump, 4);
    pump.ProcessTasks();
    EXPECT_EQ(rig.Sim.Settings(), saved);
    MemoryBins::RestoreFromBin(pump, MemoryBins::kDefaultBin);
    pump.ProcessTasks();
    EXPECT_EQ(rig.Sim.Settings(), defaults);

    // mid(2) skips the two setup commands sent directly; restoring the default bin sends "*RCL 0".
    EXPECT_EQ(rig.Sim.Received().mid(2), QStringList({"*SAV 4", ":PULS1:DEL 0.00002", "*RCL 4", "*RCL 0"}));
    EXPECT_EQ(rig.Host.Calls.count(QStringLiteral("Initialize")), 2);
}

TEST(MemoryBins, RefreshOnlyReadsAndASaveDuringAReadingIsDropped)
{
    StorageRig rig;
    TaskPump pump(rig.Flags, rig.Port, rig.Comm, rig.Log, rig.Host);
    // The reading queues nothing: the "*SAV 12" chosen meanwhile goes nowhere.
    rig.Host.OnInitialize = [&]() {
        rig.Flags.CommandsDisabled = true;
        EXPECT_FALSE(MemoryBins::SaveToBin(pump, 12));
        rig.Flags.CommandsDisabled = false;
    };
    MemoryBins::Refresh(pump);
    pump.ProcessTasks();
    pump.ProcessTasks();
    // Refresh sends no command; it only stops the status timer, initializes and restarts the
    // timer.
    EXPECT_TRUE(rig.Sim.Received().isEmpty());
    EXPECT_EQ(rig.Host.Calls, QStringList({"StopStatusTimer", "Initialize", "StartStatusTimer"}));
    EXPECT_EQ(MemoryBins::SaveLine(12), QStringLiteral("*SAV 12"));
}
