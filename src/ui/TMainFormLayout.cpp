// The composition of the main window: every control at its design place with
// its design values, and each control's event bound to its handler. The
// handlers are bound after the design values have been written, so building
// the window raises none of them.

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMovie>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>

#include "ui/ChannelPageTable.h"
#include "ui/CommandTerminal.h"
#include "ui/JpegImage.h"
#include "ui/TCheckListBox.h"
#include "ui/TMainForm.h"
#include "ui/TMainFormStyle.h"
#include "ui/TPlusSpinEdit.h"
#include "ui/TahomaFont.h"

#include "model/ControlUnits.h"
#include "model/ModelRanges.h"

namespace {

// Each spin edit sets this size itself in MakeSpin. An explicit setFont marks the widget with
// Qt::WA_SetFont, so GiveContainerFonts later leaves spin edits at 15 pixels whatever their group
// uses.
constexpr int SpinEditFontPixels = 15;

// The hint of a control: shown as a tooltip only where the design says so;
// every hint is kept in the "Hint" property all the same.
void SetHint(QWidget* Control, const char* Hint, bool Shown)
{
    const QString hint = QString::fromLatin1(Hint);
    // The text is stored as a dynamic property even when Shown is false. Code that reads
    // property("Hint") finds every hint, not just the ones shown as tooltips.
    Control->setProperty("Hint", hint);
    if (Shown)
        Control->setToolTip(hint);
}

// FontPixels 0 gives the group no font of its own. GiveContainerFonts then writes in its
// container's font. A positive size becomes the font that this group's own children inherit.
QGroupBox* MakeGroup(QWidget* Parent, const QString& Name, const char* Caption, const QRect& Rect, int FontPixels = 0)
{
    auto* group = new QGroupBox(QString::fromLatin1(Caption), Parent);
    group->setObjectName(Name);
    group->setGeometry(Rect);
    if (FontPixels > 0)
        group->setFont(TahomaFont::At(FontPixels));
    return group;
}

// A selection-only list: the program selects entries without raising a
// handler (handlers hang on `activated`). Without an initial entry the design
// text is shown until an entry is chosen.
QComboBox* MakeCombo(QWidget* Parent, const QString& Name, const QRect& Rect, const TComboDesign& Design)
{
    auto* combo = new QComboBox(Parent);
    combo->setObjectName(Name);
    // Set before the items, or adding the first item would select it.
    if (Design.InitialItem < 0)
        combo->setPlaceholderText(QString::fromLatin1(Design.Text));
    for (const char* item : Design.Items)
        combo->addItem(QString::fromLatin1(item));
    // With InitialItem -1 nothing is selected and currentIndex stays -1, so the placeholder text
    // shows. Any other value selects that entry. The QComboBox::activated signal only fires on a
    // user choice, so this selection reaches no handler.
    combo->setCurrentIndex(Design.InitialItem);
    // The design text reads like a chosen entry, not like a greyed hint.
    QPalette palette = combo->palette();
    // Active and Inactive are set in a loop. The Disabled group is set separately so that a
    // disabled list shows its design text in the disabled text colour.
    for (const auto group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::PlaceholderText, palette.color(group, QPalette::ButtonText));
    palette.setColor(QPalette::Disabled, QPalette::PlaceholderText,
                     palette.color(QPalette::Disabled, QPalette::ButtonText));
    combo->setPalette(palette);
    // All the designs in this file pass a height of 0. For example, QRect(10, 22, 155, 0) gives a
    // combo 155 wide with the style's natural sizeHint height.
    const int height = Rect.height() > 0 ? Rect.height() : combo->sizeHint().height();
    combo->setGeometry(Rect.x(), Rect.y(), Rect.width(), height);
    return combo;
}

// Overload that takes the name as a Latin-1 literal, for the system pages where names are fixed.
QComboBox* MakeCombo(QWidget* Parent, const char* Name, const QRect& Rect, const TComboDesign& Design)
{
    return MakeCombo(Parent, QString::fromLatin1(Name), Rect, Design);
}

// A spin edit with its stored properties in the order the control expects
// them: placement, AutoSize, border, Decimals, Increment, MaxValue, MinValue,
// Value, separator; then the font.
TPlusSpinEdit* MakeSpin(QWidget* Parent, const QString& Name, const QRect& Rect, const TSpinDesign& Design)
{
    auto* spin = new TPlusSpinEdit(Parent);
    spin->setObjectName(Name);
    // The unit is looked up from the object name, so the name must already be final here. The
    // channel pages pass stem plus digit.
    spin->setUnit(ControlUnit(Name));
    // Placement goes through the control's own SetBounds rather than setGeometry, as the first
    // stored property.
    spin->SetBounds(Rect.x(), Rect.y(), Rect.width(), Rect.height());
    spin->setAutoSize(false);
    spin->setBorderStyle(Design.Border ? TBorderStyle::bsSingle : TBorderStyle::bsNone);
    spin->setDecimals(Design.Decimals);
    spin->setIncrement(Design.Increment);
    spin->setMaxValue(Design.MaxValue);
    spin->setMinValue(Design.MinValue);
    spin->setValue(Design.Value);
    // When grouping is on, the thousands separator is a comma. Otherwise a null QChar is passed.
    spin->setThousandSeparator(Design.Grouped ? QChar(u',') : QChar());
    spin->setFont(TahomaFont::At(SpinEditFontPixels));
    // Qt::TabFocus lets Tab reach the field but stops a mouse click from focusing it.
    spin->setFocusPolicy(Qt::TabFocus);
    return spin;
}

TPlusSpinEdit* MakeSpin(QWidget* Parent, const char* Name, const QRect& Rect, const TSpinDesign& Design)
{
    return MakeSpin(Parent, QString::fromLatin1(Name), Rect, Design);
}

// The checked state is written before any handler is bound, so the toggled signal raised here goes
// nowhere.
QCheckBox* MakeCheck(QWidget* Parent, const QString& Name, const char* Caption, const QRect& Rect, bool Checked)
{
    auto* check = new QCheckBox(QString::fromLatin1(Caption), Parent);
    check->setObjectName(Name);
    check->setGeometry(Rect);
    check->setChecked(Checked);
    return check;
}

// A label that reaches to the right edge of its group, so that the longer
// texts written at run time are not cut.
QLabel* MakeLabel(QWidget* Parent, const char* Name, const char* Caption, QPoint At)
{
    auto* label = new QLabel(QString::fromLatin1(Caption), Parent);
    label->setObjectName(QString::fromLatin1(Name));
    // Width is the parent's width less the x offset less 4 pixels. In SystemInfoGrp, 163 wide, a
    // label at x 16 gets 163 − 16 − 4 = 143 pixels. Height follows the design caption. The
    // parent's geometry must be set before this runs.
    label->setGeometry(At.x(), At.y(), Parent->width() - At.x() - 4, label->sizeHint().height());
    return label;
}

// A control without a font of its own takes its container's. Qt's own font
// inheritance does not survive the style sheets of the frames and page
// controls, so every control gets its container's font written explicitly,
// containers before the controls inside them.
void GiveContainerFonts(QWidget* Container)
{
    // Only direct children are visited here. The recursion below walks deeper after the child's
    // own font is settled, so each level hands the font it ends up with to the level below.
    for (QObject* child : Container->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        // Top-level windows parented here keep their own fonts.
        if (widget == nullptr || widget->isWindow())
            continue;
        // Widgets with an explicit font keep it and pass it on. For example, Systemgrp at 13
        // pixels gives 13 to PulseModeGrp, which gives it to SystemModeSel, while a spin edit
        // keeps its 15.
        if (!widget->testAttribute(Qt::WA_SetFont))
            widget->setFont(Container->font());
        GiveContainerFonts(widget);
    }
}

QTabWidget* MakePageControl(QWidget* Parent, const char* Name, const QRect& Rect)
{
    auto* pages = new QTabWidget(Parent);
    pages->setObjectName(QString::fromLatin1(Name));
    pages->setGeometry(Rect);
    // Without scroll buttons every tab is laid out at once. Non-expanding tabs keep their text
    // width instead of stretching across the bar.
    pages->setUsesScrollButtons(false);
    pages->tabBar()->setExpanding(false);
    pages->setStyleSheet(TMainFormStyle::PageControlSheet());
    return pages;
}

QWidget* AddPage(QTabWidget* Pages, const char* Name, const char* Caption)
{
    // The page is created without a parent; addTab reparents it into the tab widget, which then
    // owns it.
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(Name));
    Pages->addTab(page, QString::fromLatin1(Caption));
    return page;
}

// The next page of a page control that the operator can open (shown and
// enabled), in direction Step, round the end; the current page when there is
// none.
void StepPage(QTabWidget* Pages, int Step)
{
    // Passing count < 1 makes the loop below run zero times, so an empty control is left alone.
    const int count = Pages->count();
    int index = Pages->currentIndex();
    for (int pass = 0; pass < count; ++pass) {
        // Adding count keeps the value non-negative, because C++ % keeps the sign of a negative
        // left side. With 4 pages, stepping −1 from 0 gives (0 − 1 + 4) % 4 = 3, and stepping +1
        // from 3 gives 0. This holds for steps of magnitude up to count.
        index = (index + Step + count) % count;
        // The last pass lands back on the starting index. If that page qualifies it is simply
        // reselected, so no change is made.
        if (Pages->isTabEnabled(index) && Pages->isTabVisible(index)) {
            Pages->setCurrentIndex(index);
            return;
        }
    }
}

// Ctrl+Tab and Ctrl+PgDn open the next page, Ctrl+Shift+Tab and Ctrl+PgUp the
// previous one, while the focus is on the page control or a control of its
// pages, as in other Qt programs. A focused control of the old page hands the
// focus to the new page.
void BindPageKeys(QTabWidget* Pages)
{
    const auto bind = [Pages](const QKeySequence& Keys, int Step) {
        auto* shortcut = new QShortcut(Keys, Pages);
        // With this context the shortcut fires only while the focus is on Pages or one of its
        // descendants. The two page controls therefore do not steal each other's keys.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        // Pages is the context object, so the connection goes away with the page control.
        QObject::connect(shortcut, &QShortcut::activated, Pages, [Pages, Step] { StepPage(Pages, Step); });
    };
    bind(QKeySequence(Qt::CTRL | Qt::Key_Tab), 1);
    bind(QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1);
    // Qt reports Shift+Tab as Key_Backtab, so the backward Tab binding must name Backtab rather
    // than Tab.
    bind(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1);
    bind(QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1);
}

} // namespace

void TMainForm::BuildWindow()
{
    // A fixed-size client area gives the window a content size that the layout coordinates below
    // rely on.
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    client->setFixedSize(ClientWidth, ClientHeight);
    // A style sheet on the client cascades to every group box beneath it.
    client->setStyleSheet(TMainFormStyle::GroupBoxSheet());
    setCentralWidget(client);

    // Each builder fills in the member pointers that the tab order below reads. The builders must
    // run before the order list is built.
    BuildBannerStrip(client);
    BuildSystemOptions(client);
    BuildChannels(client);
    BuildTerminal(client);
    BuildSystemInfo(client);
    BuildMainMenu();
    // The fonts are written once everything exists, so controls created by any builder are
    // reached.
    GiveContainerFonts(this);
    // Runs after the fonts are written, so it works on the fonts the controls will actually show.
    TMainFormStyle::FitTexts(client);

    // Tab walks the window in reading order: the Run/Stop button, then each
    // page control's tabs and the controls of its pages, column by column
    // from the left and down each column, then the terminal. Controls of the
    // pages not shown are passed over.
    QList<QWidget*> order{RunStopbtn,           SystemPageControl->tabBar(),
                          SystemModeSel,        PeriodAdj,
                          SysBurstAdj,          AutoStartEnbl,
                          SysDutyOnAdj,         SysDutyOffAdj,
                          TrigModeSel,          TriggerEdgeSel,
                          TrigThresholdAdj,     GateModeSel,
                          GateLogicSel,         GateThresholdAdj,
                          ShotCountEnbl,        ClearShotCount,
                          ExternalInputClkSel,  ExternalInputClkOptionSel,
                          InputClockRateAdj,    InputClockLevelAdj,
                          ExternalOutputClkSel, ChPageControl->tabBar()};
    // Channel controls join the order by channel, then by table row. For example, "ChDelayAdj"
    // plus "2" finds ChDelayAdj2. A row with no control for a channel is skipped.
    for (int channel = 1; channel <= ChannelPageTable::ChannelCount; ++channel) {
        const QString digit = QString::number(channel);
        for (const TChannelRow& row : ChannelPageTable::Rows()) {
            // findChild searches recursively from the window, so controls nested inside channel
            // groups are found.
            if (auto* control = findChild<QWidget*>(QString::fromLatin1(row.ControlStem) + digit))
                order.append(control);
        }
    }
    order << SendEdit << SendBtn << ResponseList;
    // Each pair links one stop to the next, building a single chain through the whole list in
    // order.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
    // The tabs are the page control's stop. The control itself, which hands
    // its focus on to them, would be a second stop where creation put it,
    // leading back to the tabs and cutting the circle short before the
    // Run/Stop button.
    for (QTabWidget* pages : {SystemPageControl, ChPageControl}) {
        // Clearing the proxy as well as the policy leaves the tab bar as the only focus stop for
        // each page control.
        pages->setFocusProxy(nullptr);
        pages->setFocusPolicy(Qt::NoFocus);
    }

    BindPageKeys(SystemPageControl);
    BindPageKeys(ChPageControl);
}

void TMainForm::BuildBannerStrip(QWidget* Client)
{
    BlueBanner = new QLabel(Client);
    BlueBanner->setObjectName(QStringLiteral("BlueBanner"));
    // The x of −1 places the banner one pixel left of the client edge.
    BlueBanner->setGeometry(-1, 0, 615, 72);
    BlueBanner->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const QImage banner = JpegImage::Load(QStringLiteral(":/ui/banner.jpg"));
    // If the image cannot be loaded the label stays empty and the rest of the strip is unaffected.
    if (!banner.isNull())
        BlueBanner->setPixmap(QPixmap::fromImage(banner));

    PulseAnimate = new QLabel(Client);
    PulseAnimate->setObjectName(QStringLiteral("PulseAnimate"));
    PulseAnimate->setGeometry(452, 0, 57, 41);
    PulseAnimate->setScaledContents(true);
    // The movie is parented to the window, not the label, so the window owns it. ShowRunState
    // starts and stops it.
    PulseMovie = new QMovie(QStringLiteral(":/ui/running.gif"), QByteArray("gif"), this);
    PulseMovie->setObjectName(QStringLiteral("PulseMovie"));
    // CacheAll keeps every decoded frame, so stopping and restarting replays from memory.
    PulseMovie->setCacheMode(QMovie::CacheAll);
    // A speed of 200 percent plays the animation at twice its recorded rate.
    PulseMovie->setSpeed(200);
    PulseAnimate->setMovie(PulseMovie);
    // Frame 0 is loaded so the label holds a picture even before the movie first starts.
    PulseMovie->jumpToFrame(0);
    // Shown and animated only while the generator runs.
    PulseAnimate->hide();

    // The caption starts as "Run", matching ShowRunState(false) and the RunningShown flag, which
    // is false until SystemStart sets it.
    RunStopbtn = new QPushButton(QStringLiteral("Run"), Client);
    RunStopbtn->setObjectName(QStringLiteral("RunStopbtn"));
    RunStopbtn->setGeometry(524, 0, 95, 68);
    RunStopbtn->setFont(TahomaFont::At(21));
    SetHint(RunStopbtn, "Starts(arms) or stops(disarms) the system", true);
    // RunStopbtnClick picks SystemStart or SystemStop from the RunningShown flag, not from the
    // button text.
    connect(RunStopbtn, &QPushButton::clicked, this, &TMainForm::RunStopbtnClick);
}

void TMainForm::BuildSystemOptions(QWidget* Client)
{
    SystemOptions = MakeGroup(Client, QStringLiteral("SystemOptions"), "", QRect(0, 70, 619, 247));
    // The page control sits 4 pixels above the top of its captionless group, so the tabs overlap
    // the frame's top edge.
    SystemPageControl = MakePageControl(SystemOptions, "SystemPageControl", QRect(0, -4, 616, 239));
    // The 16-pixel font reaches the pages through GiveContainerFonts. Systemgrp sets 13 pixels of
    // its own, so the controls inside it get 13.
    SystemPageControl->setFont(TahomaFont::At(16));
    SystemPage = AddPage(SystemPageControl, "SystemPage", "System Options");
    AdditionalPage = AddPage(SystemPageControl, "AdditionalPage", "Additional Options");
    BuildSystemPage(SystemPage);
    BuildAdditionalPage(AdditionalPage);
    SystemPageControl->setCurrentIndex(0);
}

void TMainForm::BuildSystemPage(QWidget* Page)
{
    using namespace ControlLimits;
    // One design is shared by the burst, duty-on and duty-off spin edits. Each MakeSpin call reads
    // from it, so the three start alike.
    const TSpinDesign counts{0, 1, CountMin, SystemCountMax, SystemCountMax};
    const TSpinDesign threshold{2, 0.01, ThresholdMin, ThresholdMax, 2.5};

    Systemgrp = MakeGroup(Page, QStringLiteral("Systemgrp"), "System", QRect(0, 0, 606, 203), 13);

    PulseModeGrp = MakeGroup(Systemgrp, QStringLiteral("PulseModeGrp"), "Pulse Mode", QRect(9, 20, 175, 55));
    // This list starts with entry 0 selected. The trigger and gate lists below pass −1 and show
    // their design text with no entry selected.
    SystemModeSel = MakeCombo(PulseModeGrp, "SystemModeSel", QRect(10, 22, 155, 0),
                              {{"Continuous", "Single Shot", "Burst", "Duty Cycle"}, 0, "Continuous"});

    PeriodGrp = MakeGroup(Systemgrp, QStringLiteral("PeriodGrp"), "Period", QRect(9, 78, 175, 55));
    SetHint(PeriodGrp, "Sets system pulse period", true);
    PeriodAdj = MakeSpin(PeriodGrp, "PeriodAdj", QRect(10, 20, 155, 25), {9, 1e-8, 2e-7, 1000, 1000});

    BurstCountGrp = MakeGroup(Systemgrp, QStringLiteral("BurstCountGrp"), "Burst Count", QRect(9, 133, 175, 55));
    SetHint(BurstCountGrp, "Sets number of burst counts when in system burst mode", true);
    SysBurstAdj = MakeSpin(BurstCountGrp, "SysBurstAdj", QRect(10, 20, 155, 25), counts);

    // A plain check box sits directly in Systemgrp; every other control on this page has a
    // captioned group of its own.
    AutoStartEnbl = MakeCheck(Systemgrp, QStringLiteral("AutoStartEnbl"), "Auto Start", QRect(226, 31, 86, 17), false);
    SetHint(AutoStartEnbl, "Sets system auto start (will start on power up)", true);

    DutyCycleGrp = MakeGroup(Systemgrp, QStringLiteral("DutyCycleGrp"), "Duty Cycle", QRect(190, 63, 154, 130));
    OnCountGrp = MakeGroup(DutyCycleGrp, QStringLiteral("OnCountGrp"), "On Counts", QRect(6, 15, 139, 55));
    SetHint(OnCountGrp, "Sets number of on counts when in system duty cycle mode", true);
    SysDutyOnAdj = MakeSpin(OnCountGrp, "SysDutyOnAdj", QRect(10, 18, 123, 25), counts);
    OffCountGrp = MakeGroup(DutyCycleGrp, QStringLiteral("OffCountGrp"), "Off Counts", QRect(6, 70, 139, 55));
    SetHint(OffCountGrp, "Sets number of off counts when in system duty cycle mode", true);
    SysDutyOffAdj = MakeSpin(OffCountGrp, "SysDutyOffAdj", QRect(10, 20, 121, 25), counts);

    Externalgrp =
        MakeGroup(Systemgrp, QStringLiteral("Externalgrp"), "External Trigger/Gate", QRect(350, 18, 251, 180));
    TriggerModeSelGrp =
        MakeGroup(Externalgrp, QStringLiteral("TriggerModeSelGrp"), "Trigger Mode", QRect(6, 15, 115, 55));
    TrigModeSel =
        MakeCombo(TriggerModeSelGrp, "TrigModeSel", QRect(9, 24, 100, 0), {{"Disabled", "Triggered"}, -1, "Disabled"});
    ExtTrigEdgeGrp = MakeGroup(Externalgrp, QStringLiteral("ExtTrigEdgeGrp"), "Trigger Edge", QRect(6, 69, 115, 55));
    TriggerEdgeSel =
        MakeCombo(ExtTrigEdgeGrp, "TriggerEdgeSel", QRect(9, 20, 100, 0), {{"Falling", "Rising"}, -1, "Falling"});
    ExtThresholdGrp =
        MakeGroup(Externalgrp, QStringLiteral("ExtThresholdGrp"), "Threshold (V)", QRect(6, 122, 115, 55));
    SetHint(ExtThresholdGrp, "Sets input trigger/gate threshold level", true);
    TrigThresholdAdj = MakeSpin(ExtThresholdGrp, "TrigThresholdAdj", QRect(10, 20, 100, 25), threshold);
    GateModeGrp = MakeGroup(Externalgrp, QStringLiteral("GateModeGrp"), "Gate Mode", QRect(127, 15, 115, 55));
    GateModeSel = MakeCombo(GateModeGrp, "GateModeSel", QRect(9, 22, 100, 0),
                            {{"Disabled", "Pulse Inhibit", "Output Inhibit", "Channel"}, -1, "Disabled"});
    GateLogicGrp = MakeGroup(Externalgrp, QStringLiteral("GateLogicGrp"), "Gate Logic", QRect(127, 69, 115, 55));
    GateLogicSel = MakeCombo(GateLogicGrp, "GateLogicSel", QRect(9, 20, 100, 0), {{"Low", "High"}, 0, "Low"});
    GateThresholdGrp =
        MakeGroup(Externalgrp, QStringLiteral("GateThresholdGrp"), "Threshold (V)", QRect(127, 122, 115, 55));
    SetHint(GateThresholdGrp, "Sets input gate threshold level", true);
    GateThresholdAdj = MakeSpin(GateThresholdGrp, "GateThresholdAdj", QRect(12, 20, 100, 25), threshold);

    connect(SystemModeSel, &QComboBox::activated, this, &TMainForm::SystemModeSelChange);
    connect(PeriodAdj, &TPlusSpinEdit::OnChange, this, &TMainForm::PeriodAdjChange);
    connect(SysBurstAdj, &TPlusSpinEdit::OnChange, this, &TMainForm::SysBurstAdjChange);
    // toggled fires on program changes as well as clicks, unlike the combos' activated. A later
    // setChecked from code therefore also reaches AutoStartEnblClick.
    connect(AutoStartEnbl, &QCheckBox::toggled, this, &TMainForm::AutoStartEnblClick);
    connect(SysDutyOnAdj, &TPlusSpinEdit::OnChange, this, &TMainForm::SysDutyOnAdjChange);
    connect(SysDutyOffAdj, &TPlusSpinEdit::OnChange, this, &TMainForm::SysDutyOffAdjChange);
    connect(TrigModeSel, &QComboBox::activated, this, &TMainForm::TrigModeSelChange);
    connect(TriggerEdgeSel, &QComboBox::activated, this, &TMainForm::TriggerEdgeSelClick);
    connect(TrigThresholdAdj, &TPlusSpinEdit::OnChange, this, &TMainForm::TrigThresholdAdjChange);
    connect(GateModeSel, &QComboBox::activated, this, &TMainForm::GateModeSelChange);
    connect(GateLogicSel, &QComboBox::activated, this, &TMainForm::GateLogicSelChange);
    connect(GateThresholdAdj, &TPlusSpinEdit::OnChange, this, &TMainForm::GateThresholdAdjChange);
}

void TMainForm::BuildAdditionalPage(QWidget* Page)
{
    // This page's groups use the 13-pixel captions of the System Options
    // page: the shot count label is exactly as wide as its design text at 13
    // pixels, and the page control's 16 pixels would cut the captions.
    constexpr int groupFont = 13;
    ShotCounterGrp =
        MakeGroup(Page, QStringLiteral("ShotCounterGrp"), "Shot Counter", QRect(10, 3, 131, 92), groupFont);
    // This hint is stored but not shown as a tooltip.
    SetHint(ShotCounterGrp, "System shot counter", false);
    ShotCountEnbl = MakeCheck(ShotCounterGrp, QStringLiteral("ShotCountEnbl"), "Enable", QRect(13, 21, 111, 17), false);
    ClearShotCount = new QPushButton(QStringLiteral("Clear"), ShotCounterGrp);
    ClearShotCount->setObjectName(QStringLiteral("ClearShotCount"));
    ClearShotCount->setGeometry(13, 42, 75, 21);
    // This label is built directly, not through MakeLabel, so it keeps a fixed 124-pixel width
    // inside its group.
    ShotCountlbl = new QLabel(QStringLiteral("Count: 4,294,967,296"), ShotCounterGrp);
    ShotCountlbl->setObjectName(QStringLiteral("ShotCountlbl"));
    ShotCountlbl->setGeometry(3, 69, 124, 16);

    ExternalInputClkGrp = MakeGroup(Page, QStringLiteral("ExternalInputClkGrp"), "External Input Clock",
                                    QRect(147, 3, 138, 196), groupFont);
    ExternalInputClkSel = MakeCombo(ExternalInputClkGrp, "ExternalInputClkSel", QRect(14, 21, 109, 0),
                                    {{"System Osc", "10 MHz Ext", "20 MHz Ext", "25 MHz Ext", "40 MHz Ext",
                                      "50 MHz Ext", "80 MHz Ext", "100 MHz Ext"},
                                     -1,
                                     "System Osc"});
    ExternalOptionGrp =
        MakeGroup(ExternalInputClkGrp, QStringLiteral("ExternalOptionGrp"), "External Option", QRect(8, 48, 123, 47));
    ExternalInputClkOptionSel = MakeCombo(ExternalOptionGrp, "ExternalInputClkOptionSel", QRect(6, 17, 109, 0),
                                          {{"Force", "Last"}, -1, "Force"});
    InputClockRateGrp =
        MakeGroup(ExternalInputClkGrp, QStringLiteral("InputClockRateGrp"), "Input Rate (MHz)", QRect(8, 95, 123, 48));
    // Whole steps of 1 with no decimals; the rate starts at 10.
    InputClockRateAdj =
        MakeSpin(InputClockRateGrp, "InputClockRateAdj", QRect(6, 16, 107, 25),
                 {0, 1, ControlLimits::InputClockRateMin, ControlLimits::InputClockRateMax, 10, false, true});
    InputClockLevelGrp = MakeGroup(ExternalInputClkGrp, QStringLiteral("InputClockLevelGrp"), "Input Clock Level (V)",
                                   QRect(8, 142, 125, 49));
    // The level starts at its lower limit, with two decimals in steps of 0.01.
    InputClockLevelAdj = MakeSpin(InputClockLevelGrp, "InputClockLevelAdj", QRect(6, 18, 108, 25),
                                  {2, 0.01, ControlLimits::InputClockLevelMin, ControlLimits::InputClockLevelMax,
                                   ControlLimits::InputClockLevelMin, false, true});

    ExternalOutputClkGrp = MakeGroup(Page, QStringLiteral("ExternalOutputClkGrp"), "External Output Clock",
                                     QRect(291, 3, 143, 60), groupFont);
    ExternalOutputClkSel = MakeCombo(ExternalOutputClkGrp, "ExternalOutputClkSel", QRect(14, 24, 103, 0),
                                     {{"To Pulse", "10 MHz", "11.11 MHz", "12.5 MHz", "14.2857 MHz", "16.67 MHz",
                                       "20 MHz", "25 MHz", "33.33 MHz", "50 MHz", "100 MHz"},
                                      -1,
                                      "To Pulse"});

    connect(ShotCountEnbl, &QCheckBox::toggled, this, &TMainForm::ShotCountEnblClick);
    connect(ClearShotCount, &QPushButton::clicked, this, &TMainForm::ClearShotCountClick);
    // These combos start with no selection, so the first user choice raises its handler even when
    // it picks the entry whose text was already showing.
    connect(ExternalInputClkSel, &QComboBox::activated, this, &TMainForm::ExternalInputClkSelChange);
    connect(ExternalInputClkOptionSel, &QComboBox::activated, this, &TMainForm::ExternalInputClkOptionSelChange);
    connect(InputClockRateAdj, &TPlusSpinEdit::OnChange, this, &TMainForm::InputClockRateAdjChange);
    connect(InputClockLevelAdj, &TPlusSpinEdit::OnChange, this, &TMainForm::InputClockLevelAdjChange);
    connect(ExternalOutputClkSel, &QComboBox::activated, this, &TMainForm::ExternalOutputClkSelChange);
}

void TMainForm::BuildChannels(QWidget* Client)
{
    // The 16-pixel group font reaches the channel pages, except where a channel group sets
    // ChannelPageTable::GroupFontPixels of its own.
    ChannelGrp = MakeGroup(Client, QStringLiteral("ChannelGrp"), "Channels", QRect(0, 317, 619, 270), 16);
    ChPageControl = MakePageControl(ChannelGrp, "ChPageControl", QRect(3, 25, 613, 265));
    // Pages are added in channel order from tab index 0, so channel N is tab N − 1, as
    // setTabEnabled assumes.
    for (int channel = 1; channel <= ChannelPageTable::ChannelCount; ++channel) {
        QWidget* page =
            AddPage(ChPageControl, ChannelPageTable::PageName(channel), ChannelPageTable::PageCaption(channel));
        BuildChannelPage(channel, page);
        // A disabled page still exists with all its controls. StepPage skips it, and the tab
        // cannot be opened.
        ChPageControl->setTabEnabled(channel - 1, ChannelPageTable::Differences(channel).PageEnabled);
    }
    ChPageControl->setCurrentIndex(0);
}

void TMainForm::BuildChannelPage(int Channel, QWidget* Page)
{
    const QString digit = QString::number(Channel);
    // A captionless frame per page named ChFrame plus the digit. Controls without a group of their
    // own go straight into it.
    auto* frame = MakeGroup(Page, QStringLiteral("ChFrame") + digit, "", ChannelPageTable::FrameRect);
    for (const TChannelRow& row : ChannelPageTable::Rows()) {
        QWidget* parent = frame;
        // A row with a group caption gets its own group named from GroupStem plus the digit. Its
        // control is placed inside that group rather than in the frame.
        if (row.GroupCaption != nullptr) {
            auto* group = MakeGroup(frame, QString::fromLatin1(row.GroupStem) + digit, row.GroupCaption, row.GroupRect,
                                    ChannelPageTable::GroupFontPixels);
            SetHint(group, row.GroupHint, ChannelPageTable::GroupHintShown(row, Channel));
            parent = group;
        }
        const QString name = QString::fromLatin1(row.ControlStem) + digit;
        // Both the rect and the spin design can differ per channel, so the table is asked with the
        // channel number, not just the row.
        const QRect rect = ChannelPageTable::ControlRect(row, Channel);
        QWidget* control = nullptr;
        switch (row.Kind) {
        case TControlKind::CheckBox:
            control = MakeCheck(parent, name, row.Caption, rect, row.Checked);
            break;
        case TControlKind::SpinEdit:
            control = MakeSpin(parent, name, rect, ChannelPageTable::SpinDesign(row, Channel));
            break;
        case TControlKind::ComboBox:
            control = MakeCombo(parent, name, rect, row.Combo);
            break;
        // The check list takes its entries from the row's combo item list and lays them out in 4
        // columns of 17-pixel items.
        case TControlKind::CheckListBox: {
            auto* list = new TCheckListBox(parent);
            list->setObjectName(name);
            list->setGeometry(rect);
            list->setColumns(4);
            list->setItemHeight(17);
            QStringList items;
            for (const char* item : row.Combo.Items)
                items << QString::fromLatin1(item);
            list->AddItems(items);
            control = list;
            break;
        }
        }
        // The per-channel text is converted to Latin-1 bytes only to fit SetHint's const char*
        // parameter. The temporary lasts until the end of the full expression, and SetHint copies
        // it into a QString before returning.
        if (*row.ControlHint != '\0')
            SetHint(control, ChannelPageTable::ControlHint(row, Channel).toLatin1().constData(), true);
    }

    // Bind the handlers of this page's controls, one handler per kind of control.
    const auto spin = [&](const char* Stem, void (TMainForm::*Handler)()) {
        // The search is limited to this page, so each channel binds only its own controls. A stem
        // with no control on this page binds nothing.
        if (auto* control = Page->findChild<TPlusSpinEdit*>(QString::fromLatin1(Stem) + digit))
            connect(control, &TPlusSpinEdit::OnChange, this, Handler);
    };
    const auto combo = [&](const char* Stem, void (TMainForm::*Handler)()) {
        if (auto* control = Page->findChild<QComboBox*>(QString::fromLatin1(Stem) + digit))
            connect(control, &QComboBox::activated, this, Handler);
    };
    // toggled also fires when code sets the check state, so later program changes reach
    // SetChEnableState too.
    if (auto* check = Page->findChild<QCheckBox*>(QStringLiteral("ChEnablebox") + digit))
        connect(check, &QCheckBox::toggled, this, &TMainForm::SetChEnableState);
    // All channels bind the same member function for a given stem, so one handler serves every
    // channel's copy of that control.
    spin("ChDelayAdj", &TMainForm::SetChannelDelay);
    spin("ChWidthAdj", &TMainForm::SetChannelWidth);
    combo("ChOutputModeSel", &TMainForm::SetChannelOuputMode);
    spin("ChAmplitudeAdj", &TMainForm::SetChAmplitude);
    combo("ChModeSel", &TMainForm::SetChannelMode);
    spin("ChBurstAdj", &TMainForm::SetChannelBurst);
    spin("ChWaitCountAdj", &TMainForm::SetChannelWaitCount);
    combo("ChSyncSourceSel", &TMainForm::SetChannelSyncSource);
    combo("ChPolaritySel", &TMainForm::SetChannelPolarity);
    spin("ChDutyOnAdj", &TMainForm::SetChannelDCOn);
    spin("ChDutyOffAdj", &TMainForm::SetChannelDCOff);
    combo("ChGateModeSel", &TMainForm::SetChannelGateMode);
    if (auto* list = Page->findChild<TCheckListBox*>(QStringLiteral("MuxSelect") + digit))
        connect(list, &TCheckListBox::OnClick, this, &TMainForm::SetChannelMux);
}

void TMainForm::BuildTerminal(QWidget* Client)
{
    TerminalBoxgrp =
        MakeGroup(Client, QStringLiteral("TerminalBoxgrp"), "Command Terminal", QRect(0, 590, 456, 121), 11);
    SetHint(TerminalBoxgrp, "Send and receive commands directly to unit", true);
    // The terminal builds its own edit, button and list. The form keeps aliases to them, which the
    // tab order in BuildWindow uses.
    Terminal = new CommandTerminal(TerminalBoxgrp);
    SendEdit = Terminal->SendEdit;
    SendBtn = Terminal->SendBtn;
    ResponseList = Terminal->ResponseList;
    // SendBtnClick calls Terminal->Send, which hands the line out through LineEntered.
    connect(SendBtn, &QPushButton::clicked, this, &TMainForm::SendBtnClick);
    // SendEditKeyPress clears the key through its reference parameter to consume it. A direct
    // connection runs it in the emitter's call, so the terminal sees the cleared key when the emit
    // returns.
    connect(Terminal, &CommandTerminal::OnKeyPress, this, &TMainForm::SendEditKeyPress, Qt::DirectConnection);
}

void TMainForm::BuildSystemInfo(QWidget* Client)
{
    SystemInfoGrp =
        MakeGroup(Client, QStringLiteral("SystemInfoGrp"), "System Information", QRect(456, 586, 163, 121), 11);
    SetHint(SystemInfoGrp, "Information about unit", true);
    // Labels sit 16 pixels apart. Each runs to the group's right edge, 143 pixels wide, so the
    // serial number and versions written later fit.
    SerialNumberlbl = MakeLabel(SystemInfoGrp, "SerialNumberlbl", "Serial Number: ", QPoint(16, 20));
    FWVersionlbl = MakeLabel(SystemInfoGrp, "FWVersionlbl", "Firmware Ver:", QPoint(16, 36));
    FPGAVersionlbl = MakeLabel(SystemInfoGrp, "FPGAVersionlbl", "FPGA Ver:", QPoint(16, 52));
}
