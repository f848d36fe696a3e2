// `pulsectl read` of an eight-channel unit as a script sees it (process start
// to end), on the simulator's pseudo-terminal, through ser2net bridging that
// pseudo-terminal to a loopback port, and through a panel that holds it and
// listens. Neither way in may cost more than 3 % over the direct reading: the
// bridge adds a loopback hop per exchange, the panel its turn in its queue,
// and neither a second 30 ms pause. Each figure ends in its verdict; the exit
// code is 0 only when all pass.

#include "BenchVerdicts.h"
#include "PanelProcess.h"
#include "RemoteRig.h"
#include "SimPeer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr double kLimit = 1.03;

struct Reading {
    double Ms = 0;
    int Queries = 0;
    int Polls = 0;       // the status queries among them
    QByteArray Settings; // the lines after read's date line
    bool Ok = false;
};

Reading ReadOnce(SimPeer& sim, const QStringList& where)
{
    Reading reading;
    const qsizetype mark = sim.TranscriptTexts().size();
    QProcess ctl;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("PULSEPANEL_PORTS"));
    ctl.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    ctl.start(QStringLiteral(PULSECTL_PATH), where + QStringList{QStringLiteral("read")});
    if (!ctl.waitForStarted(10000) || !ctl.waitForFinished(120000))
        return reading;
    reading.Ms = double(clock.nsecsElapsed()) / 1e6;
    reading.Ok = ctl.exitStatus() == QProcess::NormalExit && ctl.exitCode() == 0;
    const QByteArray out = ctl.readAllStandardOutput();
    reading.Settings = out.mid(out.indexOf('\n') + 1);
    for (const QString& line : sim.TranscriptTexts().mid(mark)) {
        reading.Queries += line.endsWith(QLatin1Char('?')) ? 1 : 0;
        reading.Polls += line == QLatin1String(":PULS0:STAT?") ? 1 : 0;
    }
    return reading;
}

double Median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0.0 : values.at(values.size() / 2);
}

// The runs' median time, or 0 when a run failed or read something else;
// `polls`: the median count of status queries the generator got meanwhile.
double MedianOf(SimPeer& sim, const QStringList& where, int runs, const QByteArray& expected, const char* name,
                double* polls = nullptr)
{
    QList<double> times;
    QList<double> pollCounts;
    for (int i = 0; i < runs; ++i) {
        const Reading reading = ReadOnce(sim, where);
        if (!reading.Ok || (!expected.isEmpty() && reading.Settings != expected)) {
            std::printf("  %s: run %d failed or read other settings\n", name, i + 1);
            return 0;
        }
        std::printf("  %s: run %d: %.1f ms, %d queries (%d of them status queries)\n", name, i + 1, reading.Ms,
                    reading.Queries, reading.Polls);
        times.append(reading.Ms);
        pollCounts.append(reading.Polls);
    }
    if (polls != nullptr)
        *polls = Median(pollCounts);
    return Median(times);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    Verdicts verdicts;

    SimPeer sim({QStringLiteral("--model"), QStringLiteral("M428")});
    const Reading first = ReadOnce(sim, {QStringLiteral("--device"), sim.Device()});
    if (!first.Ok) {
        std::printf("pulsectl read on the pseudo-terminal failed\n");
        return 1;
    }
    double directPolls = 0;
    const double direct =
        MedianOf(sim, {QStringLiteral("--device"), sim.Device()}, runs, first.Settings, "direct", &directPolls);

    double bridged = 0;
    if (Ser2net::Program().isEmpty()) {
        std::printf("  ser2net is not installed (scripts/setup installs it)\n");
    } else {
        Ser2net server(sim.Device());
        if (server.Start())
            bridged = MedianOf(sim, {QStringLiteral("--device"), server.Endpoint()}, runs, first.Settings, "ser2net");
        else
            std::printf("  ser2net did not start: %s\n", qPrintable(server.Output()));
    }

    double paneled = 0;
    double panelPolls = 0;
    {
        QTemporaryDir runtime;
        PanelProcess panel(sim, runtime.path());
        if (panel.WaitReady())
            paneled = MedianOf(sim, {QStringLiteral("--panel"), QString::number(panel.Port)}, runs, first.Settings,
                               "panel", &panelPolls);
        else
            std::printf("  the panel did not start listening\n");
    }

    std::printf("pulsectl read of M428 (8 channels, %d queries), median of %d runs: direct %.1f ms\n", first.Queries,
                runs, direct);
    const auto figure = [&](const char* name, double ms) {
        const double ratio = direct > 0 && ms > 0 ? ms / direct : 0;
        std::printf("  through %s: %.1f ms, ratio %.4f (limit <= %.2f) %s\n", name, ms, ratio, kLimit,
                    verdicts.Check(ratio > 0 && ratio <= kLimit));
    };
    figure("ser2net", bridged);
    figure("a panel", paneled);
    // Context: the panel's window polls the generator once a second while a
    // client reads, as it does for the operator; each poll is one exchange
    // with its pause on the line the reading shares.
    const double perExchange = direct / std::max(1, first.Queries);
    const double pollMs = std::max(0.0, panelPolls - directPolls) * perExchange;
    std::printf("  (context) the panel's own status polls during its reading: %.0f, about %.1f ms; without them "
                "the ratio would be %.4f\n",
                std::max(0.0, panelPolls - directPolls), pollMs, direct > 0 ? (paneled - pollMs) / direct : 0.0);
    std::printf("\n%d of %d figures pass\n", verdicts.Passed(), verdicts.Passed() + verdicts.Failed());
    return verdicts.Failed() == 0 ? 0 : 1;
}
