#pragma once

#include <QString>

class QWidget;

// The style sheets that give the window's group frames and page controls
// their classic look: thin etched frames with the caption on the top line,
// and page tabs drawn as push buttons, the shown page's button pressed in.
class TMainFormStyle {
public:
    static QString GroupBoxSheet();
    static QString PageControlSheet();
    // Makes the texts fit the controls the window's design sizes, without
    // moving or resizing one: the drop-downs draw their text from closer to
    // the frame and up to the arrow glyph, and the multiplexer lists draw a
    // smaller check mark with less space around it. Call once the window's
    // controls exist.
    static void FitTexts(QWidget* Client);
};
