#pragma once

#include "QtPrinters.h"
#include "SimPeer.h"

#include "link/CommLog.h"
#include "link/Communication.h"
#include "link/TLKComPort.h"
#include "model/UnitInfo.h"
#include "operation/PanelFlags.h"
#include "operation/TaskPump.h"
#include "platform/PortDirectory.h"
#include "platform/ScriptedDialogs.h"
#include "storage/SettingsFileCommands.h"

#include <QMap>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <ostream>

// A pulsegen-sim whose whole state can be read through its "dump" control
// command, so a test compares what the generator holds, not only the wire.
class StateSim : public SimPeer {
public:
    using SimPeer::SimPeer;

    // The settings part of the state: "PULS1:DEL" → "0.0000125" …
    QMap<QString, QString> Settings();
    // Lines the simulator received, in order, without their line ends.
    QStringList Received() const { return TranscriptTexts(); }
};

// The window's side of the settings-file commands and of the task pump, recorded.
class RecordingFileHost : public SettingsFileHost, public TaskPumpHost {
public:
    void Initialize() override;
    void StopStatusTimer() override { Calls.append(QStringLiteral("StopStatusTimer")); }
    void StartStatusTimer() override { Calls.append(QStringLiteral("StartStatusTimer")); }
    QStringList& Snapshot() override { return SnapshotLines; }
    const ReadingOutcome& LastReadingOutcome() const override { return Outcome; }
    void ShowMessageWindow() override { Calls.append(QStringLiteral("ShowMessageWindow")); }
    void CloseMessageWindow() override { Calls.append(QStringLiteral("CloseMessageWindow")); }
    bool ReplayCancelled() override { return Cancel && Cancel(); }
    bool ReadingCancelled() override { return CancelReading; }
    // A save's reading is given up by the operator.
    bool CancelReading = false;
    // When set, asked after every line of a replay.
    std::function<bool()> Cancel;

    QStringList Calls;
    QStringList SnapshotLines;
    // What the last reading is said to have brought.
    ReadingOutcome Outcome;
    // What the reading puts into the snapshot.
    QStringList ReadSnapshot;
    // When set, the reading builds the snapshot instead (PlanReading).
    std::function<QStringList()> Reading;
    std::function<void()> OnInitialize;
};

// The simulator, the port open on it as start-up leaves it, the exchange and
// the settings-file commands wired to a recording window.
struct StorageRig {
    explicit StorageRig(const QStringList& simOptions = {QStringLiteral("--model"), QStringLiteral("M422")});

    StateSim Sim;
    platform::PortDirectory Ports;
    platform::ScriptedDialogs Dialogs;
    TLKComPort Port;
    PanelFlags Flags;
    CommLog Log;
    Communication Comm;
    RecordingFileHost Host;
    SettingsFileCommands Commands;
};

// The snapshot a reading of a generator of `family` with `channels` channels
// builds: the five comment lines, then the queries of the reading plan with
// their snapshot lines. The controls of the window are not involved.
QStringList PlanReading(Communication& comm, ModelFamily family, int channels);

// Two values are the same setting value: equal texts, or equal numbers
// written differently ("2E-3" and "0.002").
bool SameValue(const QString& a, const QString& b);
// Writes bytes to a file; false when that fails.
bool WriteBytes(const QString& path, const QByteArray& bytes);
QByteArray ReadBytes(const QString& path);
