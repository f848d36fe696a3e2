#pragma once

#include <QRect>
#include <QSize>

// Where a window opened from another goes: beside it, and never partly off
// the screen. All rectangles are frame rectangles (title bar and border
// included) in the desktop's coordinates; `area` is the screen's available
// geometry (without task bars and docks).
//
// The window keeps `size`, cut down to the area where it is larger. It goes
// to the right of `anchor`, `gap` pixels away, if it fits there; else to the
// left; else it overlaps the anchor, against the edge of the area on the side
// with more room. Its top is the anchor's top, moved down or up as far as
// needed to stay inside the area.
QRect PlaceBeside(const QRect& anchor, const QSize& size, const QRect& area, int gap);
