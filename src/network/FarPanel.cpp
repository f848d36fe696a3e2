#include "network/FarPanel.h"

#include "link/Communication.h"
#include "link/TLKComPort.h"
#include "network/CommandListener.h"

namespace {

// These two are added to the listener's waits in ResponseTimeMs: 3000 ms for the exchange itself
// and 2000 ms of room.
constexpr int kExchangeMs = 3000;
constexpr int kRoomMs = 2000;
// A panel answers &STATUS? itself, without the generator.
constexpr int kProbeMs = 1000;
constexpr QLatin1String kChangesLead("&CHANGES");

} // namespace

namespace FarPanel {

int ResponseTimeMs()
{
    const ListenOptions defaults;
    // This is built from a default-constructed ListenOptions, so changing those defaults changes
    // this wait too; the result is the two default waits plus 5000 ms.
    return defaults.BusyWaitMs + defaults.WaitMs + kExchangeMs + kRoomMs;
}

bool Probe(const QString& device, TLKComPort& port, Communication& comm)
{
    if (!device.startsWith(QLatin1String("tcp://"), Qt::CaseInsensitive) || !port.Opened())
        return false;
    const QByteArray end = port.EndOfResponse();
    const quint32 wait = port.ResponseTime();
    const bool events = port.AllowEvents();
    const bool errors = port.ShowErrors();
    // The port's settings were saved just above and are switched here for the probe: LF ends a
    // panel's reply, the wait is short, and events and error display are off, so a refusing
    // generator shows nothing.
    port.SetEndOfResponse(QByteArrayLiteral("\n"));
    port.SetResponseTime(kProbeMs);
    port.SetAllowEvents(false);
    port.SetShowErrors(false);
    const QString reply = comm.QueryValue(QByteArrayLiteral("&STATUS"));
    // A panel is known by an answered reply that starts "&STATUS " with a blank; an error reply or
    // no reply gives false.
    const bool panel = comm.LastReply() == ReplyStatus::Answered && reply.startsWith(QLatin1String("&STATUS "));
    // The settings are restored in the reverse order of setting, whatever the answer was.
    port.SetAllowEvents(events);
    port.SetShowErrors(errors);
    port.SetResponseTime(wait);
    port.SetEndOfResponse(end);
    return panel;
}

void UseFarPanel(TLKComPort& port, Communication& comm)
{
    port.SetEndOfResponse(QByteArrayLiteral("\n"));
    port.SetResponseTime(quint32(ResponseTimeMs()));
    comm.SetPauseMs(0);
}

std::optional<FollowUp> ChangesFollowUp(const QString& reply, ModelFamily family, int channelCount, quint64* number)
{
    if (!reply.startsWith(kChangesLead + QLatin1Char(' ')))
        return std::nullopt;
    // For example, "&CHANGES 43 :PULS2:DEL 1E-6" gives rest "43 :PULS2:DEL 1E-6" and blank at 2,
    // so the number is 43 and the lines are ":PULS2:DEL 1E-6"; "&CHANGES 43" gives no lines.
    const QByteArray rest = reply.mid(kChangesLead.size() + 1).toLatin1();
    const qsizetype blank = rest.indexOf(' ');
    bool ok = false;
    const quint64 now = rest.left(blank < 0 ? rest.size() : blank).toULongLong(&ok);
    // A number that does not parse rejects the whole reply and leaves `number` untouched.
    if (!ok)
        return std::nullopt;
    // The number is stored before the lines are judged, so it carries over even when there is
    // nothing to read.
    if (number != nullptr)
        *number = now;
    const QByteArray lines = blank < 0 ? QByteArray() : rest.mid(blank + 1).trimmed();
    // "ALL" means more changes came than the far panel keeps; a full reading is asked only once a
    // family is known, otherwise the FollowUp stays empty.
    if (lines == "ALL") {
        FollowUp all;
        all.FullReading = family != ModelFamily::None;
        return all;
    }
    return FollowUpFor(lines, family, channelCount);
}

} // namespace FarPanel
