#pragma once

#include <QList>
#include <QString>

#include <optional>

// A window operation a handler asks for after its line, named as in TMainForm.
enum class FollowUp {
    SystemModesEnable,
    ChModesEnable, // for the handler's channel
    TriggerModesEnable,
    GateModesEnable,
    GateTrigStateM400,
    UpdateM430OutputClock,
};

// What one operator change leads to. The window applies it in this order:
// AmplitudeEnabled, then ErrorMessage (modal) and SelectSyncSource, then
// queues Line, writes SetBackTo, and runs Then in order.
struct HandlerResult {
    QString Line;                         // the one line to queue; empty: nothing is queued
    std::optional<double> SetBackTo;      // refused value: write this back into the spin edit
    std::optional<bool> AmplitudeEnabled; // output mode: the amplitude group and spin edit, before queueing
    QString ErrorMessage;                 // refused sync source: the text of the OK box
    std::optional<int> SelectSyncSource;  // after the box: select this source again, raising no event
    QList<FollowUp> Then;

    bool Queues() const { return !Line.isEmpty(); }
};
