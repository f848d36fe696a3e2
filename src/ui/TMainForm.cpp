/*
 * Builds the pulse generator's main window. The constructor registers the resources and the font,
 * builds the content, fixes the window size, creates the message form, collects the per-channel
 * controls by object name into lists, applies accessible names and centres the window. The channel
 * lists must be filled after BuildWindow, because they are looked up among the finished widget
 * tree. BuildMainMenu wires each menu entry to a TMainForm handler through small lambdas. Some
 * entries reach a widget instead, such as the Run/Stop button or the command line, and others open
 * the timing diagram or the network window for this form.
 */
#include "ui/TMainForm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QIcon>
#include <QKeySequence>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>

#include <stdexcept>

#include "ui/AccessibleNames.h"
#include "ui/TCheckListBox.h"
#include "ui/TMessageForm.h"
#include "ui/TPlusSpinEdit.h"
#include "ui/TahomaFont.h"
#include "ui/ListenerWindow.h"
#include "ui/TimingDiagram.h"

namespace {

// Finds the control of channel Channel named Stem + the channel digit.
template <typename T>
void LookUpChannelControl(const QObject* Root, TChannelList<T>& List, const char* Stem, int Channel,
                          const char* KindName)
{
    // For example, Stem "ChDelayAdj" with Channel 3 looks for "ChDelayAdj3" among all descendants
    // of Root, not only its direct children.
    const QString name = QString::fromLatin1(Stem) + QString::number(Channel);
    QObject* found = Root->findChild<QObject*>(name);
    if (found == nullptr) {
        // A channel without that control gets a null entry, so a model with fewer controls still
        // builds.
        List[static_cast<std::size_t>(Channel)] = nullptr;
        return;
    }
    T* control = qobject_cast<T*>(found);
    // A control found under the right name but of the wrong class is a build error: the
    // logic_error propagates out of the TMainForm constructor.
    if (control == nullptr)
        throw std::logic_error(
            (QStringLiteral("Control ") + name + QStringLiteral(" is not a ") + QString::fromLatin1(KindName))
                .toStdString());
    List[static_cast<std::size_t>(Channel)] = control;
}

} // namespace

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent)
{
    // Registers the MainFormArt resources, so the ":/ui/pulsepanel.png" icon below can be found.
    Q_INIT_RESOURCE(MainFormArt);
    TahomaFont::Register();

    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("M3xx M4xx Pulse Generator"));
    setWindowIcon(QIcon(QStringLiteral(":/ui/pulsepanel.png")));
    setFont(TahomaFont::At(11));

    // The interfaces are installed before BuildWindow creates the widgets, and
    // AccessibleNames::Apply runs only after the channel lists are filled.
    AccessibleNames::InstallInterfaces();
    BuildWindow();
    // Fixed single border: the window takes the size of the menu bar and the
    // client area and cannot be resized.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // Asks the Windows platform for the fixed-size dialog border that matches the size constraint
    // above.
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);

    // The message form is a child of the main form.
    MessageForm = new TMessageForm(this);
    FillChannelLists();
    AccessibleNames::Apply(*this);
    CentreOnScreen();
}

TMainForm::~TMainForm() = default;

void TMainForm::FillChannelLists()
{
    // Channels are numbered 1 to 8, and the same number indexes each list, so slot 0 is never
    // written here.
    for (int n = 1; n <= 8; ++n) {
        LookUpChannelControl(this, ChEnablebox, "ChEnablebox", n, "check box");
        LookUpChannelControl(this, ChDelayAdj, "ChDelayAdj", n, "numeric spin edit");
        LookUpChannelControl(this, ChWidthAdj, "ChWidthAdj", n, "numeric spin edit");
        LookUpChannelControl(this, ChModeSel, "ChModeSel", n, "combo box");
        LookUpChannelControl(this, ChAmplitudeAdj, "ChAmplitudeAdj", n, "numeric spin edit");
        LookUpChannelControl(this, ChOutputModeSel, "ChOutputModeSel", n, "combo box");
        LookUpChannelControl(this, ChAmplitudeAdjGrp, "ChAmplitudeAdjGrp", n, "group box");
        LookUpChannelControl(this, ChBurstAdj, "ChBurstAdj", n, "numeric spin edit");
        LookUpChannelControl(this, ChBurstCountGrp, "ChBurstCountGrp", n, "group box");
        LookUpChannelControl(this, ChWaitCountAdj, "ChWaitCountAdj", n, "numeric spin edit");
        LookUpChannelControl(this, ChSyncSourceSel, "ChSyncSourceSel", n, "combo box");
        LookUpChannelControl(this, ChPolaritySel, "ChPolaritySel", n, "combo box");
        LookUpChannelControl(this, ChDutyOnAdj, "ChDutyOnAdj", n, "numeric spin edit");
        LookUpChannelControl(this, ChDutyOnGrp, "ChDutyOnGrp", n, "group box");
        LookUpChannelControl(this, ChDutyOffAdj, "ChDutyOffAdj", n, "numeric spin edit");
        LookUpChannelControl(this, ChDutyOffGrp, "ChDutyOffGrp", n, "group box");
        LookUpChannelControl(this, ChGateModeSel, "ChGateModeSel", n, "combo box");
        LookUpChannelControl(this, MuxSelect, "MuxSelect", n, "check-list box");
    }
}

void TMainForm::BuildMainMenu()
{
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    setMenuBar(MainMenu1);

    // A QMenuBar parent gets a top-level menu, and any other parent is taken to be a QMenu and
    // gets a submenu. Either way the new menu is parented to Parent, which owns it.
    const auto menu = [](QWidget* Parent, const char* Name, const char* Caption) {
        auto* submenu = new QMenu(QString::fromLatin1(Caption), Parent);
        submenu->setObjectName(QString::fromLatin1(Name));
        if (auto* bar = qobject_cast<QMenuBar*>(Parent))
            bar->addMenu(submenu);
        else
            static_cast<QMenu*>(Parent)->addMenu(submenu);
        return submenu;
    };
    // Returns the action, so callers can chain setShortcut or keep a pointer, as they do for
    // EnableLoggingMenu.
    const auto item = [this](QMenu* Menu, const QString& Name, const QString& Caption, void (TMainForm::*Handler)()) {
        QAction* action = Menu->addAction(Caption);
        action->setObjectName(Name);
        connect(action, &QAction::triggered, this, Handler);
        return action;
    };
    // The same as item, for Latin-1 literals; captions with characters beyond Latin-1, such as the
    // ellipsis, use item directly.
    const auto item1 = [&item](QMenu* Menu, const char* Name, const char* Caption, void (TMainForm::*Handler)()) {
        return item(Menu, QString::fromLatin1(Name), QString::fromLatin1(Caption), Handler);
    };

    // The captions carry their menu letters ("&File" is File with Alt+F); the
    // words are the designed ones.
    QMenu* file = menu(MainMenu1, "File1", "&File");
    item1(file, "Exit1", "E&xit", &TMainForm::Exit1Click);
    item1(file, "R1", "&Restart App", &TMainForm::R1Click);
    item(file, QStringLiteral("ChoosePort1"), QStringLiteral("Choose &Port\u2026"), &TMainForm::ChoosePort1Click);

    // Bins 1 to 9 by their digit; 10 to 12 by their last digit, shared with
    // 0 to 2 (pressing it again moves on to the next entry with that letter).
    const auto binCaption = [](int bin) {
        // Puts the ampersand before the last digit: 7 gives "&7" and 12 gives "1&2", so bins 10 to
        // 12 share their mnemonic with bins 0 to 2.
        const QString digits = QString::number(bin);
        return digits.left(digits.size() - 1) + QLatin1Char('&') + digits.right(1);
    };
    QMenu* storage = menu(MainMenu1, "Storage1", "&Storage");
    QMenu* saveToBin = menu(storage, "SaveToBin1", "Save To &Bin");
    // Indexed by bin - 1, so saveHandlers[0] belongs to Save1, and so on up to index 11 for
    // Save12.
    const std::array<void (TMainForm::*)(), 12> saveHandlers = {
        &TMainForm::Save1Click, &TMainForm::Save2Click,  &TMainForm::Save3Click,  &TMainForm::Save4Click,
        &TMainForm::Save5Click, &TMainForm::Save6Click,  &TMainForm::Save7Click,  &TMainForm::Save8Click,
        &TMainForm::Save9Click, &TMainForm::Save10Click, &TMainForm::Save11Click, &TMainForm::Save12Click};
    for (int bin = 1; bin <= 12; ++bin)
        item(saveToBin, QStringLiteral("Save%1").arg(bin), binCaption(bin),
             saveHandlers[static_cast<std::size_t>(bin - 1)]);
    QMenu* restoreFromBin = menu(storage, "RestoreFromBin1", "&Restore From Bin");
    item1(restoreFromBin, "Default01", "&Default 0", &TMainForm::Default01Click);
    const std::array<void (TMainForm::*)(), 12> restoreHandlers = {
        &TMainForm::Restore1Click, &TMainForm::Restore2Click,  &TMainForm::Restore3Click,  &TMainForm::Restore4Click,
        &TMainForm::Restore5Click, &TMainForm::Restore6Click,  &TMainForm::Restore7Click,  &TMainForm::Restore8Click,
        &TMainForm::Restore9Click, &TMainForm::Restore10Click, &TMainForm::Restore11Click, &TMainForm::Restore12Click};
    for (int bin = 1; bin <= 12; ++bin)
        item(restoreFromBin, QStringLiteral("Restore%1").arg(bin), binCaption(bin),
             restoreHandlers[static_cast<std::size_t>(bin - 1)]);
    item1(storage, "SaveToFile1", "&Save Settings To File", &TMainForm::SaveToFile1Click)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    item1(storage, "RestoreSettingsFromFile1", "Restore Settings From &File", &TMainForm::RestoreSettingsFromFile1Click)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    // Our own entries, after the designed ones. The recent list is read from
    // the program's settings when the submenu opens.
    item(storage, QStringLiteral("CompareWithFile1"), QStringLiteral("&Compare with File\u2026"),
         &TMainForm::CompareWithFile1Click);
    // Kept as a member, so that FillRecentFilesMenu can refill it every time it is about to open.
    RecentSettingsFiles1 = menu(storage, "RecentSettingsFiles1", "Recen&t Settings Files");
    connect(RecentSettingsFiles1, &QMenu::aboutToShow, this, &TMainForm::FillRecentFilesMenu);
    // Called with an empty list, before the submenu is first opened.
    ShowRecentFiles({});

    QMenu* tools = menu(MainMenu1, "ools1", "&Tools");
    item1(tools, "Up1", "&Refresh", &TMainForm::Up1Click)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    item1(tools, "CaptureScreenShot1", "&Capture Screen Shot", &TMainForm::CaptureScreenShot1Click)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    EnableLoggingMenu = item1(tools, "EnableLoggingMenu", "&Logging Enabled", &TMainForm::EnableLoggingMenuClick);
    // Checkable, so the menu shows a tick next to the entry.
    EnableLoggingMenu->setCheckable(true);
    // Our own entries, so that the Run/Stop button and the terminal's line
    // have their keys listed where the operator looks for keys. Run/Stop goes
    // through the button: a disabled button is not worked by its key either.
    QAction* runStop = tools->addAction(QStringLiteral("Run/&Stop"));
    runStop->setObjectName(QStringLiteral("RunStop1"));
    runStop->setShortcut(QKeySequence(Qt::Key_F5));
    connect(runStop, &QAction::triggered, this, [this] {
        // Guarded, since the button is created elsewhere and may be absent.
        if (RunStopbtn != nullptr)
            RunStopbtn->click();
    });
    QAction* terminal = tools->addAction(QStringLiteral("Command &Terminal"));
    terminal->setObjectName(QStringLiteral("CommandTerminal1"));
    terminal->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    connect(terminal, &QAction::triggered, this, [this] {
        if (SendEdit == nullptr)
            return;
        // The focus reason and the selected text let the operator type over the last command at
        // once.
        SendEdit->setFocus(Qt::ShortcutFocusReason);
        SendEdit->lineEdit()->selectAll();
    });
    // Our own window, after the designed entries.
    QAction* timing = tools->addAction(QStringLiteral("Timing &Diagram"));
    timing->setObjectName(QStringLiteral("TimingDiagram1"));
    timing->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    // Both windows are opened for this form through their static ShowFor functions.
    connect(timing, &QAction::triggered, this, [this] { TTimingDiagram::ShowFor(*this); });
    // Our own window, last: who may reach the generator over the network.
    QAction* network = tools->addAction(QStringLiteral("&Network Access..."));
    network->setObjectName(QStringLiteral("NetworkAccess1"));
    connect(network, &QAction::triggered, this, [this] { TListenerWindow::ShowFor(*this); });

    QMenu* help = menu(MainMenu1, "Help1", "&Help");
    item1(help, "WebSite1", "&Web Site", &TMainForm::WebSite1Click);
    item1(help, "About1", "&About", &TMainForm::About1Click);
}

void TMainForm::CentreOnScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no primary screen, the window stays where it was placed.
    if (screen == nullptr)
        return;
    const QRect area = screen->availableGeometry();
    // Uses the size hint, expanded to at least the minimum size, since the window may not have
    // been shown or laid out yet. For example, an available area of 1920×1040 at the origin has
    // its centre at (959, 519), so an 800×600 window moves to (559, 219).
    const QSize size = sizeHint().expandedTo(minimumSize());
    move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}
