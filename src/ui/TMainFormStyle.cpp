#include "ui/TMainFormStyle.h"

QString TMainFormStyle::GroupBoxSheet()
{
    // The frame line runs through the middle of the caption; children keep
    // the coordinates they are given, measured from the group's top-left.
    return QStringLiteral("QGroupBox { border: 1px solid palette(mid); border-radius: 0px; margin-top: 0.5em; }"
                          "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
                          " left: 7px; padding: 0px 2px; }");
}

QString TMainFormStyle::PageControlSheet()
{
    return QStringLiteral(
        "QTabWidget::pane { border: none; }"
        "QTabBar::tab { background: palette(button); padding: 2px 8px; margin: 3px 3px 3px 0px;"
        " border: 1px solid; border-color: palette(light) palette(dark) palette(dark) palette(light); }"
        "QTabBar::tab:selected { background: palette(midlight);"
        " border-color: palette(dark) palette(light) palette(light) palette(dark); }"
        "QTabBar::tab:disabled { color: palette(mid); }");
}
