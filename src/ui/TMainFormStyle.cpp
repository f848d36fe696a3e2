#include "ui/TMainFormStyle.h"

#include "ui/TCheckListBox.h"

#include <QComboBox>
#include <QProxyStyle>
#include <QStyleOptionComboBox>

#include <algorithm>

namespace {

// The design's drop-downs are as narrow as 85 pixels and its multiplexer
// cells 30: the platform style's margins, made for wider controls, leave too
// little of that for the text.
class TCompactStyle : public QProxyStyle {
public:
    // Left of the text in a drop-down, inside its frame.
    static constexpr int ComboTextLeft = 2;
    // Half the drop-down arrow's glyph, and the space kept between it and
    // the text.
    static constexpr int ArrowHalfWidth = 4;
    static constexpr int ArrowGap = 1;
    // The check mark of a multiplexer letter.
    static constexpr int ListIndicator = 11;

    QRect subControlRect(ComplexControl Control, const QStyleOptionComplex* Option, SubControl Sub,
                         const QWidget* Widget) const override
    {
        QRect rect = QProxyStyle::subControlRect(Control, Option, Sub, Widget);
        if (Control == CC_ComboBox && Sub == SC_ComboBoxEditField) {
            const QRect arrow = QProxyStyle::subControlRect(Control, Option, SC_ComboBoxArrow, Widget);
            rect.setLeft(Option->rect.left() + ComboTextLeft);
            // The arrow is a small glyph in the middle of a wide button
            // area: the text may run to a little short of the glyph.
            rect.setRight(std::max(rect.left(), arrow.center().x() - ArrowHalfWidth - ArrowGap));
        }
        return rect;
    }

    int pixelMetric(PixelMetric Metric, const QStyleOption* Option, const QWidget* Widget) const override
    {
        if (qobject_cast<const TCheckListBox*>(Widget) != nullptr) {
            if (Metric == PM_FocusFrameHMargin)
                return 0;
            if (Metric == PM_IndicatorWidth || Metric == PM_IndicatorHeight)
                return ListIndicator;
        }
        return QProxyStyle::pixelMetric(Metric, Option, Widget);
    }
};

} // namespace

QString TMainFormStyle::GroupBoxSheet()
{
    // The frame line runs through the middle of the caption; children keep
    // the coordinates they are given, measured from the group's top-left.
    // The input clock level's caption is the one that is nearly as wide as
    // its group: it starts closer to the corner.
    return QStringLiteral("QGroupBox { border: 1px solid palette(mid); border-radius: 0px; margin-top: 0.5em; }"
                          "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
                          " left: 7px; padding: 0px 2px; }"
                          "QGroupBox#InputClockLevelGrp::title { left: 2px; padding: 0px 1px; }");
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

void TMainFormStyle::FitTexts(QWidget* Client)
{
    auto* style = new TCompactStyle;
    style->setParent(Client);
    // The open lists need nothing: the toolkit makes them as wide as their
    // widest entry.
    for (QComboBox* combo : Client->findChildren<QComboBox*>())
        combo->setStyle(style);
    for (TCheckListBox* list : Client->findChildren<TCheckListBox*>())
        list->setStyle(style);
}
