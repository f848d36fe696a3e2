// The launch reading of an eight-channel unit, timed on the wire as the
// operator waits for it, against the time its exchanges cannot go below; then
// the same reading by the widget-free reader alone, as pulsectl makes it.

#include "WindowRig.h"

#include "settings/TStateReader.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr qint32 kBaud = 115200;

// One start bit, eight data bits and one stop bit per byte.
double WireMs(qsizetype bytes)
{
    return double(bytes) * 10.0 * 1000.0 / kBaud;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int replyDelay = argc > 1 ? std::atoi(argv[1]) : 0;

    WindowRig rig(QStringLiteral("M428"), {QStringLiteral("--reply-delay"), QString::number(replyDelay)});
    if (!rig.Start()) {
        std::printf("the window found no generator\n");
        return 1;
    }
    rig.Link().Comm.SetPauseMs(Communication::kDefaultPauseMs);

    rig.Mark();
    QElapsedTimer clock;
    clock.start();
    rig.RunLaunchReading();
    const double wallMs = double(clock.nsecsElapsed()) / 1e6;
    const QStringList queries = rig.SinceMark();

    // The same reading without the window, into records of its own.
    UnitInfo info = rig.Link().Info;
    SystemSettings settings;
    TChannelStateArray channels{};
    ModelRanges ranges;
    TStateReader reader(rig.Link().Comm, rig.Link().ComPort, info, settings, channels, ranges);
    rig.Mark();
    clock.restart();
    const bool complete = reader.Read();
    const double readerMs = double(clock.nsecsElapsed()) / 1e6;
    const bool sameQueries = rig.SinceMark() == queries;

    // The replies' sizes: each query asked once more, untimed and without the pause.
    rig.Link().Comm.SetPauseMs(0);
    double limitMs = 0;
    int empty = 0;
    for (const QString& query : queries) {
        QByteArray header = query.toLatin1();
        if (header.endsWith('?'))
            header.chop(1);
        const QString reply = rig.Link().Comm.QueryValue(header);
        if (reply.isEmpty())
            ++empty;
        const qsizetype bytes = query.size() + 2 + reply.size() + 1; // line + CR LF out, reply + CR back
        limitMs += Communication::kDefaultPauseMs + WireMs(bytes) + replyDelay;
    }
    std::printf("full reading of M428 (8 channels) at %d baud, reply delay %d ms: %lld queries, %.1f ms; "
                "limit %.1f ms: ratio %.4f (target <= 1.05)\n",
                kBaud, replyDelay, static_cast<long long>(queries.size()), wallMs, limitMs, wallMs / limitMs);
    std::printf("the same reading without the window (TStateReader): %.1f ms; ratio %.4f (target <= 1.05)%s\n",
                readerMs, readerMs / limitMs, complete && sameQueries ? "" : " -- INCOMPLETE OR OTHER QUERIES");
    if (empty != 0)
        std::printf("  %d queries got no reply\n", empty);
    return empty == 0 && !queries.isEmpty() && complete && sameQueries ? 0 : 1;
}
