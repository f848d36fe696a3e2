#pragma once

#include <QFont>

// Every caption of the panel is drawn in Tahoma at a pixel height. Debian
// ships a metric-compatible Tahoma with Wine's fonts, outside fontconfig's
// search path, so the program registers it itself before building a window.
class TahomaFont {
public:
    // Makes "Tahoma" known to the font database: a no-op when fontconfig
    // already has it, otherwise the first of the known font files that loads.
    static void Register();
    // Tahoma, regular, black as the palette gives it, at the given pixel height.
    static QFont At(int PixelHeight);
};
