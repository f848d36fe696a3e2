#pragma once

#include "settings/SystemSettings.h"
#include "settings/TChannelState.h"
#include "settings/Timeline.h"

#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QWidget>

#include <array>

class QPainter;

// The drawing of the timing diagram: a label column, a time axis and one row
// per shown signal, zoomed with the wheel, panned by dragging, with a cursor
// line that reads the time and the nearest edges. It draws the same picture
// on the screen and into an exported file (Render).
class TTimingView : public QWidget {
    Q_OBJECT

public:
    explicit TTimingView(QWidget* parent = nullptr);

    // The settings drawn; the view keeps its zoom unless it still shows the
    // fitted span, in which case it fits the new settings. The rows that
    // depend on settings `unread` names are marked as not read, not drawn.
    void SetSettings(const SystemSettings& system, const TChannelStateArray& channels, int channelCount,
                     const TimelineUnread& unread = {});
    void SetPeriods(int periods);
    int Periods() const { return fPeriods; }
    void SetShowOutputs(bool show);
    bool ShowOutputs() const { return fShowOutputs; }
    // Disabled channels (and their outputs) hidden instead of greyed.
    void SetHideDisabled(bool hide);
    bool HideDisabled() const { return fHideDisabled; }

    void Fit();
    // Zooms by `factor` (above 1: closer) keeping the time under `x` in place;
    // x < 0 zooms around the middle.
    void ZoomBy(double factor, int x = -1);
    double ViewStart() const { return fT0; }
    double ViewEnd() const { return fT1; }
    void SetView(double t0, double t1);

    const Timeline& Current() const { return fTimeline; }
    // The rows drawn, top to bottom.
    QList<const TimelineRow*> ShownRows() const;
    QString CursorText() const { return fCursorText; }

    // Draws the whole diagram into `size`, as on the screen but without the
    // cursor (for pictures).
    void Render(QPainter& painter, const QSize& size) const;
    // The height that shows every row without scrolling.
    int ContentHeight() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void CursorTextChanged(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    struct Layout;
    enum class TextStyle { Small = 0, SmallBold = 1, Name = 2 };

    void Recompute();
    void UpdateCursor(int x, int y);
    void SetCursorText(const QString& text);
    double TimeAt(int x) const;
    // The time one pixel of the plot spans.
    double PixelTime() const;
    int PlotWidth() const;
    QString ModeText(const TimelineRow& row) const;
    QStringList LabelLines(const TimelineRow& row) const;
    void PaintInto(QPainter& painter, const QSize& size, bool cursor) const;
    // Draws a label elided to the box; texts are laid out once and kept.
    void DrawText(QPainter& painter, TextStyle style, const QRect& box, Qt::Alignment align, const QString& text) const;

    SystemSettings fSystem;
    TChannelStateArray fChannels{};
    int fChannelCount = 0;
    TimelineUnread fUnread;
    int fPeriods = 1;
    bool fShowOutputs = false;
    bool fHideDisabled = false;
    // The fitted span is followed as settings change until the operator zooms or pans.
    bool fFollowFit = true;
    double fT0 = 0;
    double fT1 = 1e-6;
    Timeline fTimeline;
    int fCursorX = -1;
    int fCursorRow = -1;
    QString fCursorText;
    bool fDragging = false;
    int fDragX = 0;
    double fDragT0 = 0;
    double fDragT1 = 0;
    std::array<QFont, 3> fFonts;
    mutable QHash<QString, QStaticText> fTexts;
};
