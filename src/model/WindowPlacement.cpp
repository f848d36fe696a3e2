#include "model/WindowPlacement.h"

#include <algorithm>

QRect PlaceBeside(const QRect& anchor, const QSize& size, const QRect& area, int gap)
{
    const int width = std::clamp(size.width(), 0, area.width());
    const int height = std::clamp(size.height(), 0, area.height());
    const int top = std::clamp(anchor.top(), area.top(), area.top() + area.height() - height);

    // QRect's right() is the last pixel inside, so the room is counted from
    // left() + width(), the first pixel past it.
    const int areaEnd = area.left() + area.width();
    const int rightOfAnchor = anchor.left() + anchor.width() + gap;
    if (rightOfAnchor + width <= areaEnd)
        return {rightOfAnchor, top, width, height};
    const int leftOfAnchor = anchor.left() - gap - width;
    if (leftOfAnchor >= area.left())
        return {leftOfAnchor, top, width, height};
    const int roomRight = areaEnd - (anchor.left() + anchor.width());
    const int roomLeft = anchor.left() - area.left();
    const int left = roomRight >= roomLeft ? areaEnd - width : area.left();
    return {left, top, width, height};
}
