// The launch reading of an eight-channel unit in the shown window, timed on
// the wire as the operator waits for it, against the time its exchanges
// cannot go below, and the same reading by the widget-free reader alone, as
// pulsectl makes it. Each round is a fresh window on a fresh generator whose
// settings are away from the power-on ones, so the reading changes controls
// and the window repaints as it does for an operator. The window's ratio is
// the verdict; the reader's, and the difference between the two per reply
// (the window's own work), are the context that says where the time went.

#include "BenchVerdicts.h"
#include "WindowRig.h"

#include "settings/TStateReader.h"
#include "ui/TPlusSpinEdit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

constexpr qint32 kBaud = 115200;
constexpr double kWindowLimit = 0.99;
constexpr int kDefaultRounds = 5;

// One start bit, eight data bits and one stop bit per byte.
double WireMs(qsizetype bytes)
{
    return double(bytes) * 10.0 * 1000.0 / kBaud;
}

// The panel's processor time (the simulator runs in its own process).
double CpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The machine's load over the last minute, where the system tells it: the
// ratios are wall times, and other programs on a shared machine lengthen them.
QString LoadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    return QString::fromLatin1(file.readLine()).section(QLatin1Char(' '), 0, 0);
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0.0 : (n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0);
}

// Channel `ch`'s wait and burst counts in a round.
int WaitCount(int round, int ch)
{
    return ch + 10 * round;
}

// Settings of every channel away from the power-on ones, different in every
// round, so that each reading has values to show.
QList<QByteArray> AwayFromDefaults(int round)
{
    QList<QByteArray> lines{":PULS0:PER 0.00" + QByteArray::number(2 + round)};
    for (int ch = 1; ch <= 8; ++ch) {
        const QByteArray p = ":PULS" + QByteArray::number(ch);
        const QByteArray n = QByteArray::number(WaitCount(round, ch));
        lines << p + ":DEL 0.0000" + QByteArray::number(11 + ch + round) << p + ":WIDT 0.00000" + QByteArray::number(ch)
              << p + ":POL " + (round % 2 == 0 ? "INV" : "NORM") << p + ":WCO " + n << p + ":CMOD BURS"
              << p + ":BCO " + n << p + ":OUTP:MOD ADJ" << p + ":OUTP:AMPL " + QByteArray::number(3 + (ch + round) % 4)
              << p + ":MUX " + QByteArray::number((ch + round) % 255 + 1);
    }
    return lines;
}

struct Round {
    bool Found = false;
    bool Complete = false;    // every away-from-default line taken, both readings complete, the window showing them
    bool SameQueries = false; // the reader asked what the window asked
    qsizetype Queries = 0;
    int Unanswered = 0; // queries without a reply when asked again
    double WindowMs = 0;
    double ReaderMs = 0;
    double WindowCpuMs = 0;
    double ReaderCpuMs = 0;
    double LimitMs = 0;
};

Round RunRound(int round, int replyDelay, bool shown)
{
    Round r;
    WindowRig rig(QStringLiteral("M428"), {QStringLiteral("--reply-delay"), QString::number(replyDelay)});
    if (!rig.Start())
        return r;
    r.Found = true;
    Communication& comm = rig.Link().Comm;

    comm.SetPauseMs(0);
    bool accepted = true;
    for (const QByteArray& line : AwayFromDefaults(round))
        accepted = comm.SendCommand(line) == QLatin1String("ok") && accepted;
    comm.SetPauseMs(Communication::kDefaultPauseMs);

    // As the program does: the window is on the screen when the launch timer reads.
    if (shown) {
        rig.Form.show();
        WindowRig::WaitFor(
            [&rig] { return rig.Form.windowHandle() != nullptr && rig.Form.windowHandle()->isExposed(); });
    }
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);

    // The window's reading and the reader's take turns at going first, so
    // that a machine growing busier or quieter does not favour either.
    QStringList queries;
    bool windowComplete = false;
    const auto windowReading = [&] {
        rig.Mark();
        const double cpu = CpuMs();
        QElapsedTimer clock;
        clock.start();
        rig.RunLaunchReading();
        // The reading is over for the operator when the window shows it: a
        // paint held back to the end is part of it.
        QCoreApplication::processEvents();
        r.WindowMs = double(clock.nsecsElapsed()) / 1e6;
        r.WindowCpuMs = CpuMs() - cpu;
        rig.Link().Poll.Stop();
        queries = rig.SinceMark();
        windowComplete = rig.Link().LastReading.Complete();
        // The reading brought the generator's values into the controls.
        for (int ch = 1; ch <= 8; ++ch)
            windowComplete = windowComplete && rig.Form.ChWaitCountAdj[std::size_t(ch)] != nullptr &&
                             rig.Form.ChWaitCountAdj[std::size_t(ch)]->Value() == WaitCount(round, ch);
    };
    // The same reading without the window, into records of its own.
    QStringList readerQueries;
    bool readerComplete = false;
    const auto readerReading = [&] {
        UnitInfo info = rig.Link().Info;
        SystemSettings settings;
        TChannelStateArray channels{};
        ModelRanges ranges;
        TStateReader reader(comm, rig.Link().ComPort, info, settings, channels, ranges);
        rig.Mark();
        const double cpu = CpuMs();
        QElapsedTimer clock;
        clock.start();
        readerComplete = reader.Read();
        r.ReaderMs = double(clock.nsecsElapsed()) / 1e6;
        r.ReaderCpuMs = CpuMs() - cpu;
        readerQueries = rig.SinceMark();
    };
    if (round % 2 == 0) {
        windowReading();
        readerReading();
    } else {
        readerReading();
        windowReading();
    }
    r.Queries = queries.size();
    r.SameQueries = readerQueries == queries;
    r.Complete = accepted && windowComplete && readerComplete;

    // The replies' sizes: each query asked once more, untimed and without the pause.
    comm.SetPauseMs(0);
    for (const QString& query : queries) {
        QByteArray header = query.toLatin1();
        if (header.endsWith('?'))
            header.chop(1);
        const QString reply = comm.QueryValue(header);
        if (reply.isEmpty())
            ++r.Unanswered;
        const qsizetype bytes = query.size() + 2 + reply.size() + 1; // line + CR LF out, reply + CR back
        r.LimitMs += Communication::kDefaultPauseMs + WireMs(bytes) + replyDelay;
    }
    return r;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int replyDelay = 0;
    int rounds = kDefaultRounds;
    bool shown = true;
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--hidden") == 0)
            shown = false;
        else if (positional++ == 0)
            replyDelay = std::atoi(argv[i]);
        else
            rounds = std::max(1, std::atoi(argv[i]));
    }

    const QString loadAtStart = LoadAverage();
    Verdicts verdicts;
    std::vector<double> windowRatios;
    std::vector<double> readerRatios;
    std::vector<double> ownMsPerReply;
    std::vector<double> windowCpuPerReply;
    std::vector<double> readerCpuPerReply;
    bool allMeasured = true;
    qsizetype queries = -1;
    std::printf("full reading of M428 (8 channels) at %d baud, reply delay %d ms, real 30 ms pause, window %s, "
                "%d rounds\n",
                kBaud, replyDelay, shown ? "shown" : "HIDDEN (a comparison, not the operator's case)", rounds);
    for (int i = 0; i < rounds; ++i) {
        const Round r = RunRound(i, replyDelay, shown);
        if (!r.Found) {
            std::printf("  round %d: the window found no generator\n", i + 1);
            allMeasured = false;
            continue;
        }
        const bool measured = r.Complete && r.SameQueries && r.Unanswered == 0 && r.Queries > 0 && r.LimitMs > 0 &&
                              (queries < 0 || queries == r.Queries);
        allMeasured = allMeasured && measured;
        queries = r.Queries;
        const double n = double(std::max<qsizetype>(1, r.Queries));
        std::printf("  round %d: %lld queries, limit %.1f ms; window %.1f ms (ratio %.4f, processor %.3f ms per "
                    "reply), reader alone %.1f ms (ratio %.4f, processor %.3f ms per reply)%s%s%s\n",
                    i + 1, static_cast<long long>(r.Queries), r.LimitMs, r.WindowMs, r.WindowMs / r.LimitMs,
                    r.WindowCpuMs / n, r.ReaderMs, r.ReaderMs / r.LimitMs, r.ReaderCpuMs / n,
                    r.Complete ? "" : " -- INCOMPLETE", r.SameQueries ? "" : " -- THE READER ASKED OTHER QUERIES",
                    r.Unanswered == 0 ? "" : " -- QUERIES WITHOUT A REPLY");
        if (!measured)
            continue;
        windowRatios.push_back(r.WindowMs / r.LimitMs);
        readerRatios.push_back(r.ReaderMs / r.LimitMs);
        ownMsPerReply.push_back((r.WindowMs - r.ReaderMs) / n);
        windowCpuPerReply.push_back(r.WindowCpuMs / n);
        readerCpuPerReply.push_back(r.ReaderCpuMs / n);
    }

    const bool measured = allMeasured && !windowRatios.empty();
    std::printf("every round complete, the same queries by both, every query answered: %s\n", verdicts.Check(measured));
    const double windowRatio = Median(windowRatios);
    std::printf("the window's reading, median of %zu: ratio %.4f, limit <= %.2f %s\n", windowRatios.size(), windowRatio,
                kWindowLimit, verdicts.Check(measured && windowRatio <= kWindowLimit));
    std::printf("the reader alone (context), median: ratio %.4f\n", Median(readerRatios));
    std::printf("the window's own work (context), medians per reply: %.3f ms on the wire's time; processor %.3f ms "
                "(the reader's %.3f ms)\n",
                Median(ownMsPerReply), Median(windowCpuPerReply), Median(readerCpuPerReply));
    std::printf("load (context): %s at the start, %s at the end, on %d processors\n", qPrintable(loadAtStart),
                qPrintable(LoadAverage()), QThread::idealThreadCount());
    std::printf("%d of %d figures pass\n", verdicts.Passed(), verdicts.Passed() + verdicts.Failed());
    return verdicts.Failed() == 0 ? 0 : 1;
}
