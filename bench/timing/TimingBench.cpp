// The timing diagram's cost: one update (recompute and repaint) of eight
// channels over 100 periods against 5 ms, and a full reading of an
// eight-channel unit with the diagram open against the same reading with it
// closed (limit: 1 % slower). Run under a display:
//   xvfb-run -a ./TimingBench [--screenshot FILE.png]
// The screenshot is the diagram window after the readings, for a look.

#include "WindowRig.h"

#include "ui/TimingDiagram.h"
#include "ui/TimingDiagramView.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The run passes only if the best batch's time per update divided by this is below 1; a best of
// 2.5 ms gives a ratio of 0.5.
constexpr double kUpdateLimitMs = 5.0;
// The open-to-closed ratio of the least reading times may be at most this; with 400 ms closed,
// open may take up to 404 ms.
constexpr double kReadingLimitRatio = 1.01;
// Seven sorted batch times put the median at index 3, the fourth.
constexpr int kBatches = 7;
// Each batch's elapsed time is divided by this count to give one figure per update.
constexpr int kUpdatesPerBatch = 60;
// Each pair runs one closed and one open reading, so there are five of each; only the least of
// each side counts.
constexpr int kReadingPairs = 5;

// Counts the paint events that reach the view, so the printed line shows how many of the timed
// repaints actually drew.
class PaintCounter : public QObject {
public:
    int Paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++Paints;
        // Every event is passed on; the filter counts and never consumes.
        return QObject::eventFilter(watched, event);
    }
};

// Eight channels in every mode, chained, with a wait count and multiplexers.
void BusySettings(SystemSettings& system, TChannelStateArray& channels)
{
    // The period is 10 µs. By channel number, delays run from 0.5 to 4 µs and widths from 0.3 to
    // 1.0 µs; channel 8 gets a 4 µs delay and a 1.0 µs width.
    system.Period = 0.00001;
    for (int n = 1; n <= 8; ++n) {
        // The state array is indexed by channel number, starting at 1.
        TChannelState& c = channels[std::size_t(n)];
        c.EnableState = 1;
        // Channels 3 and 6 get polarity 0, and the rest get 1.
        c.Polarity = n % 3 == 0 ? 0 : 1;
        c.Delay = 0.0000005 * n;
        c.Width = 0.0000002 + 0.0000001 * n;
        // Modes cycle 0, 1, 2, 3 across channels 1 to 4 and again across 5 to 8, so each mode is
        // on two channels.
        c.Mode = (n - 1) % 4;
        c.BurstCount = 7;
        c.DutyOnCount = 3;
        c.DutyOffCount = 2;
        c.WaitCount = n == 4 ? 5 : 0;
        // Even channels sync to the channel before them (2→1, 4→3, 6→5, 8→7); odd channels get 0.
        c.SyncSource = n > 1 && n % 2 == 0 ? n - 1 : 0;
        // Each channel gets its own bit; channel 1 also gets 0xfe, which makes its mask 0xff.
        c.MuxMask = (1 << (n - 1)) | (n == 1 ? 0xfe : 0);
    }
}

// Returns the best batch's time per update as a fraction of kUpdateLimitMs, and prints the median
// and the recompute and drawing halves alongside it.
double UpdateMs()
{
    SystemSettings system;
    TChannelStateArray channels{};
    BusySettings(system, channels);
    TTimingView view;
    view.resize(1200, 900);
    view.SetShowOutputs(true);
    view.SetPeriods(100);
    view.show();
    // If the view is not exposed, the run goes on and only notes it, because repaints may then not
    // draw.
    if (!QTest::qWaitForWindowExposed(&view))
        std::printf("the view was not exposed\n");
    PaintCounter paints;
    // The filter is installed after the exposure, so the paints of showing the window are not
    // counted.
    view.installEventFilter(&paints);
    // Batches, the best and the median: the machine's other load is not the diagram's.
    std::vector<double> batches;
    for (int batch = 0; batch < kBatches; ++batch) {
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < kUpdatesPerBatch; ++i) {
            // Channel 3's delay steps through 50 values so that each SetSettings sees a change; i
            // = 7 gives 0.57 µs.
            channels[3].Delay = 0.0000005 + 0.00000001 * (i % 50);
            view.SetSettings(system, channels, 8);
            // repaint() paints at once, unlike update(), so the drawing falls inside the timed
            // span.
            view.repaint();
        }
        // Converts nanoseconds to milliseconds per update: 120,000,000 ns over 60 updates gives 2
        // ms.
        batches.push_back(double(clock.nsecsElapsed()) / 1e6 / kUpdatesPerBatch);
    }
    std::sort(batches.begin(), batches.end());
    const double best = batches.front();
    const double median = batches[batches.size() / 2];

    // The two halves of an update, apart: the model, and the drawing into a picture.
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kUpdatesPerBatch; ++i)
        view.SetSettings(system, channels, 8);
    const double computeMs = double(clock.nsecsElapsed()) / 1e6 / kUpdatesPerBatch;
    // Drawing into an offscreen image of the view's size times the painting alone, without the
    // window system.
    QImage picture(view.size(), QImage::Format_ARGB32_Premultiplied);
    clock.restart();
    for (int i = 0; i < kUpdatesPerBatch; ++i) {
        // A fresh painter on each pass begins and ends one paint on the image.
        QPainter painter(&picture);
        view.Render(painter, view.size());
    }
    const double renderMs = double(clock.nsecsElapsed()) / 1e6 / kUpdatesPerBatch;

    // Sums the edges of the last computed timeline, to show how much work one update does.
    std::size_t edges = 0;
    for (const TimelineRow& row : view.Current().Rows)
        edges += row.Edges.size();
    std::printf("update of 8 channels and 8 outputs over 100 periods (%zu edges, %dx%d, %d paints): best batch "
                "%.3f ms, median %.3f ms per recompute and repaint (recompute %.3f ms, drawing %.3f ms); limit "
                "%.1f ms: ratio %.4f, median %.4f (target < 1)\n",
                edges, view.width(), view.height(), paints.Paints, best, median, computeMs, renderMs, kUpdateLimitMs,
                best / kUpdateLimitMs, median / kUpdateLimitMs);
    // Only the best batch decides the result; the median is printed but not judged.
    return best / kUpdateLimitMs;
}

// Returns the time of one full reading. The 120 ms wait that follows lets the window finish its
// work before the next reading starts.
double ReadingMs(WindowRig& rig)
{
    QElapsedTimer clock;
    clock.start();
    rig.RunLaunchReading();
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    // The window's own work after the reading (the coalesced redraw) runs here, untimed.
    QTest::qWait(120);
    return ms;
}

} // namespace

int main(int argc, char* argv[])
{
    // With no X display and no platform chosen, the offscreen platform lets the bench start; it
    // must be set before QApplication is built.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString screenshot;
    // The bound i + 1 < argc makes sure the flag has a value after it; if the flag appears more
    // than once, the last one wins.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--screenshot") == 0)
            screenshot = QString::fromLocal8Bit(argv[i + 1]);

    // The update figure is taken before any generator is connected, so the rig has no part in it.
    const double updateRatio = UpdateMs();

    WindowRig rig(QStringLiteral("M428"));
    if (!rig.Start()) {
        std::printf("the window found no generator\n");
        return 1;
    }
    rig.Link().Comm.SetPauseMs(Communication::kDefaultPauseMs);
    // Twenty-two lines that enable several channels with syncs, delays, burst and duty modes, a
    // multiplexer and an inverted polarity, so the diagram has varied rows to draw.
    const QStringList lines = {":PULS0:PER 0.000010000",
                               ":PULS1:STAT 1",
                               ":PULS2:STAT 1",
                               ":PULS3:STAT 1",
                               ":PULS4:STAT 1",
                               ":PULS5:STAT 1",
                               ":PULS2:SYNC CHA",
                               ":PULS3:SYNC CHB",
                               ":PULS1:DEL 0.00000100000",
                               ":PULS2:DEL 0.00000150000",
                               ":PULS3:DEL -0.00000050000",
                               ":PULS1:WIDT 0.00000200000",
                               ":PULS4:CMOD BURS",
                               ":PULS4:BCO 2",
                               ":PULS4:WCO 1",
                               ":PULS5:CMOD DCYC",
                               ":PULS5:PCO 1",
                               ":PULS5:OCO 1",
                               ":PULS5:POL INV",
                               ":PULS6:MUX 33",
                               ":PULS6:STAT 1",
                               ":PULS6:DEL 0.00000600000"};
    rig.Mark();
    for (const QString& line : lines)
        rig.Form.QueuedCommandToPort(line);
    rig.Send(int(lines.size()));

    TTimingDiagram* diagram = TTimingDiagram::ShowFor(rig.Form);
    // The spy counts the diagram's Refreshed signals, which gives the redraws per open reading.
    QSignalSpy refreshed(diagram, &TTimingDiagram::Refreshed);
    // Starting at 1e300 lets the first std::min take the first measured time.
    double closedMs = 1e300;
    double openMs = 1e300;
    int openRefreshes = 0;
    // Interleaved in alternating order, the least of each: the machine's other
    // load and any drift fall on both alike.
    for (int pair = 0; pair < kReadingPairs; ++pair) {
        // Even pairs run open then closed, and odd pairs run closed then open, so neither side is
        // always first.
        for (const bool open : {pair % 2 == 0, pair % 2 != 0}) {
            if (open) {
                diagram->show();
                // The 100 ms wait lets the refresh caused by showing the diagram land before the
                // spy is cleared, so it is not counted.
                QTest::qWait(100);
                refreshed.clear();
                openMs = std::min(openMs, ReadingMs(rig));
                // Keeps the most redraws seen in any single open reading.
                openRefreshes = std::max(openRefreshes, int(refreshed.size()));
            } else {
                diagram->hide();
                closedMs = std::min(closedMs, ReadingMs(rig));
            }
        }
    }
    // A closed time of 400 ms and an open time of 403 ms give 1.0075, which is within the limit.
    const double readingRatio = openMs / closedMs;
    std::printf("full reading of M428 with the diagram closed: %.1f ms; open: %.1f ms (%d redraws per reading): "
                "ratio %.4f (target <= %.2f)\n",
                closedMs, openMs, openRefreshes, readingRatio, kReadingLimitRatio);

    if (!screenshot.isEmpty()) {
        // Turns outputs on and resizes before the grab; the 200 ms wait lets the diagram redraw
        // first.
        diagram->OutputsBox->setChecked(true);
        diagram->resize(1100, 820);
        QTest::qWait(200);
        diagram->grab().save(screenshot);
        std::printf("screenshot: %s\n", qPrintable(screenshot));
    }
    // Exits with 0 only when both limits are met; the screenshot has no effect on the result.
    return updateRatio < 1 && readingRatio <= kReadingLimitRatio ? 0 : 1;
}
