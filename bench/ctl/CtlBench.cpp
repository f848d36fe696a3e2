// `pulsectl save` of an eight-channel unit, timed as a script sees it (from
// starting the process to its end), against the time its exchanges cannot go
// below; and how long the process takes to put its first byte on the wire.

#include "SimPeer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kBaud = 115200;
constexpr int kPauseMs = 30;

// One start bit, eight data bits and one stop bit per byte.
double WireMs(qsizetype bytes)
{
    return double(bytes) * 10.0 * 1000.0 / kBaud;
}

QProcessEnvironment Environment(const SimPeer& sim)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.insert(QStringLiteral("PULSEPANEL_PORTS"), QStringLiteral("COM1=") + sim.Device());
    return env;
}

struct Run {
    double TotalMs = 0;
    double FirstByteMs = 0;
    QStringList Lines;
    bool Ok = false;
};

Run SaveOnce(SimPeer& sim, const QString& file)
{
    Run run;
    const qsizetype mark = sim.Transcript().size();
    QProcess ctl;
    ctl.setProcessEnvironment(Environment(sim));
    // The simulator stamps its transcript with the same steady clock.
    const double startMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
    QElapsedTimer clock;
    clock.start();
    ctl.start(QStringLiteral(PULSECTL_PATH), {QStringLiteral("save"), file});
    if (!ctl.waitForStarted(10000) || !ctl.waitForFinished(120000))
        return run;
    run.TotalMs = double(clock.nsecsElapsed()) / 1e6;
    const QList<TranscriptLine> lines = sim.Transcript().mid(mark);
    if (lines.isEmpty())
        return run;
    // The transcript stamps a line when its line end arrived; its first byte
    // left the line's wire time earlier.
    const TranscriptLine& first = lines.first();
    run.FirstByteMs = first.Ms - startMs - WireMs(first.Line.size() + 2);
    for (const TranscriptLine& line : lines)
        run.Lines.append(line.Line);
    run.Ok = ctl.exitStatus() == QProcess::NormalExit && ctl.exitCode() == 0;
    return run;
}

// The replies to the same lines, for their length on the wire.
QStringList Replies(SimPeer& sim, const QStringList& lines)
{
    QStringList headers;
    for (const QString& line : lines)
        headers.append(line.endsWith(QLatin1Char('?')) ? line.chopped(1) : line);
    QProcess ctl;
    ctl.setProcessEnvironment(Environment(sim));
    ctl.start(QStringLiteral(PULSECTL_PATH), QStringList{QStringLiteral("query")} + headers);
    if (!ctl.waitForFinished(120000))
        return {};
    return QString::fromLatin1(ctl.readAllStandardOutput()).split(QLatin1Char('\n')).mid(0, lines.size());
}

double Median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0.0 : values.at(values.size() / 2);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int replyDelay = argc > 1 ? std::atoi(argv[1]) : 0;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    SimPeer sim({QStringLiteral("--model"), QStringLiteral("M428"), QStringLiteral("--reply-delay"),
                 QString::number(replyDelay)});
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("setup.txt"));

    QList<double> ratios;
    QList<double> firstBytes;
    QStringList lines;
    double limitMs = 0;
    double queryLimitMs = 0;
    int queries = 0;
    for (int i = 0; i < runs; ++i) {
        const Run run = SaveOnce(sim, file);
        if (!run.Ok) {
            std::printf("pulsectl save failed\n");
            return 1;
        }
        if (lines.isEmpty()) {
            lines = run.Lines;
            const QStringList replies = Replies(sim, lines);
            for (qsizetype k = 0; k < lines.size(); ++k) {
                // line + CR LF out, reply + CR back
                const qsizetype bytes = lines.at(k).size() + 2 + replies.value(k).size() + 1;
                const double exchangeMs = kPauseMs + WireMs(bytes) + replyDelay;
                limitMs += exchangeMs;
                if (lines.at(k) != QLatin1String("*IDN?")) {
                    ++queries;
                    queryLimitMs += exchangeMs;
                }
            }
        } else if (run.Lines != lines) {
            std::printf("pulsectl save sent other lines the second time\n");
            return 1;
        }
        ratios.append(run.TotalMs / limitMs);
        firstBytes.append(run.FirstByteMs);
        std::printf("  run %d: %.1f ms, ratio %.4f, first byte on the wire %.1f ms after the start\n", i + 1,
                    run.TotalMs, run.TotalMs / limitMs, run.FirstByteMs);
    }
    std::printf("pulsectl save of M428 (8 channels) at %d baud, reply delay %d ms: %lld exchanges (2 identity, "
                "%d reading queries); limit %.1f ms: median ratio %.4f (target <= 1.02)\n",
                kBaud, replyDelay, static_cast<long long>(lines.size()), queries, limitMs, Median(ratios));
    // The same runs against the reading's queries alone, as if discovery and
    // the process were free.
    std::printf("  against the %d reading queries alone (limit %.1f ms): median ratio %.4f\n", queries, queryLimitMs,
                Median(ratios) * limitMs / queryLimitMs);
    std::printf("process start to first byte on the wire: median %.1f ms (target < 100 ms; %d ms of it is the "
                "pause before every exchange)\n",
                Median(firstBytes), kPauseMs);
    return 0;
}
