/*
 * Opens a separate window beside the main form that draws the timing of the panel's current
 * settings, with a toolbar for the period count, output and disabled-channel display, zoom,
 * saving, copying and help. Each SettingsChanged from the link starts a short single-shot timer,
 * so a burst of changes redraws once. While the link reports commands disabled, the redraw is put
 * off. RefreshNow then hands the link's settings and unread state to the view. ShowFor keeps one
 * window per form, hidden on close rather than deleted. Toolbar choices and window size are saved
 * on close and on destruction, and restored at construction.
 */
#include "ui/TimingDiagram.h"

#include "model/WindowPlacement.h"
#include "platform/Dialogs.h"
#include "platform/PanelSettings.h"
#include "settings/Timeline.h"
#include "settings/TimelineModes.h"
#include "ui/TMainForm.h"
#include "ui/TMainFormLink.h"
#include "ui/TahomaFont.h"
#include "ui/TimingDiagramView.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QShortcut>
#include <QSvgGenerator>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <memory>

namespace {

// Item data of the period box; a stored count not in this list, say 7, makes findData return -1
// and RestoreState falls back to the first entry, 1 period.
constexpr std::array<int, 8> kPeriodChoices = {1, 2, 3, 5, 10, 20, 50, 100};
// Changes closer together than this are drawn once.
constexpr int kCoalesceMs = 40;
// While a reading runs the diagram looks again this often (the reading's end draws it anyway).
constexpr int kReadingRecheckMs = 150;

// Keys in the panel settings store; SaveState writes all four and RestoreState reads them back.
const QString kGeometryKey = QStringLiteral("TimingDiagram/Geometry");
const QString kPeriodsKey = QStringLiteral("TimingDiagram/Periods");
const QString kOutputsKey = QStringLiteral("TimingDiagram/Outputs");
const QString kHideDisabledKey = QStringLiteral("TimingDiagram/HideDisabled");

} // namespace

// Parented to the form but flagged Qt::Window, so it is a top-level window that ShowFor can still
// find among the form's direct children.
TTimingDiagram::TTimingDiagram(TMainForm& form) : QWidget(&form, Qt::Window), fForm(form)
{
    setObjectName(QStringLiteral("TimingDiagram"));
    setWindowTitle(QStringLiteral("Timing Diagram"));
    // Closing only hides the window, so the same instance, with its zoom and choices, comes back
    // on the next ShowFor.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFont(TahomaFont::At(12));

    Tools = new QToolBar(this);
    Tools->setObjectName(QStringLiteral("TimingTools"));
    Tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    Tools->setMovable(false);

    auto* periodsLabel = new QLabel(QStringLiteral("Periods "), Tools);
    Tools->addWidget(periodsLabel);
    PeriodsSel = new QComboBox(Tools);
    PeriodsSel->setObjectName(QStringLiteral("PeriodsSel"));
    for (const int periods : kPeriodChoices)
        PeriodsSel->addItem(QString::number(periods), periods);
    PeriodsSel->setToolTip(QStringLiteral("How many T0 periods after the start the diagram covers"));
    Tools->addWidget(PeriodsSel);
    Tools->addSeparator();

    OutputsBox = new QCheckBox(QStringLiteral("Outputs"), Tools);
    OutputsBox->setObjectName(QStringLiteral("OutputsBox"));
    OutputsBox->setToolTip(QStringLiteral("Also show each output after its multiplexer"));
    Tools->addWidget(OutputsBox);
    HideDisabledBox = new QCheckBox(QStringLiteral("Hide disabled"), Tools);
    HideDisabledBox->setObjectName(QStringLiteral("HideDisabledBox"));
    HideDisabledBox->setToolTip(QStringLiteral("Hide disabled channels instead of greying them"));
    Tools->addWidget(HideDisabledBox);
    Tools->addSeparator();

    // The tooltip quotes the first key sequence, so every call must pass at least one; "Zoom In"
    // reads "Zoom in (Ctrl++)". Adding the action to the window as well makes its shortcuts work
    // anywhere in the window.
    const auto action = [this](const char* name, const char* text, const QList<QKeySequence>& keys, const char* tip) {
        auto* made = new QAction(QString::fromUtf8(text), this);
        made->setObjectName(QString::fromLatin1(name));
        made->setShortcuts(keys);
        made->setToolTip(QString::fromUtf8(tip) + QStringLiteral(" (") +
                         keys.first().toString(QKeySequence::NativeText) + QStringLiteral(")"));
        addAction(made);
        Tools->addAction(made);
        return made;
    };
    FitAction = action("FitAction", "Fit", {QKeySequence(Qt::CTRL | Qt::Key_0)}, "Show every period chosen");
    ZoomInAction = action("ZoomInAction", "Zoom In",
                          {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)}, "Zoom in");
    ZoomOutAction = action("ZoomOutAction", "Zoom Out", {QKeySequence(Qt::CTRL | Qt::Key_Minus)}, "Zoom out");
    Tools->addSeparator();
    SavePictureAction = action("SavePictureAction", "Save Picture...", {QKeySequence(Qt::CTRL | Qt::Key_S)},
                               "Save the diagram as a PNG or SVG file");
    CopyAction = action("CopyAction", "Copy", {QKeySequence(Qt::CTRL | Qt::Key_C)}, "Copy the diagram as a picture");
    HelpAction = action("HelpAction", "Help", {QKeySequence(Qt::Key_F1)}, "What the diagram shows");

    // The scroll area takes the view over, and widgetResizable makes it follow the viewport's
    // size.
    View = new TTimingView;
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("TimingScroll"));
    scroll->setWidget(View);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    CursorLbl = new QLabel(this);
    CursorLbl->setObjectName(QStringLiteral("CursorLbl"));
    CursorLbl->setContentsMargins(10, 3, 10, 4);
    CursorLbl->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Shown whenever the view reports an empty cursor text.
    const QString idle = QStringLiteral(
        "Wheel or Ctrl+plus/minus: zoom \u00b7 drag: pan \u00b7 Ctrl+0: fit \u00b7 F1: how modes are read");
    CursorLbl->setText(idle);

    CloseBtn = new QPushButton(QStringLiteral("&Close"), this);
    CloseBtn->setObjectName(QStringLiteral("TimingCloseBtn"));
    CloseBtn->setAutoDefault(false);
    connect(CloseBtn, &QPushButton::clicked, this, &QWidget::close);
    // A window of our own, not a dialog, so Escape is given to it here.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 0, 6, 4);
    bottom->addWidget(CursorLbl, 1);
    bottom->addWidget(CloseBtn);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Tools);
    layout->addWidget(scroll, 1);
    layout->addLayout(bottom);

    // activated fires only on the user's choice, not on setCurrentIndex, so RestoreState must pass
    // the restored count to the view itself.
    connect(PeriodsSel, &QComboBox::activated, this,
            [this](int index) { View->SetPeriods(PeriodsSel->itemData(index).toInt()); });
    // toggled does fire on setChecked, so the checkbox states restored later in the constructor
    // reach the view through these connections; RestoreState has to run after them.
    connect(OutputsBox, &QCheckBox::toggled, View, &TTimingView::SetShowOutputs);
    connect(HideDisabledBox, &QCheckBox::toggled, View, &TTimingView::SetHideDisabled);
    connect(FitAction, &QAction::triggered, View, &TTimingView::Fit);
    // The same factor both ways, so one zoom in followed by one zoom out returns to the starting
    // scale.
    connect(ZoomInAction, &QAction::triggered, View, [this] { View->ZoomBy(1.5); });
    connect(ZoomOutAction, &QAction::triggered, View, [this] { View->ZoomBy(1 / 1.5); });
    connect(SavePictureAction, &QAction::triggered, this, &TTimingDiagram::SavePictureClick);
    connect(CopyAction, &QAction::triggered, this, &TTimingDiagram::CopyClick);
    connect(HelpAction, &QAction::triggered, this, &TTimingDiagram::HelpClick);
    connect(View, &TTimingView::CursorTextChanged, CursorLbl,
            [this, idle](const QString& text) { CursorLbl->setText(text.isEmpty() ? idle : text); });

    // Single-shot, so SettingsChanged can test isActive to tell whether a redraw is already
    // pending.
    fRedrawTimer.setSingleShot(true);
    fRedrawTimer.setInterval(kCoalesceMs);
    connect(&fRedrawTimer, &QTimer::timeout, this, &TTimingDiagram::RedrawTimerTimer);
    // Without a link nothing triggers redraws, and RefreshNow only emits Refreshed.
    if (form.Link != nullptr)
        connect(form.Link, &TMainFormLink::SettingsChanged, this, &TTimingDiagram::SettingsChanged);

    RestoreState();
}

// Saves again on destruction, so the state also survives when the main form is torn down with this
// window still open.
TTimingDiagram::~TTimingDiagram()
{
    SaveState();
}

// Only direct children are searched, which matches how the constructor parents the window; each
// call returns that one instance, brought to the front.
TTimingDiagram* TTimingDiagram::ShowFor(TMainForm& form)
{
    auto* diagram = form.findChild<TTimingDiagram*>(QString(), Qt::FindDirectChildrenOnly);
    if (diagram == nullptr)
        diagram = new TTimingDiagram(form);
    // An open diagram stays where the operator put it; one that opens comes
    // up beside the main window, wherever that is now.
    if (!diagram->isVisible())
        diagram->PlaceBesideMainWindow();
    diagram->show();
    diagram->raise();
    diagram->activateWindow();
    return diagram;
}

// Runs once, from the constructor, after all widgets and connections exist.
void TTimingDiagram::RestoreState()
{
    const std::unique_ptr<QSettings> store = platform::PanelSettings();
    const int periods = store->value(kPeriodsKey, 1).toInt();
    const int index = PeriodsSel->findData(periods);
    PeriodsSel->setCurrentIndex(index < 0 ? 0 : index);
    View->SetPeriods(PeriodsSel->currentData().toInt());
    OutputsBox->setChecked(store->value(kOutputsKey, false).toBool());
    HideDisabledBox->setChecked(store->value(kHideDisabledKey, false).toBool());
    // The size is the operator's from last time; the place is found anew
    // each time the window opens.
    if (!restoreGeometry(store->value(kGeometryKey).toByteArray()))
        resize(940, 620);
}

// The frame margins are measured on the main window. For example, a form frame of 1000x700 around
// a 990x670 client gives 10x30. The requested size is grown by that before placing, and the
// returned frame is shrunk back for resize.
void TTimingDiagram::PlaceBesideMainWindow()
{
    const QScreen* screen = fForm.screen();
    // Without a screen there is no available area to place in, and the window keeps its current
    // position.
    if (screen == nullptr)
        return;
    // Before it is first shown this window knows no frame of its own; the
    // main window's frame is what the window manager will give it.
    const QSize frameExtra = fForm.frameGeometry().size() - fForm.geometry().size();
    const QRect frame = PlaceBeside(fForm.frameGeometry(), size() + frameExtra, screen->availableGeometry(), 12);
    resize(frame.size() - frameExtra);
    move(frame.topLeft());
}

// Geometry comes from saveGeometry, the period count from the view, and the two flags from the
// checkboxes.
void TTimingDiagram::SaveState() const
{
    const std::unique_ptr<QSettings> store = platform::PanelSettings();
    store->setValue(kGeometryKey, saveGeometry());
    store->setValue(kPeriodsKey, View->Periods());
    store->setValue(kOutputsKey, OutputsBox->isChecked());
    store->setValue(kHideDisabledKey, HideDisabledBox->isChecked());
}

void TTimingDiagram::closeEvent(QCloseEvent* event)
{
    SaveState();
    QWidget::closeEvent(event);
}

// A hidden window ignores SettingsChanged, so every show redraws at once from the current
// settings.
void TTimingDiagram::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    RefreshNow();
}

// A change while the timer runs adds nothing; changes arriving 40 ms apart or closer end in one
// RefreshNow.
void TTimingDiagram::SettingsChanged()
{
    if (isVisible() && !fRedrawTimer.isActive())
        fRedrawTimer.start(kCoalesceMs);
}

// While a reading runs, the timer restarts itself on every tick, and the view keeps its last
// picture until the flag clears.
void TTimingDiagram::RedrawTimerTimer()
{
    const TMainFormLink* link = fForm.Link;
    if (link != nullptr && link->Flags.CommandsDisabled) {
        fRedrawTimer.start(kReadingRecheckMs);
        return;
    }
    RefreshNow();
}

// Stopping the timer first keeps a pending coalesced redraw from repeating this one.
void TTimingDiagram::RefreshNow()
{
    fRedrawTimer.stop();
    if (const TMainFormLink* link = fForm.Link) {
        // In demonstration mode no generator is there to be read: the
        // records are the operator's own and are drawn.
        const TimelineUnread unread = link->Flags.DemoMode
                                          ? TimelineUnread{}
                                          : Timeline::Unread(link->Known, link->Info.Family, link->Settings,
                                                             link->ChannelState, link->Info.ChannelCount);
        View->SetSettings(link->Settings, link->ChannelState, link->Info.ChannelCount, unread);
    }
    // Emitted on every call, with or without a link.
    emit Refreshed();
}

// At least 900 wide whatever the window's width, and as tall as the whole content rather than the
// visible part; a 640-wide view yields 900.
QSize TTimingDiagram::PictureSize() const
{
    return {std::max(View->width(), 900), View->ContentHeight()};
}

// A 900x400 picture becomes 1800x800 pixels; the ratio of 2 lets the view still paint in 900x400
// logical coordinates.
QImage TTimingDiagram::Picture() const
{
    const QSize size = PictureSize();
    // Twice the pixels, so the picture stays sharp in a document.
    QImage image(size * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::white);
    QPainter painter(&image);
    View->Render(painter, size);
    painter.end();
    return image;
}

// Writes SVG when the suffix is svg in any case, otherwise PNG whatever the name says. SVG counts
// as written only if painting ended and the file is not empty.
bool TTimingDiagram::SavePicture(const QString& fileName) const
{
    if (QFileInfo(fileName).suffix().compare(QStringLiteral("svg"), Qt::CaseInsensitive) == 0) {
        const QSize size = PictureSize();
        QSvgGenerator svg;
        svg.setFileName(fileName);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(QStringLiteral("Timing Diagram"));
        svg.setDescription(windowTitle());
        QPainter painter;
        if (!painter.begin(&svg))
            return false;
        View->Render(painter, size);
        return painter.end() && QFileInfo(fileName).size() > 0;
    }
    // The format is forced to PNG, so the file's suffix does not pick it.
    QImageWriter writer(fileName, "png");
    return writer.write(Picture());
}

// Does nothing without a link. An empty name from the dialog means the operator cancelled.
void TTimingDiagram::SavePictureClick()
{
    TMainFormLink* link = fForm.Link;
    if (link == nullptr)
        return;
    QString fileName = link->Dialogs.SaveFileName(QStringLiteral("Save Picture"),
                                                  QStringLiteral("PNG picture (*.png);;SVG drawing (*.svg)"));
    if (fileName.isEmpty())
        return;
    // Any other suffix gets .png appended, so "plan.jpg" is saved as "plan.jpg.png" in PNG.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix != QLatin1String("png") && suffix != QLatin1String("svg"))
        fileName += QStringLiteral(".png");
    if (!SavePicture(fileName))
        link->Dialogs.ShowMessage(QStringLiteral("The picture could not be written to ") + fileName +
                                  QStringLiteral("."));
}

void TTimingDiagram::CopyClick()
{
    // The clipboard can be null, in which case nothing is copied.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setImage(Picture());
}

// Empty strings in the list become blank lines between paragraphs once joined with newlines. Each
// reading is added as one "Topic: Sentence" line, in the order Readings returns them.
QString TTimingDiagram::HelpText()
{
    QStringList lines = {
        QStringLiteral("The timing diagram draws the pulses that the panel's current settings describe: T0, every "
                       "channel, and with \"Outputs\" ticked every output after its multiplexer. A channel's delay "
                       "counts from its sync source's pulse start; an inverted signal is drawn low-active."),
        QString(),
        QStringLiteral("A signal whose settings were not read from the generator (or whose reply was no value) is "
                       "hatched and marked \"not read\" instead of drawn, and so are the channels synced to it and "
                       "the outputs that carry it. It is drawn once the setting is read, or set and accepted."),
        QString(),
        QStringLiteral("Wheel or Ctrl+plus/minus: zoom. Drag: pan. Ctrl+0: fit. Ctrl+S: save a PNG or SVG picture. "
                       "Ctrl+C: copy the picture."),
        QString(),
        QStringLiteral("Where the generator's behaviour is not written down, the diagram reads it this way:"),
    };
    for (const TimelineModes::TReading& reading : TimelineModes::Readings())
        lines.append(reading.Topic + QStringLiteral(": ") + reading.Sentence);
    return lines.join(QLatin1Char('\n'));
}

// Without a link the help is not shown.
void TTimingDiagram::HelpClick()
{
    if (TMainFormLink* link = fForm.Link)
        link->Dialogs.ShowMessage(HelpText());
}
