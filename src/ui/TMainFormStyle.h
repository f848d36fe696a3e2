#pragma once

#include <QString>

// The style sheets that give the window's group frames and page controls
// their classic look: thin etched frames with the caption on the top line,
// and page tabs drawn as push buttons, the shown page's button pressed in.
class TMainFormStyle {
public:
    static QString GroupBoxSheet();
    static QString PageControlSheet();
};
