// The panel left running: the status poll once a second, a line typed into
// the command terminal every few seconds, and a generator whose reply delay
// changes at random (always well inside the response time). Prints resident
// memory at start and end, its slope per hour (least squares over a sample
// every ten seconds), the processor share against the limit, the prompts and
// the typed lines that never reached the generator.
//
// The command terminal keeps every exchange it shows, so its text grows by
// design. --clear-terminal empties it before each sample: what then still
// grows is everything else.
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

#include <cstdio>

namespace {

constexpr int kTypeEveryMs = 4000;
constexpr int kDelayEveryMs = 7000;
constexpr int kMaxDelayMs = 400;
constexpr int kSampleEveryMs = 10000;
constexpr double kCpuLimit = 0.10; // of one core, for a poll a second and a line every few

// Least-squares slope of (hours, KiB) samples, in KiB per hour.
double SlopePerHour(const QList<QPair<double, double>>& samples)
{
    const double n = static_cast<double>(samples.size());
    if (n < 2)
        return 0;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const auto& [x, y] : samples) {
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    const double d = n * sxx - sx * sx;
    return d != 0 ? (n * sxy - sx * sy) / d : 0;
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
    QList<QPair<double, double>> samples{{0.0, static_cast<double>(resident0)}};
    QStringList typed;
    int delayChanges = 0;

    QTimer typer;
    QObject::connect(&typer, &QTimer::timeout, [&]() {
        // A burst count the generator accepts, different every time, so each
        // line can be found on the wire.
        const QString line = QStringLiteral(":PULS0:BCO ") + QString::number(1 + typed.size() % 999999);
        rig.Form.SendEdit->setFocus();
        rig.Form.SendEdit->setEditText(QString());
        QTest::keyClicks(rig.Form.SendEdit, line);
        QTest::keyClick(rig.Form.SendEdit, Qt::Key_Return);
        typed.append(line);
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
        if (clearTerminal)
            rig.Form.ResponseList->clear();
        samples.append({static_cast<double>(wall.elapsed()) / 3.6e6, static_cast<double>(ResidentKiB())});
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
    samples.append({seconds / 3600.0, static_cast<double>(resident1)});

    const QStringList wire = rig.Sim.TranscriptTexts().mid(readingLines);
    const qsizetype polls = wire.count(QStringLiteral(":PULS0:STAT?"));
    QStringList dropped;
    for (const QString& line : typed) {
        if (!wire.contains(line))
            dropped.append(line);
    }
    const QStringList prompts = rig.Dialogs.Texts();

    std::printf("soak: %.1f min against pulsegen-sim (M428), reply delay changed %d times at random (0..%d ms)\n",
                seconds / 60.0, delayChanges, kMaxDelayMs);
    std::printf("status polls: %lld (one per %.3f s)\n", static_cast<long long>(polls),
                polls > 0 ? seconds / static_cast<double>(polls) : 0.0);
    std::printf("resident memory: start %lld KiB, end %lld KiB, slope %.0f KiB/h over %lld samples\n",
                static_cast<long long>(resident0), static_cast<long long>(resident1), SlopePerHour(samples),
                static_cast<long long>(samples.size()));
    if (clearTerminal)
        std::printf("terminal emptied before each sample: the slope leaves out its text\n");
    std::printf("terminal text (kept whole by design): %lld characters in %d lines\n",
                static_cast<long long>(rig.Form.ResponseList->document()->characterCount()),
                rig.Form.ResponseList->document()->blockCount());
    std::printf("processor share: %.2f %% of one core, limit %.0f %%: ratio %.2f\n", cpuShare * 100.0,
                kCpuLimit * 100.0, cpuShare / kCpuLimit);
    std::printf("typed lines: %lld, dropped: %lld%s%s\n", static_cast<long long>(typed.size()),
                static_cast<long long>(dropped.size()),
                dropped.isEmpty() ? "" : " first: ", dropped.isEmpty() ? "" : qPrintable(dropped.first()));
    std::printf("prompts: %lld\n", static_cast<long long>(prompts.size()));
    for (const QString& prompt : prompts)
        std::printf("  %s\n", qPrintable(QString(prompt).replace(QLatin1Char('\n'), QLatin1Char(' '))));
    return prompts.isEmpty() && dropped.isEmpty() ? 0 : 1;
}
