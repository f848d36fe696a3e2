#pragma once

#include "model/UnitInfo.h"
#include "network/FollowPlan.h"

#include <QByteArray>
#include <QString>

#include <optional>

class Communication;
class TLKComPort;

// A port that leads to another panel's socket (`pulsepanel --listen`) rather
// than to the generator's line: the window there paces the generator, so the
// link here adds no pause; its replies end with LF; a line may wait there
// behind that panel's reading or another client's lock before it is
// answered, so the wait for a reply is as long as that panel promises; and
// what others change there is asked for after every status poll.
namespace FarPanel {

// The longest a panel makes a client's line wait before it answers it: a
// reading or replay there (30 s), another client's lock (this client's wait,
// 5 s by default), then the exchange itself (3 s), and some room.
int ResponseTimeMs();

// Whether the open port leads to a panel. Only a network endpoint can; it is
// asked "&STATUS?" once, which a panel answers itself and a generator behind
// a terminal server refuses with an error reply. Nothing is shown and the
// port's line end, wait and errors are as before when the answer is no.
bool Probe(const QString& device, TLKComPort& port, Communication& comm);

// The link's settings for a panel's socket.
void UseFarPanel(TLKComPort& port, Communication& comm);

// What "&CHANGES 43 ..." asks the window to read again: the lines as a
// client's accepted lines are followed, or a full reading for "ALL"; and in
// `number` the number to ask with next time. Nothing for a reply that is no
// such line.
std::optional<FollowUp> ChangesFollowUp(const QString& reply, ModelFamily family, int channelCount,
                                        quint64* number = nullptr);

} // namespace FarPanel
