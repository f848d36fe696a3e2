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
// The command terminal keeps every exchange it shows and its drop-down
// history every line sent, so both grow by design. --clear-terminal empties
// them before each sample: what then still grows is everything else. The benchmark keeps nothing per typed line
// itself: a line's text follows from its number.
//
//   ./SoakBench [--minutes N] [--clear-terminal]   (default 60; QT_QPA_PLATFORM=offscreen by default)

#include "ProcessUsage.h"
#include "WindowRig.h"

#include "ui/CommandTerminal.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <cstdio>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

constexpr int kTypeEveryMs = 4000;
constexpr int kDelayEveryMs = 7000;
constexpr int kMaxDelayMs = 400;
constexpr int kSampleEveryMs = 10000;
constexpr double kCpuLimit = 0.10; // of one core, for a poll a second and a line every few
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

} // namespace

int main(int argc, char** argv)
{
    double minutes = 60;
    bool clearTerminal = false;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--minutes" && i + 1 < argc)
            minutes = QByteArray(argv[++i]).toDouble();
        else if (QByteArray(argv[i]) == "--clear-terminal")
            clearTerminal = true;
        else
            minutes = 0;
    }
    if (minutes <= 0) {
        std::fprintf(stderr, "usage: SoakBench [--minutes N] [--clear-terminal]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    WindowRig rig(QStringLiteral("M428"));
    if (!rig.Start()) {
        std::printf("soak: the panel did not find the simulator\n");
        return 1;
    }
    rig.Form.show();
    // The launch reading as the launch timer runs it; it starts the status poll.
    rig.RunLaunchReading();
    const int readingLines = int(rig.Sim.TranscriptTexts().size());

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
    QTimer::singleShot(static_cast<int>(minutes * 60000), &app, &QCoreApplication::quit);
    app.exec();
    typer.stop();
    delays.stop();
    sampler.stop();

    // Lines still queued get their pass before the count.
    WindowRig::WaitFor([&]() { return rig.Link().Pump.CommandQueue().isEmpty(); }, 10000);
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

    std::printf("soak: %.1f min against pulsegen-sim (M428), reply delay changed %d times at random (0..%d ms)\n",
                seconds / 60.0, delayChanges, kMaxDelayMs);
    std::printf("status polls: %lld (one per %.3f s)\n", static_cast<long long>(polls),
                polls > 0 ? seconds / static_cast<double>(polls) : 0.0);
    std::printf("resident memory: start %lld KiB, end %lld KiB, slope %.0f KiB/h over %lld samples\n",
                static_cast<long long>(resident0), static_cast<long long>(resident1),
                SlopePerHour(samples, 0, &Sample::ResidentKiB), static_cast<long long>(samples.size()));
    const double settledSlope = SlopePerHour(samples, warmUp, &Sample::ResidentKiB);
    std::printf("after the warm-up (from minute %.1f): resident slope %.0f KiB/h over %lld samples, limit %.0f KiB/h: "
                "ratio %.2f\n",
                warmUp * 60.0, settledSlope, static_cast<long long>(CountFrom(samples, warmUp)), kSlopeLimitKiBPerHour,
                settledSlope / kSlopeLimitKiBPerHour);
    if (heap0 >= 0)
        std::printf("heap in use: start %.0f KiB, end %.0f KiB, slope %.0f KiB/h, after the warm-up %.0f KiB/h\n",
                    heap0, heap1, SlopePerHour(samples, 0, &Sample::HeapKiB),
                    SlopePerHour(samples, warmUp, &Sample::HeapKiB));
    if (clearTerminal)
        std::printf("terminal emptied before each sample: the slope leaves out its text\n");
    std::printf("terminal text (kept whole by design): %lld characters in %d lines\n",
                static_cast<long long>(rig.Form.ResponseList->document()->characterCount()),
                rig.Form.ResponseList->document()->blockCount());
    std::printf("processor share: %.2f %% of one core, limit %.0f %%: ratio %.2f\n", cpuShare * 100.0,
                kCpuLimit * 100.0, cpuShare / kCpuLimit);
    std::printf("command history: %d items\n", rig.Form.SendEdit->count());
    std::printf("typed lines: %d, dropped: %lld%s%s\n", typed, static_cast<long long>(dropped.size()),
                dropped.isEmpty() ? "" : " first: ", dropped.isEmpty() ? "" : qPrintable(dropped.first()));
    std::printf("prompts: %lld\n", static_cast<long long>(prompts.size()));
    for (const QString& prompt : prompts)
        std::printf("  %s\n", qPrintable(QString(prompt).replace(QLatin1Char('\n'), QLatin1Char(' '))));
    return prompts.isEmpty() && dropped.isEmpty() ? 0 : 1;
}
