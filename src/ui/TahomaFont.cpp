#include "ui/TahomaFont.h"

#include <QFontDatabase>
#include <QStringList>

void TahomaFont::Register()
{
    const QString family = QStringLiteral("Tahoma");
    if (QFontDatabase::families().contains(family, Qt::CaseInsensitive))
        return;
    // Wine's metric-compatible Tahoma (package fonts-wine) and the usual places
    // a copy of the Windows font is found on other systems.
    const QStringList candidates = {
        QStringLiteral("/usr/share/wine/fonts/tahoma.ttf"),
        QStringLiteral("/usr/share/fonts/truetype/wine/tahoma.ttf"),
        QStringLiteral("/usr/share/fonts/TTF/tahoma.ttf"),
        QStringLiteral("/Library/Fonts/Tahoma.ttf"),
    };
    for (const QString& path : candidates) {
        if (QFontDatabase::addApplicationFont(path) >= 0) {
            // The bold face is optional; the regular one is what the window uses.
            QString bold = path;
            bold.replace(QStringLiteral("tahoma.ttf"), QStringLiteral("tahomabd.ttf"));
            QFontDatabase::addApplicationFont(bold);
            return;
        }
    }
}

QFont TahomaFont::At(int PixelHeight)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(PixelHeight);
    return font;
}
