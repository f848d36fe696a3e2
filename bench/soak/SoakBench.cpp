// The panel left running: the status poll once a second, a line typed into
// the command terminal every few seconds, and a generator whose reply delay
// changes at random (always well inside the response time). Prints resident
// memory at start and end, its slope per hour, the processor share against
// the limit, the prompts and the typed lines that never reached the generator.
//
// Slopes are least squares over a sample every ten seconds, printed twice:
// over the whole run, and over the samples after the warm-up (the first ten
// minutes, or the first third of a shorter run). The first minutes fill
// caches and the allocator's pools, so only the second figure tells whether a panel left on for weeks keeps
// growing. Beside resident memory the benchmark samples the heap in use
// (glibc's mallinfo2): resident memory that grows while the heap stays flat
// is the allocator holding freed pages, not objects the panel keeps.
//
// The command terminal keeps every exchange of the operator's it shows and
// its drop-down history every line sent, so both grow by design (of network
// clients' exchanges it keeps only the latest). --clear-terminal empties
// them before each sample: what then still grows is everything else. The
// benchmark keeps nothing per typed line itself: a line's text follows from
// its number.
//
// --client adds a network client: the window listens on loopback and a plain
// socket in a thread of its own queries as fast as it is answered (one query
// on its way at a time) for the whole run, beside the typed lines.
//
// The window runs at the program's 30 ms pause (the launch reading at the
// rig's short one). Every figure is printed with its limit and a verdict,
// pass or FAIL, or is marked as context; the exit code is 0 only when every
// verdict is a pass.
//
//   ./SoakBench [--minutes N] [--clear-terminal] [--client]
//   (default 60 minutes; QT_QPA_PLATFORM=offscreen by default)

#include "BenchVerdicts.h"
#include "ProcessUsage.h"
#include "WindowRig.h"

#include "network/CommandListener.h"
#include "ui/CommandTerminal.h"
#include "ui/NetworkFace.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

constexpr int kTypeEveryMs = 4000;
constexpr int kDelayEveryMs = 7000;
constexpr int kMaxDelayMs = 400;
constexpr int kSampleEveryMs = 10000;
constexpr double kCpuLimit = 0.10; // of one core, for a poll a second, a line every few and a client
// A poll a second ends a second after the previous one did: 1 s, the pause,
// the longest reply delay, and a line of the operator's or a client's ahead of it.
constexpr double kPollEveryLimitS = 1.5;
// The longest a client that always has a query on its way goes unanswered.
constexpr double kClientGapLimitS = 5.0;
constexpr double kWarmUpHours = 10.0 / 60.0;
// A lab leaves the panel on for weeks: 50 KiB/h is under 40 MiB a month.
constexpr double kSlopeLimitKiBPerHour = 50;

struct Sample {
    double Hours = 0;
    double ResidentKiB = 0;
    double HeapKiB = 0;
};

// Heap in use (small blocks and mapped blocks), in KiB; -1 where the C
// library cannot tell.
double HeapInUseKiB()
{
#if defined(__GLIBC__)
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / 1024.0;
#else
    return -1;
#endif
}

// Least-squares slope in KiB per hour of the samples from fromHours on.
double SlopePerHour(const QList<Sample>& samples, double fromHours, double Sample::*value)
{
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const Sample& sample : samples) {
        if (sample.Hours < fromHours)
            continue;
        const double x = sample.Hours;
        const double y = sample.*value;
        n += 1;
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    const double d = n * sxx - sx * sx;
    return n >= 2 && d != 0 ? (n * sxy - sx * sy) / d : 0;
}

qsizetype CountFrom(const QList<Sample>& samples, double fromHours)
{
    return std::count_if(samples.begin(), samples.end(), [&](const Sample& s) { return s.Hours >= fromHours; });
}

// The n-th typed line (from 0): a burst count the generator accepts,
// different every time, so each line can be found on the wire.
QString TypedLine(int n)
{
    return QStringLiteral(":PULS0:BCO ") + QString::number(1 + n % 999999);
}

// What the client asks, in turn: settings and the identity, none of which
// the window reads back.
constexpr const char* kClientQueries[] = {":PULS1:DEL?\n", ":PULS0:MOD?\n", "*IDN?\n", ":PULS2:WIDT?\n"};

struct ClientCounts {
    std::atomic<qint64> Replies{0};
    std::atomic<qint64> Errors{0};
    std::atomic<qint64> LongestGapMs{0};
    std::atomic<bool> Connected{false};
};

// A script polling the generator through the panel: one query, its reply,
// the next, until `stop`. Its own memory is a socket and a few counters.
void RunClient(quint16 port, const std::atomic<bool>& stop, ClientCounts& counts)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000))
        return;
    counts.Connected = true;
    QElapsedTimer sinceReply;
    sinceReply.start();
    for (qint64 n = 0; !stop.load(); ++n) {
        socket.write(kClientQueries[n % 4]);
        socket.flush();
        while (!socket.canReadLine() && socket.state() == QAbstractSocket::ConnectedState && !stop.load())
            socket.waitForReadyRead(200);
        if (!socket.canReadLine())
            break;
        const QByteArray reply = socket.readLine();
        counts.LongestGapMs = std::max(counts.LongestGapMs.load(), sinceReply.restart());
        ++(reply.startsWith("!ERR") ? counts.Errors : counts.Replies);
    }
    counts.Connected = false;
}

} // namespace

int main(int argc, char** argv)
{
    double minutes = 60;
    bool clearTerminal = false;
    bool withClient = false;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--minutes" && i + 1 < argc)
            minutes = QByteArray(argv[++i]).toDouble();
        else if (QByteArray(argv[i]) == "--clear-terminal")
            clearTerminal = true;
        else if (QByteArray(argv[i]) == "--client")
            withClient = true;
        else
            minutes = 0;
    }
    if (minutes <= 0) {
        std::fprintf(stderr, "usage: SoakBench [--minutes N] [--clear-terminal] [--client]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Each figure as soon as it is measured (the output may go to a file).
    std::setvbuf(stdout, nullptr, _IONBF, 0);

    WindowRig rig(QStringLiteral("M428"));
    if (!rig.Start()) {
        std::printf("soak: the panel did not find the simulator\n");
        return 1;
    }
    rig.Form.show();
    // The launch reading as the launch timer runs it; it starts the status poll.
    rig.RunLaunchReading();
    rig.Link().Comm.SetPauseMs(Communication::kDefaultPauseMs);
    const int readingLines = int(rig.Sim.TranscriptTexts().size());

    quint16 port = 0;
    if (withClient) {
        ListenOptions options;
        options.Where = *ParseListenAddresses(QStringLiteral("127.0.0.1:0"));
        TNetworkFace* face = TNetworkFace::Attach(rig.Form, options);
        if (face == nullptr || !face->StartListening()) {
            std::printf("soak: the panel could not listen on loopback\n");
            return 1;
        }
        port = face->Listener.Port();
    }

    QElapsedTimer wall;
    wall.start();
    const double cpu0 = ProcessCpuSeconds();
    const qint64 resident0 = ResidentKiB();
    const double heap0 = HeapInUseKiB();
    // Room for every sample up front: the list itself must not grow the heap.
    QList<Sample> samples;
    samples.reserve(static_cast<qsizetype>(minutes * 60000 / kSampleEveryMs) + 16);
    samples.append({0.0, static_cast<double>(resident0), heap0});
    int typed = 0;
    int delayChanges = 0;

    std::atomic<bool> stopClient{false};
    ClientCounts client;
    std::thread clientThread;
    if (withClient)
        clientThread = std::thread(RunClient, port, std::cref(stopClient), std::ref(client));

    QTimer typer;
    QObject::connect(&typer, &QTimer::timeout, [&]() {
        rig.Form.SendEdit->setFocus();
        rig.Form.SendEdit->setEditText(QString());
        QTest::keyClicks(rig.Form.SendEdit, TypedLine(typed));
        QTest::keyClick(rig.Form.SendEdit, Qt::Key_Return);
        ++typed;
    });
    typer.start(kTypeEveryMs);
    QTimer delays;
    QObject::connect(&delays, &QTimer::timeout, [&]() {
        const int delay = static_cast<int>(QRandomGenerator::global()->bounded(kMaxDelayMs + 1));
        if (rig.Sim.Control(QStringLiteral("delay ") + QString::number(delay)) == QLatin1String("ok"))
            ++delayChanges;
    });
    delays.start(kDelayEveryMs);
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&]() {
        if (clearTerminal) {
            rig.Form.Terminal->ClearResponses();
            rig.Form.SendEdit->clear();
        }
        samples.append(
            {static_cast<double>(wall.elapsed()) / 3.6e6, static_cast<double>(ResidentKiB()), HeapInUseKiB()});
    });
    sampler.start(kSampleEveryMs);
    // The run's own loop, not the application's: quitting the application
    // closes its windows, and a window that closes ends its panel with the
    // lines still queued (a line typed in the last instant was counted as
    // dropped that way, never having been sent).
    {
        QEventLoop run;
        QTimer::singleShot(static_cast<int>(minutes * 60000), &run, &QEventLoop::quit);
        run.exec();
    }
    typer.stop();
    delays.stop();
    sampler.stop();
    stopClient = true;
    // The client ends its last exchange while the loop still serves it.
    WindowRig::WaitFor([&]() { return !client.Connected.load(); }, 10000);
    if (clientThread.joinable())
        clientThread.join();

    // The lines still queued, and the exchange under way, end before the
    // count: the pump is idle with nothing queued, and no exchange holds the port.
    TMainFormLink& link = rig.Link();
    const bool settled = WindowRig::WaitFor(
        [&]() {
            return link.Pump.CommandQueue().isEmpty() && !link.Flags.PumpBusy && !link.Flags.StatusPollBusy &&
                   !link.ComPort.InUse();
        },
        10000);
    const double seconds = static_cast<double>(wall.elapsed()) / 1000.0;
    const double cpuShare = (ProcessCpuSeconds() - cpu0) / seconds;
    const qint64 resident1 = ResidentKiB();
    const double heap1 = HeapInUseKiB();
    samples.append({seconds / 3600.0, static_cast<double>(resident1), heap1});
    const double warmUp = std::min(kWarmUpHours, seconds / 3600.0 / 3.0);

    const QStringList wire = rig.Sim.TranscriptTexts().mid(readingLines);
    const qsizetype polls = wire.count(QStringLiteral(":PULS0:STAT?"));
    QStringList dropped;
    for (int n = 0; n < typed; ++n) {
        if (!wire.contains(TypedLine(n)))
            dropped.append(TypedLine(n));
    }
    const QStringList prompts = rig.Dialogs.Texts();

    Verdicts verdicts;
    std::printf("soak: %.1f min against pulsegen-sim (M428), reply delay changed %d times at random (0..%d ms)%s\n",
                seconds / 60.0, delayChanges, kMaxDelayMs, withClient ? ", a network client querying throughout" : "");
    const double pollEvery = polls > 0 ? seconds / static_cast<double>(polls) : qInf();
    std::printf("status polls: %lld, one per %.3f s, limit %.1f s %s\n", static_cast<long long>(polls), pollEvery,
                kPollEveryLimitS, verdicts.Check(pollEvery <= kPollEveryLimitS));
    std::printf("resident memory (context): start %lld KiB, end %lld KiB, slope %.0f KiB/h over %lld samples with the "
                "warm-up\n",
                static_cast<long long>(resident0), static_cast<long long>(resident1),
                SlopePerHour(samples, 0, &Sample::ResidentKiB), static_cast<long long>(samples.size()));
    const qsizetype settledSamples = CountFrom(samples, warmUp);
    const double settledSlope = SlopePerHour(samples, warmUp, &Sample::ResidentKiB);
    // Fewer than three samples draw no line worth a verdict.
    std::printf("after the warm-up (from minute %.1f): resident slope %.0f KiB/h over %lld samples, limit %.0f KiB/h: "
                "ratio %.2f %s\n",
                warmUp * 60.0, settledSlope, static_cast<long long>(settledSamples), kSlopeLimitKiBPerHour,
                settledSlope / kSlopeLimitKiBPerHour,
                verdicts.Check(settledSamples >= 3 && settledSlope <= kSlopeLimitKiBPerHour));
    if (heap0 >= 0) {
        const double heapSlope = SlopePerHour(samples, warmUp, &Sample::HeapKiB);
        std::printf("heap in use: start %.0f KiB, end %.0f KiB, slope %.0f KiB/h (context); after the warm-up %.0f "
                    "KiB/h, limit %.0f KiB/h %s\n",
                    heap0, heap1, SlopePerHour(samples, 0, &Sample::HeapKiB), heapSlope, kSlopeLimitKiBPerHour,
                    verdicts.Check(settledSamples >= 3 && heapSlope <= kSlopeLimitKiBPerHour));
    }
    if (clearTerminal)
        std::printf("terminal emptied before each sample: the slope leaves out its text\n");
    std::printf("terminal text (context; the operator's lines are kept whole by design): %lld characters in %d lines\n",
                static_cast<long long>(rig.Form.ResponseList->document()->characterCount()),
                rig.Form.ResponseList->document()->blockCount());
    std::printf("processor share: %.2f %% of one core, limit %.0f %%: ratio %.2f %s\n", cpuShare * 100.0,
                kCpuLimit * 100.0, cpuShare / kCpuLimit, verdicts.Check(cpuShare <= kCpuLimit));
    std::printf("command history (context): %d items\n", rig.Form.SendEdit->count());
    if (withClient) {
        const qint64 answered = client.Replies.load();
        std::printf("client: %lld queries answered (%.2f a second), %lld error replies, limit 0 %s\n",
                    static_cast<long long>(answered), double(answered) / seconds,
                    static_cast<long long>(client.Errors.load()),
                    verdicts.Check(answered > 0 && client.Errors.load() == 0));
        const double gapS = double(client.LongestGapMs.load()) / 1000.0;
        std::printf("client: longest wait for a reply %.2f s, limit %.1f s %s\n", gapS, kClientGapLimitS,
                    verdicts.Check(answered > 0 && gapS <= kClientGapLimitS));
    }
    std::printf("typed lines: %d, dropped: %lld%s%s, limit 0 %s\n", typed, static_cast<long long>(dropped.size()),
                dropped.isEmpty() ? "" : " first: ", dropped.isEmpty() ? "" : qPrintable(dropped.first()),
                verdicts.Check(settled && typed > 0 && dropped.isEmpty()));
    if (!settled)
        std::printf("  the pump had not settled 10 s after the run: the count is not final\n");
    std::printf("prompts: %lld, limit 0 %s\n", static_cast<long long>(prompts.size()),
                verdicts.Check(prompts.isEmpty()));
    for (const QString& prompt : prompts)
        std::printf("  %s\n", qPrintable(QString(prompt).replace(QLatin1Char('\n'), QLatin1Char(' '))));
    std::printf("%d of %d verdicts pass\n", verdicts.Passed(), verdicts.Passed() + verdicts.Failed());
    return verdicts.Failed() == 0 ? 0 : 1;
}
