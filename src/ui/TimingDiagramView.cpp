/*
 * Draws the timing diagram from copies of the system and channel settings plus a visible time
 * window fT0..fT1. Each change of settings, window or options ends in Recompute, which asks
 * Timeline::Compute for the rows over that window and schedules a repaint. PaintInto then lays the
 * shown rows out through Layout and draws the grid, period lines, labels, traces and, on screen
 * only, the cursor. Mouse drags and the wheel go through SetView or ZoomBy, which clamp the window
 * and stop the view from following the fitted span. UpdateCursor rebuilds the status text, and
 * CursorTextChanged is emitted only when that text differs.
 */
#include "ui/TimingDiagramView.h"

#include "model/TimelineAxis.h"
#include "settings/ChannelNaming.h"
#include "settings/TimelineModes.h"
#include "ui/TahomaFont.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// The plot starts at this x. PlotWidth and TimeAt use the same constant as Layout's PlotLeft, so
// mouse positions map to the same times the painter used.
constexpr int kLabelWidth = 236;
constexpr int kAxisHeight = 34;
constexpr int kSectionHeight = 22;
constexpr int kRightMargin = 18;
constexpr int kBottomMargin = 10;
// Fitted row heights are clamped to this range. For example, a 400 px widget with 8 rows and no
// outputs band gives (400-34-10)/8 = 44, which shows three label lines.
constexpr int kMinRowHeight = 34;
constexpr int kMaxRowHeight = 50;
// Three label lines need this much; below it a row shows two.
constexpr int kThreeLineRow = 40;
constexpr int kMaxTicks = 12;
// Period lines are drawn while they stay this far apart.
constexpr int kMinPeriodSpacing = 14;
// Both the span and the centre clamps in SetView and ZoomBy use these bounds.
constexpr double kMinSpan = 1e-12;
constexpr double kMaxSpan = 1e7;
// Once the cache grows past this many entries, it is emptied whole rather than trimmed.
constexpr qsizetype kMaxCachedTexts = 2000;

const QColor kBackground(0xff, 0xff, 0xff);
const QColor kLabelBand(0xf4, 0xf6, 0xf8);
const QColor kRowBand(0xfa, 0xfb, 0xfc);
const QColor kGrid(0xe4, 0xe7, 0xeb);
const QColor kPeriodLine(0xa9, 0xb1, 0xbb);
const QColor kAxisText(0x50, 0x57, 0x60);
const QColor kLabelText(0x20, 0x24, 0x29);
const QColor kDetailText(0x5f, 0x67, 0x70);
const QColor kGreyed(0xbc, 0xc1, 0xc7);
const QColor kCursor(0x1b, 0x1f, 0x24);
const QColor kT0Colour(0x3c, 0x42, 0x4a);

// One colour per channel A..H, distinct on white and in print.
const std::array<QColor, 8> kChannelColours = {
    QColor(0x1f, 0x6f, 0xb4), QColor(0xc6, 0x28, 0x28), QColor(0x2e, 0x8b, 0x3a), QColor(0x7b, 0x4f, 0xb0),
    QColor(0xe0, 0x78, 0x10), QColor(0x13, 0x9a, 0xa8), QColor(0x8c, 0x56, 0x3b), QColor(0xc2, 0x3b, 0x8f),
};

const QString kUnknownLabel = QStringLiteral("settings not read");
const QString kUnknownDetail = QStringLiteral("not drawn until read or set");
const QString kUnknownTrace = QStringLiteral("not read: no pulses drawn");

// Disabled rows are grey whatever their kind. Any row that is not T0 takes its colour from Channel
// clamped to 1..8, so an out-of-range number gets the first or the last colour. For example,
// Channel 3 gives index 2, which is green.
QColor ColourOf(const TimelineRow& row)
{
    if (!row.Enabled)
        return kGreyed;
    if (row.Kind == TimelineSignal::T0)
        return kT0Colour;
    return kChannelColours[std::size_t(std::clamp(row.Channel, 1, 8) - 1)];
}

QFont Font(int pixels, bool bold = false)
{
    QFont font = TahomaFont::At(pixels);
    font.setBold(bold);
    return font;
}

} // namespace

// Where everything goes for one size of the drawing.
struct TTimingView::Layout {
    // With fitHeight, the rows shrink to fit the widget's height. Without it (pictures), every row
    // is kMaxRowHeight tall. The outputs header band is inserted once, just above the first Output
    // row, and Bottom is the y just past the last row.
    Layout(const QList<const TimelineRow*>& rows, bool outputsSection, const QSize& size, bool fitHeight)
    {
        Width = size.width();
        PlotLeft = kLabelWidth;
        // The plot is kept at least 40 px wide even in a very narrow widget, matching PlotWidth.
        PlotRight = std::max(PlotLeft + 40, Width - kRightMargin);
        const int sections = outputsSection ? kSectionHeight : 0;
        // At least 1, so a diagram with no rows does not divide by zero.
        const int count = std::max<int>(1, int(rows.size()));
        RowHeight = kMaxRowHeight;
        if (fitHeight)
            RowHeight = std::clamp((size.height() - kAxisHeight - kBottomMargin - sections) / count, kMinRowHeight,
                                   kMaxRowHeight);
        int y = kAxisHeight;
        for (const TimelineRow* row : rows) {
            if (outputsSection && row->Kind == TimelineSignal::Output && OutputsTop < 0) {
                OutputsTop = y;
                y += kSectionHeight;
            }
            RowTops.append(y);
            y += RowHeight;
        }
        Bottom = y;
    }

    int Width = 0;
    int PlotLeft = 0;
    int PlotRight = 0;
    int RowHeight = kMaxRowHeight;
    // A value of -1 means no outputs header is drawn.
    int OutputsTop = -1;
    int Bottom = 0;
    QList<int> RowTops;
};

// Mouse tracking makes move events arrive without a button held, so the cursor line follows the
// pointer. The opaque-paint flag holds because PaintInto fills the whole background.
TTimingView::TTimingView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TimingView"));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::CrossCursor);
    // The order must match the TextStyle values Small, SmallBold and Name, which index this array.
    fFonts = {Font(11), Font(11, true), Font(12, true)};
    Recompute();
}

void TTimingView::SetSettings(const SystemSettings& system, const TChannelStateArray& channels, int channelCount,
                              const TimelineUnread& unread)
{
    // The settings are copied. While the view still follows the fitted span, it refits to the new
    // extent; otherwise it keeps the operator's window and only recomputes.
    fSystem = system;
    fChannels = channels;
    fChannelCount = channelCount;
    fUnread = unread;
    if (fFollowFit)
        Fit();
    else
        Recompute();
}

void TTimingView::SetPeriods(int periods)
{
    // Never below 1. Changing the count always refits, which also turns following back on.
    fPeriods = std::max(1, periods);
    Fit();
}

void TTimingView::SetShowOutputs(bool show)
{
    // Unchanged values return early to skip a recompute. updateGeometry is needed because sizeHint
    // depends on which rows are shown.
    if (show == fShowOutputs)
        return;
    fShowOutputs = show;
    Recompute();
    updateGeometry();
}

void TTimingView::SetHideDisabled(bool hide)
{
    if (hide == fHideDisabled)
        return;
    fHideDisabled = hide;
    Recompute();
    updateGeometry();
}

void TTimingView::Fit()
{
    // kMinSpan keeps the window non-empty when the extent has zero length. For example, an extent
    // of 0..10 µs gets 0.3 µs on each side, giving -0.3..10.3 µs. Fit sets fT0 and fT1 directly,
    // so it bypasses SetView's clamps.
    const TimelineInterval extent = Timeline::Extent(fSystem, fChannels, fChannelCount, fPeriods, fUnread);
    const double span = std::max(extent.End - extent.Start, kMinSpan);
    // A little room on both sides so the first and last edges are not on the frame.
    fT0 = extent.Start - span * 0.03;
    fT1 = extent.End + span * 0.03;
    fFollowFit = true;
    Recompute();
}

void TTimingView::ZoomBy(double factor, int x)
{
    // Written as !(factor > 0) so that NaN is rejected as well as zero and negative factors.
    if (!(factor > 0))
        return;
    const double span = fT1 - fT0;
    const double newSpan = std::clamp(span / factor, kMinSpan, kMaxSpan);
    // The anchor keeps its fraction of the window. For example, with 0..100, an anchor at 25 and
    // factor 2: the new span is 50, share is 0.25, and the window becomes 12.5..62.5, with 25
    // still a quarter of the way in.
    const double anchor = x < 0 ? (fT0 + fT1) / 2 : TimeAt(x);
    const double share = span > 0 ? (anchor - fT0) / span : 0.5;
    SetView(anchor - share * newSpan, anchor - share * newSpan + newSpan);
}

void TTimingView::SetView(double t0, double t1)
{
    // Non-finite or reversed windows are ignored and leave the view unchanged.
    if (!std::isfinite(t0) || !std::isfinite(t1) || t1 <= t0)
        return;
    const double span = std::clamp(t1 - t0, kMinSpan, kMaxSpan);
    // Panning stops a long way out: the picture stays in reach of "fit".
    const double centre = std::clamp((t0 + t1) / 2, -1e7, 1e7);
    fT0 = centre - span / 2;
    fT1 = centre + span / 2;
    // Any explicit window (pan, zoom) stops SetSettings from refitting.
    fFollowFit = false;
    Recompute();
}

// Only the time window goes into the request, not the pixel width, so resizing needs no recompute.
// Passing y = -1 to UpdateCursor keeps the row under the cursor and refreshes its text for the new
// timeline.
void TTimingView::Recompute()
{
    TimelineRequest request;
    request.ChannelCount = fChannelCount;
    request.Periods = fPeriods;
    request.T0 = fT0;
    request.T1 = fT1;
    request.Outputs = fShowOutputs;
    request.Unread = fUnread;
    fTimeline = Timeline::Compute(fSystem, fChannels, request);
    if (fCursorX >= 0)
        UpdateCursor(fCursorX, -1);
    update();
}

// The pointers refer into fTimeline, which Recompute reassigns. Every caller here takes them anew
// instead of keeping them across a recompute.
QList<const TimelineRow*> TTimingView::ShownRows() const
{
    QList<const TimelineRow*> rows;
    for (const TimelineRow& row : fTimeline.Rows) {
        if (fHideDisabled && !row.Enabled)
            continue;
        rows.append(&row);
    }
    return rows;
}

// Uses the largest row height and adds the outputs band only if an Output row is shown. For
// example, 5 rows including outputs give 34+250+22+10 = 316.
int TTimingView::ContentHeight() const
{
    const QList<const TimelineRow*> rows = ShownRows();
    const bool section = std::any_of(rows.begin(), rows.end(),
                                     [](const TimelineRow* row) { return row->Kind == TimelineSignal::Output; });
    return kAxisHeight + int(rows.size()) * kMaxRowHeight + (section ? kSectionHeight : 0) + kBottomMargin;
}

QSize TTimingView::sizeHint() const
{
    return {860, ContentHeight()};
}

QSize TTimingView::minimumSizeHint() const
{
    const QList<const TimelineRow*> rows = ShownRows();
    return {kLabelWidth + 200, kAxisHeight + int(rows.size()) * kMinRowHeight + kSectionHeight + kBottomMargin};
}

// Equals Layout's PlotRight - PlotLeft for the same width, never less than 40.
int TTimingView::PlotWidth() const
{
    return std::max(40, width() - kRightMargin - kLabelWidth);
}

// For example, a 1 µs span over 500 px gives 2 ns per pixel.
double TTimingView::PixelTime() const
{
    return (fT1 - fT0) / PlotWidth();
}

// Linear in x. Points left of the plot give times before fT0.
double TTimingView::TimeAt(int x) const
{
    return fT0 + double(x - kLabelWidth) / PlotWidth() * (fT1 - fT0);
}

QString TTimingView::ModeText(const TimelineRow& row) const
{
    // A PulseMode outside 1..3 reads as Continuous.
    if (row.Kind == TimelineSignal::T0) {
        switch (fSystem.PulseMode) {
        case 1:
            return QStringLiteral("Single Shot");
        case 2:
            return QStringLiteral("Burst %1").arg(fSystem.BurstCount);
        case 3:
            return QStringLiteral("Duty %1/%2").arg(fSystem.DutyOnCount).arg(fSystem.DutyOffCount);
        default:
            return QStringLiteral("Continuous");
        }
    }
    if (row.Kind == TimelineSignal::Output) {
        QStringList letters;
        for (const int source : row.Sources)
            letters.append(QString(QChar(QLatin1Char(char('A' + source - 1)))));
        return letters.isEmpty() ? QStringLiteral("no channel") : letters.join(QStringLiteral(" | "));
    }
    const TChannelState& channel = fChannels[std::size_t(row.Channel)];
    QString text;
    // As for T0, any Mode outside 1..3 reads as Normal.
    switch (channel.Mode) {
    case 1:
        text = QStringLiteral("Single Shot");
        break;
    case 2:
        text = QStringLiteral("Burst %1").arg(TimelineModes::CountOf(channel.BurstCount));
        break;
    case 3:
        text = QStringLiteral("Duty %1/%2")
                   .arg(TimelineModes::CountOf(channel.DutyOnCount))
                   .arg(TimelineModes::CountOf(channel.DutyOffCount));
        break;
    default:
        text = QStringLiteral("Normal");
        break;
    }
    // The wait is appended only when it is nonzero.
    if (channel.WaitCount != 0)
        text += QStringLiteral(", wait %1").arg(TimelineModes::CountOf(channel.WaitCount));
    return text;
}

// Name and mode; the delay and its source; the width (two lines when rows are short).
// A row drawn from settings not read shows none of their values.
QStringList TTimingView::LabelLines(const TimelineRow& row) const
{
    // Every branch returns exactly three lines, which PaintInto relies on when it indexes lines[0]
    // to lines[2].
    if (row.Unknown)
        return {row.Name, kUnknownLabel, kUnknownDetail};
    QString title = row.Name;
    if (row.Inverted)
        title += QStringLiteral("  (inv)");
    if (!row.Enabled)
        title += QStringLiteral("  off");
    switch (row.Kind) {
    case TimelineSignal::T0:
        return {title,
                QStringLiteral("period ") + (TimelineModes::PeriodUsable(fSystem.Period)
                                                 ? TTimelineAxis::Format(fSystem.Period)
                                                 : QStringLiteral("not read yet")),
                ModeText(row)};
    case TimelineSignal::Output:
        return {title, QStringLiteral("multiplexer: ") + ModeText(row),
                row.Inverted ? QStringLiteral("inverted polarity") : QStringLiteral("normal polarity")};
    case TimelineSignal::Channel:
        break;
    }
    return {title,
            QStringLiteral("delay ") + TTimelineAxis::Format(row.Delay) + QStringLiteral(" from ") +
                GetChSyncName(row.SyncSource),
            QStringLiteral("width ") + TTimelineAxis::Format(row.Width) + QStringLiteral(" \u00b7 ") + ModeText(row)};
}

void TTimingView::DrawText(QPainter& painter, TextStyle style, const QRect& box, Qt::Alignment align,
                           const QString& text) const
{
    const QFont& font = fFonts[std::size_t(style)];
    // Elision depends on the style's font and the box width, so both are in the key. The box
    // height is not, because it only affects position.
    const QString key =
        QString::number(int(style)) + QLatin1Char('|') + QString::number(box.width()) + QLatin1Char('|') + text;
    auto found = fTexts.constFind(key);
    if (found == fTexts.constEnd()) {
        // Bounded: labels and ticks of a session repeat, but a long pan makes new ones.
        if (fTexts.size() > kMaxCachedTexts)
            fTexts.clear();
        // The text is elided before it is laid out, so the cached static text already fits the box
        // width.
        QStaticText laidOut(QFontMetrics(font).elidedText(text, Qt::ElideRight, box.width()));
        laidOut.setTextFormat(Qt::PlainText);
        laidOut.setPerformanceHint(QStaticText::AggressiveCaching);
        laidOut.prepare(QTransform(), font);
        found = fTexts.insert(key, laidOut);
    }
    const QSizeF size = found->size();
    double x = box.left();
    if ((align & Qt::AlignHCenter) != 0)
        x = box.left() + (box.width() - size.width()) / 2;
    else if ((align & Qt::AlignRight) != 0)
        x = box.right() + 1 - size.width();
    double y = box.top();
    if ((align & Qt::AlignVCenter) != 0)
        y = box.top() + (box.height() - size.height()) / 2;
    else if ((align & Qt::AlignBottom) != 0)
        y = box.bottom() + 1 - size.height();
    painter.setFont(font);
    painter.drawStaticText(QPointF(x, y), *found);
}

// Passes cursor = false, which also turns off height fitting. Every row is then kMaxRowHeight, so
// a size ContentHeight tall shows all rows.
void TTimingView::Render(QPainter& painter, const QSize& size) const
{
    PaintInto(painter, size, false);
}

void TTimingView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintInto(painter, size(), true);
}

void TTimingView::PaintInto(QPainter& painter, const QSize& size, bool cursor) const
{
    const QList<const TimelineRow*> rows = ShownRows();
    const bool section = std::any_of(rows.begin(), rows.end(),
                                     [](const TimelineRow* row) { return row->Kind == TimelineSignal::Output; });
    // The cursor flag doubles as fitHeight: the screen fits the rows to the widget, while pictures
    // use full-height rows.
    const Layout layout(rows, section, size, cursor);
    const double span = fT1 - fT0;
    const double plotWidth = layout.PlotRight - layout.PlotLeft;
    // Clamping to 2 px beyond the plot keeps far-off times at finite pixel values before lround.
    // It also matches the trace's end points and the widened clip.
    const auto xOf = [&](double t) {
        const double x = layout.PlotLeft + (t - fT0) / span * plotWidth;
        return std::clamp(x, double(layout.PlotLeft - 2), double(layout.PlotRight + 2));
    };

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(QRect(QPoint(0, 0), size), kBackground);
    painter.fillRect(QRect(0, 0, layout.PlotLeft - 8, size.height()), kLabelBand);
    // Every second row gets a light band for contrast.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i % 2 == 1)
            painter.fillRect(QRect(layout.PlotLeft - 8, layout.RowTops[i], layout.Width, layout.RowHeight), kRowBand);
    }

    // Grid and axis.
    const double step = TTimelineAxis::TickStep(span, std::max(2, std::min(kMaxTicks, int(plotWidth / 90))));
    const std::vector<double> ticks = TTimelineAxis::Ticks(fT0, fT1, step, kMaxTicks * 2);
    const double magnitude = std::max(std::fabs(fT0), std::fabs(fT1));
    for (const double tick : ticks) {
        const int x = int(std::lround(xOf(tick)));
        painter.setPen(QPen(kGrid, 1));
        painter.drawLine(x, kAxisHeight - 6, x, layout.Bottom);
        painter.setPen(kAxisText);
        DrawText(painter, TextStyle::Small, QRect(x - 60, 4, 120, kAxisHeight - 12), Qt::AlignHCenter | Qt::AlignBottom,
                 TTimelineAxis::TickLabel(tick, step, magnitude));
    }
    painter.setPen(QPen(kPeriodLine, 1));
    painter.drawLine(layout.PlotLeft - 8, kAxisHeight - 1, layout.Width, kAxisHeight - 1);
    // T0 period boundaries, while they stay apart.
    const double period = fTimeline.Period;
    // Boundaries are drawn only while they stay at least kMinPeriodSpacing px apart. For example,
    // with a 600 px plot and a 10 µs span, a 1 µs period gives 60 px and is drawn, but 100 ns
    // gives 6 px and is not. Boundaries before time zero or past fTimeline.Periods are skipped.
    if (period > 0 && plotWidth * period / span >= kMinPeriodSpacing) {
        QPen dashed(kPeriodLine, 1, Qt::DashLine);
        painter.setPen(dashed);
        const double first = std::max(0.0, std::ceil(fT0 / period));
        const double last = std::min(double(fTimeline.Periods), std::floor(fT1 / period));
        for (double k = first; k <= last; k += 1) {
            const int x = int(std::lround(xOf(k * period)));
            painter.drawLine(x, kAxisHeight, x, layout.Bottom);
        }
    }

    // Section header for the outputs.
    if (layout.OutputsTop >= 0) {
        painter.fillRect(QRect(0, layout.OutputsTop, layout.Width, kSectionHeight), QColor(0xe9, 0xec, 0xf0));
        painter.setPen(kDetailText);
        DrawText(painter, TextStyle::SmallBold, QRect(10, layout.OutputsTop, layout.Width - 20, kSectionHeight),
                 Qt::AlignVCenter, QStringLiteral("Outputs after the multiplexer"));
    }

    // Below kThreeLineRow, the delay and width lines are joined on a single line.
    const bool threeLines = layout.RowHeight >= kThreeLineRow;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const TimelineRow& row = *rows[i];
        const int top = layout.RowTops[i];
        const QColor colour = ColourOf(row);

        // Label: a colour mark, the name, then the details.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.fillRect(QRect(0, top + 6, 4, layout.RowHeight - 12), colour);
        const QStringList lines = LabelLines(row);
        painter.setPen(row.Enabled ? kLabelText : kGreyed.darker(130));
        DrawText(painter, TextStyle::Name, QRect(12, top + 2, kLabelWidth - 24, 15), Qt::AlignVCenter, lines[0]);
        painter.setPen(row.Enabled ? kDetailText : kGreyed.darker(120));
        if (threeLines) {
            DrawText(painter, TextStyle::Small, QRect(12, top + 16, kLabelWidth - 24, 12), Qt::AlignVCenter, lines[1]);
            DrawText(painter, TextStyle::Small, QRect(12, top + 27, kLabelWidth - 24, 12), Qt::AlignVCenter, lines[2]);
        } else {
            DrawText(painter, TextStyle::Small, QRect(12, top + 17, kLabelWidth - 24, 13), Qt::AlignVCenter,
                     lines[1] + QStringLiteral(" \u00b7 ") + lines[2]);
        }

        // Trace: high and low levels of the row.
        const double high = top + 9;
        const double low = top + layout.RowHeight - 9;
        const QRect plot(layout.PlotLeft, top, int(plotWidth), layout.RowHeight);
        painter.save();
        // The clip is widened 2 px on each side so the trace's end points and its 2 px thick
        // segments are not cut at the plot edges.
        painter.setClipRect(plot.adjusted(-2, 0, 2, 0));
        // Rows from unread settings get hatching and words instead of any trace. The restore
        // before continue balances the save above.
        if (row.Unknown) {
            // Hatched, in the row's colour, and said in words: nothing here
            // is the generator's.
            QColor fill = colour;
            fill.setAlpha(70);
            painter.fillRect(QRectF(layout.PlotLeft, high, plotWidth, low - high), QBrush(fill, Qt::FDiagPattern));
            painter.setPen(QPen(colour, 1, Qt::DashLine));
            painter.drawRect(QRectF(layout.PlotLeft, high, plotWidth - 1, low - high));
            const QRect words(layout.PlotLeft + int(plotWidth) / 2 - 110, int(high) + 2, 220, int(low - high) - 4);
            painter.fillRect(words, kBackground);
            painter.setPen(colour.darker(130));
            DrawText(painter, TextStyle::SmallBold, words, Qt::AlignCenter, kUnknownTrace);
            painter.restore();
            continue;
        }
        // Rows that Timeline marks as too dense are hatched with a hint instead of traced.
        if (row.Dense) {
            QColor fill = colour;
            fill.setAlpha(60);
            painter.fillRect(QRectF(layout.PlotLeft, high, plotWidth, low - high), QBrush(fill, Qt::BDiagPattern));
            painter.setPen(colour);
            DrawText(painter, TextStyle::Small, plot, Qt::AlignCenter,
                     QStringLiteral("too many pulses to draw apart: zoom in"));
            painter.restore();
            continue;
        }
        // Active stretches shaded under the trace, on whole pixels.
        QColor shade = colour;
        shade.setAlpha(row.Enabled ? 34 : 20);
        const int highY = int(high);
        const int lowY = int(low);
        // shadedTo is the rightmost pixel already filled, so overlapping translucent fills do not
        // stack. For example, a pulse at 100.0..100.3 px fills pixel 100, and a second pulse
        // starting at 100 gives from = 101 and end = 101, so it draws nothing.
        int shadedTo = std::numeric_limits<int>::min();
        for (const TimelineInterval& pulse : row.Active) {
            // At least a pixel per pulse; pulses sharing pixels shade them once.
            const int start = int(std::lround(xOf(pulse.Start)));
            const int end = std::max(int(std::lround(xOf(pulse.End))), start + 1);
            const int from = std::max(start, shadedTo);
            if (end > from)
                painter.fillRect(QRect(from, highY, end - from, lowY - highY), shade);
            shadedTo = std::max(shadedTo, end);
        }
        // The trace: a whole-pixel polyline that keeps at most three points per
        // pixel column, however many edges fall into it.
        QPolygon trace;
        // Active and inverted together give the low level; otherwise the row starts high when
        // active.
        bool level = row.ActiveAtStart != row.Inverted;
        trace << QPoint(layout.PlotLeft - 2, level ? highY : lowY);
        // Consecutive edges that land in the same pixel column are handled together. The trace
        // gets the level before the column, a point at the opposite level when more than one edge
        // falls there (so a short pulse stays visible), and the level after. For example, a rising
        // then falling edge from low gives (x,low), (x,high), (x,low).
        for (std::size_t e = 0; e < row.Edges.size();) {
            const int x = int(std::lround(xOf(row.Edges[e].Time)));
            const bool before = level;
            std::size_t inColumn = 0;
            for (; e < row.Edges.size() && int(std::lround(xOf(row.Edges[e].Time))) == x; ++e, ++inColumn)
                level = row.Edges[e].Rising;
            trace << QPoint(x, before ? highY : lowY);
            if (inColumn > 1)
                trace << QPoint(x, before ? lowY : highY);
            trace << QPoint(x, level ? highY : lowY);
        }
        trace << QPoint(layout.PlotRight + 2, level ? highY : lowY);
        // Two-pixel lines as filled rectangles: crisp, and the cheapest thing a
        // raster device draws (a stroked outline costs a hundred times more).
        for (qsizetype p = 1; p < trace.size(); ++p) {
            const QPoint from = trace[p - 1];
            const QPoint to = trace[p];
            painter.fillRect(QRect(std::min(from.x(), to.x()) - 1, std::min(from.y(), to.y()) - 1,
                                   std::abs(to.x() - from.x()) + 2, std::abs(to.y() - from.y()) + 2),
                             colour);
        }
        painter.restore();
    }

    // The cursor: a line at the mouse, the time above it, the nearest edges of the row under it.
    if (cursor && fCursorX >= layout.PlotLeft && fCursorX <= layout.PlotRight) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(kCursor, 1, Qt::DashLine));
        painter.drawLine(fCursorX, kAxisHeight, fCursorX, layout.Bottom);
        const QString time = TTimelineAxis::FormatTo(TimeAt(fCursorX), PixelTime());
        painter.setFont(fFonts[std::size_t(TextStyle::SmallBold)]);
        const int textWidth = painter.fontMetrics().horizontalAdvance(time) + 12;
        const QRect box(std::clamp(fCursorX - textWidth / 2, layout.PlotLeft, layout.PlotRight - textWidth), 6,
                        textWidth, kAxisHeight - 12);
        painter.fillRect(box, kCursor);
        painter.setPen(Qt::white);
        painter.drawText(box, Qt::AlignCenter, time);
        // fCursorRow came from an earlier layout, so it is checked again against the rows shown
        // now.
        if (fCursorRow >= 0 && fCursorRow < rows.size()) {
            const TimelineRow& row = *rows[fCursorRow];
            const int top = layout.RowTops[fCursorRow];
            const double t = TimeAt(fCursorX);
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setPen(QPen(kCursor, 1.2));
            painter.setBrush(ColourOf(row));
            // A negative index means there is no edge on that side. A marker sits on the lower
            // level line for a rising edge and on the upper one for a falling edge.
            for (const int index : {row.EdgeBefore(t), row.EdgeAfter(t)}) {
                if (index < 0)
                    continue;
                const TimelineEdge& edge = row.Edges[std::size_t(index)];
                const double y = top + (edge.Rising ? layout.RowHeight - 9 : 9);
                painter.drawEllipse(QPointF(xOf(edge.Time), y), 3.5, 3.5);
            }
        }
    }
    painter.restore();
}

void TTimingView::resizeEvent(QResizeEvent* event)
{
    // The timeline does not depend on the width, so a repaint is enough.
    QWidget::resizeEvent(event);
    update();
}

void TTimingView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // The window at press time is kept so each move shifts from it rather than from the previous
    // move, and rounding does not accumulate.
    fDragging = true;
    fDragX = int(event->position().x());
    fDragT0 = fT0;
    fDragT1 = fT1;
    setCursor(Qt::ClosedHandCursor);
}

void TTimingView::mouseMoveEvent(QMouseEvent* event)
{
    const int x = int(event->position().x());
    if (fDragging) {
        // For example, dragging 50 px right over a 500 px plot with a 10 µs span gives a 1 µs
        // shift, so the window moves 1 µs earlier.
        const double shift = double(x - fDragX) / PlotWidth() * (fDragT1 - fDragT0);
        SetView(fDragT0 - shift, fDragT1 - shift);
    }
    // Runs on every move, dragging or not, because mouse tracking is on.
    UpdateCursor(x, int(event->position().y()));
    update();
}

void TTimingView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && fDragging) {
        fDragging = false;
        setCursor(Qt::CrossCursor);
    }
}

void TTimingView::leaveEvent(QEvent* event)
{
    // fCursorX = -1 hides the cursor line and stops Recompute from updating the cursor text.
    fCursorX = -1;
    fCursorRow = -1;
    SetCursorText(QString());
    update();
    QWidget::leaveEvent(event);
}

void TTimingView::wheelEvent(QWheelEvent* event)
{
    // One wheel notch is 120 units. Fine-grained devices give fractions. A purely horizontal
    // scroll gives 0 and is left unaccepted.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0)
        return;
    if ((event->modifiers() & Qt::ShiftModifier) != 0) {
        // Shift pans 10% of the span per notch. Otherwise each notch zooms by 1.25 around the
        // pointer, so one notch up divides the span by 1.25.
        const double shift = (fT1 - fT0) * 0.1 * notches;
        SetView(fT0 - shift, fT1 - shift);
    } else {
        ZoomBy(std::pow(1.25, notches), int(event->position().x()));
    }
    event->accept();
}

void TTimingView::UpdateCursor(int x, int y)
{
    fCursorX = x;
    const QList<const TimelineRow*> rows = ShownRows();
    const bool section = std::any_of(rows.begin(), rows.end(),
                                     [](const TimelineRow* row) { return row->Kind == TimelineSignal::Output; });
    // Uses the fitted screen layout, so hit-testing matches what paintEvent draws.
    const Layout layout(rows, section, size(), true);
    // A negative y, as sent from Recompute, keeps the previously found row.
    if (y >= 0) {
        fCursorRow = -1;
        for (qsizetype i = 0; i < rows.size(); ++i)
            if (y >= layout.RowTops[i] && y < layout.RowTops[i] + layout.RowHeight)
                fCursorRow = int(i);
    }
    // Outside the plot, the text is cleared but fCursorX is kept. PaintInto then simply skips the
    // line.
    if (x < layout.PlotLeft || x > layout.PlotRight) {
        SetCursorText(QString());
        return;
    }
    const double t = TimeAt(x);
    const double pixel = PixelTime();
    QString text = QStringLiteral("t = ") + TTimelineAxis::FormatTo(t, pixel);
    if (fCursorRow >= 0 && fCursorRow < rows.size()) {
        const TimelineRow& row = *rows[fCursorRow];
        text += QStringLiteral("   \u2502   ") + row.Name + QStringLiteral(": ");
        // Each edge shows its direction arrow, its absolute time and its offset from t. A plus
        // sign is added only for edges at or after t.
        const auto describe = [&](int index) {
            const TimelineEdge& edge = row.Edges[std::size_t(index)];
            return (edge.Rising ? QStringLiteral("\u2191 ") : QStringLiteral("\u2193 ")) +
                   TTimelineAxis::Format(edge.Time) + QStringLiteral(" (") +
                   (edge.Time >= t ? QStringLiteral("+") : QString()) + TTimelineAxis::FormatTo(edge.Time - t, pixel) +
                   QStringLiteral(")");
        };
        const int before = row.EdgeBefore(t);
        const int after = row.EdgeAfter(t);
        if (row.Unknown)
            text += kUnknownLabel;
        else if (row.Dense)
            text += QStringLiteral("too many edges in view");
        else if (before < 0 && after < 0)
            text += QStringLiteral("no edge in view");
        else {
            QStringList parts;
            if (before >= 0)
                parts.append(QStringLiteral("previous edge ") + describe(before));
            if (after >= 0)
                parts.append(QStringLiteral("next edge ") + describe(after));
            text += parts.join(QStringLiteral(", "));
        }
    }
    SetCursorText(text);
}

void TTimingView::SetCursorText(const QString& text)
{
    // Emits only on a real change, so moves that give the same text send no signal.
    if (text == fCursorText)
        return;
    fCursorText = text;
    emit CursorTextChanged(text);
}
