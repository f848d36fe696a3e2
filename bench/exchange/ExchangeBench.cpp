/*
 * Times query-and-reply exchanges over the serial link to a simulated generator, then unit
 * discovery on a port whose simulator runs at 1200 baud. A Rig wires a port directory, scripted
 * dialogs, the port and the Communication object together. RunExchanges runs once with AllowEvents
 * on and once with it off, and compares wall time per exchange with the pause plus wire time plus
 * reply delay, and processor time with 1 ms. The exit code is 0 only when every reply matched the
 * warm-up reply and discovery found no unit.
 */
#include "SimPeer.h"

#include "link/CommLog.h"
#include "link/Communication.h"
#include "link/LinkFlags.h"
#include "link/TLKComPort.h"
#include "model/UnitInfo.h"
#include "operation/UnitDiscovery.h"
#include "platform/PortDirectory.h"
#include "platform/ScriptedDialogs.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <ctime>

namespace {

constexpr int kExchanges = 200;
constexpr qint32 kBaud = 115200;

// Processor time of the whole process in milliseconds; the difference taken around a loop is the
// processor time that loop cost.
double CpuMs()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Rig {
    // Port and Comm take references to members declared above them, so this declaration order must
    // stay as it is.
    explicit Rig(const QString& ports) : Ports(ports), Port(Ports, Dialogs), Comm(Port, Flags, Log, Dialogs) {}
    platform::PortDirectory Ports;
    platform::ScriptedDialogs Dialogs;
    TLKComPort Port;
    LinkFlags Flags;
    CommLog Log;
    Communication Comm;
};

// Returns false when an exchange went wrong.
bool RunExchanges(int replyDelayMs, bool allowEvents)
{
    SimPeer sim({QStringLiteral("--reply-delay"), QString::number(replyDelayMs)});
    // The port directory maps COM1 to the simulator's device, which SetPort(1) below selects.
    Rig rig(QStringLiteral("COM1=") + sim.Device());
    rig.Port.SetEndOfResponse(QByteArrayLiteral("\r"));
    rig.Port.SetShowErrors(false);
    rig.Port.SetResponseTime(3000);
    rig.Port.SetPort(1);
    rig.Port.SetBaud(kBaud);
    rig.Port.SetAllowEvents(allowEvents);
    if (!rig.Port.Open()) {
        std::printf("cannot open %s\n", qPrintable(sim.Device()));
        return false;
    }
    const QByteArray query = ":PULS0:STAT";
    // The first reply is taken as correct: any later reply that differs from it counts as wrong.
    const QString expected = rig.Comm.QueryValue(query); // warm-up, also the reply's size
    if (expected.isEmpty()) {
        std::printf("no reply from the simulator\n");
        return false;
    }

    QElapsedTimer clock;
    const double cpuBefore = CpuMs();
    clock.start();
    int wrong = 0;
    for (int i = 0; i < kExchanges; ++i) {
        if (rig.Comm.QueryValue(query) != expected)
            ++wrong;
    }
    const double wallMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    const double cpuMs = CpuMs() - cpuBefore;

    // One start bit, eight data bits and one stop bit per byte, both ways.
    const double wireBytes = static_cast<double>(query.size() + 3 + expected.size() + 1);
    // For example, the 11-byte query and a 1-byte reply give 16 bytes, so 16 × 10 × 1000 / 115200
    // ≈ 1.39 ms.
    const double wireMs = wireBytes * 10.0 * 1000.0 / kBaud;
    const double limitMs = Communication::kDefaultPauseMs + wireMs + replyDelayMs;
    const double perExchange = wallMs / kExchanges;
    std::printf("exchange (AllowEvents %s, reply delay %d ms): %.3f ms per exchange, limit %.3f ms "
                "(pause 30 + wire %.3f + delay %d): ratio %.4f (target <= 1.03)\n",
                allowEvents ? "on" : "off", replyDelayMs, perExchange, limitMs, wireMs, replyDelayMs,
                perExchange / limitMs);
    std::printf("exchange (AllowEvents %s): processor time %.4f ms per exchange: ratio %.4f to 1 ms (target < 1)\n",
                allowEvents ? "on" : "off", cpuMs / kExchanges, cpuMs / kExchanges / 1.0);
    if (wrong != 0)
        std::printf("  %d replies were wrong\n", wrong);
    return wrong == 0;
}

bool RunSilentDiscovery()
{
    SimPeer silent({QStringLiteral("--baud"), QStringLiteral("1200")});
    Rig rig(QStringLiteral("COM1=") + silent.Device());
    UnitInfo info;
    QElapsedTimer clock;
    const double cpuBefore = CpuMs();
    clock.start();
    const bool found = FindUnit(rig.Port, rig.Comm, info, rig.Dialogs, nullptr);
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    const double cpuMs = CpuMs() - cpuBefore;
    std::printf("discovery of one silent port: %.1f ms, limit 1650 ms: ratio %.4f (target <= 1); "
                "processor time %.1f ms; %d identity queries seen\n",
                ms, ms / 1650.0, cpuMs, static_cast<int>(silent.Transcript().size()));
    // Success here means discovery found no unit on the silent port.
    return !found;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int replyDelay = argc > 1 ? std::atoi(argv[1]) : 0;
    bool ok = RunExchanges(replyDelay, true);
    // The call comes before `&& ok`, so the second run happens even when the first one failed.
    ok = RunExchanges(replyDelay, false) && ok;
    ok = RunSilentDiscovery() && ok;
    return ok ? 0 : 1;
}
