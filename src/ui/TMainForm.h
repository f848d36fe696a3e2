#pragma once

#include <QMainWindow>

#include <array>

class QAction;
class QCloseEvent;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QMenuBar;
class QMovie;
class QPushButton;
class QTabWidget;
class QTextEdit;
class QWidget;
class CommandTerminal;
class TCheckListBox;
class TMessageForm;
class TMainFormLink;
struct RestoreOutcome;
struct SaveOutcome;
struct TStartupServices;
class TPlusSpinEdit;
struct HandlerResult;
struct ReadStep;
enum class ReplyStatus : quint8;

// One control per output channel: entries 1 to 8 are channels A to H, entry 0
// stays empty so that a channel number indexes the list directly. An entry is
// null when the window holds no control of that name.
template <typename T> using TChannelList = std::array<T*, 9>;

// The panel's one window. It owns every control; each control's objectName is
// its design name (ChDelayAdj3, PeriodAdj, Save12), the handlers carry the
// names they are bound under, and the channel handlers take the channel from
// the last character of the sending control's name.
//
// The controls are public members so that the parts that read the generator
// into the window and decide the available controls reach them by name.
class TMainForm : public QMainWindow {
    Q_OBJECT

public:
    static constexpr int ClientWidth = 622;
    static constexpr int ClientHeight = 710;

    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // Fills the eighteen per-channel lists by looking the controls up by name.
    // A missing name leaves an empty entry; a control of another kind under
    // such a name throws std::logic_error.
    void FillChannelLists();

    // --- instrument link and start-up (TMainFormStartup.cpp) ---------------
    // The creation handler: connects to the generator (found, picked, or demo
    // mode) and starts the launch timer. Returns false when the program ends
    // during it; the window must then never be shown.
    bool FormCreate(const TStartupServices& Services);
    bool EndRequested() const;
    void LaunchTimerTimer();
    void RestartApp();
    void ExitApp();
    void ComPortTimeout();

    // --- reading the generator's state (TMainFormReading.cpp) --------------
    void Initialize();
    // The message window "Loading. Please wait...", shown without blocking.
    void ShowMessageWindow();
    void CloseMessageWindow();
    // Asks the steps of one part again (Channel 0: the system) and shows their
    // values as the reading does: a setting a network client changed.
    void ReadSettingsBack(const QList<ReadStep>& Steps, int Channel);
    // Gives every control the look of what Link->Known says of its setting:
    // its value as read, or "not read". Called after every reading and
    // whenever what is known changes (UnreadLook.cpp).
    void ShowKnown();
    // What is known changed: the look (ShowKnown) and the caption's count of
    // unread settings and words of the generator's.
    void KnownChanged();
    // Asks the settings that readings left unread again (the pump's host).
    void ReadUnread();

    // --- ranges and availability (TMainFormAvailability.cpp) ---------------
    void SetResolutionRanges();
    void SystemModesEnable();
    void ChModesEnable(int Channel);
    void TriggerModesEnable();
    void GateModesEnable();
    void GateTrigStateM400();
    void UpdateM430OutputClock();

    // --- command queue, status poll, run state (TMainFormHandlers.cpp) -----
    void ProcessTasks();
    bool UpdateStatus();
    void SystemStart();
    void SystemStop();
    // Run/Stop caption and the running indicator, without sending anything.
    void ShowRunState(bool running);
    // ComPort, the exchange, the identity and the state flags; exists from
    // FormCreate on (a child object of the window).
    TMainFormLink* Link = nullptr;

    // --- banner strip ------------------------------------------------------
    QLabel* BlueBanner = nullptr;
    QLabel* PulseAnimate = nullptr;
    QMovie* PulseMovie = nullptr; // the running indicator's animation
    QPushButton* RunStopbtn = nullptr;

    // --- system settings ---------------------------------------------------
    QGroupBox* SystemOptions = nullptr;
    QTabWidget* SystemPageControl = nullptr;
    QWidget* SystemPage = nullptr;
    QWidget* AdditionalPage = nullptr;
    QGroupBox* Systemgrp = nullptr;
    QGroupBox* PulseModeGrp = nullptr;
    QComboBox* SystemModeSel = nullptr;
    QGroupBox* PeriodGrp = nullptr;
    TPlusSpinEdit* PeriodAdj = nullptr;
    QGroupBox* BurstCountGrp = nullptr;
    TPlusSpinEdit* SysBurstAdj = nullptr;
    QCheckBox* AutoStartEnbl = nullptr;
    QGroupBox* DutyCycleGrp = nullptr;
    QGroupBox* OnCountGrp = nullptr;
    TPlusSpinEdit* SysDutyOnAdj = nullptr;
    QGroupBox* OffCountGrp = nullptr;
    TPlusSpinEdit* SysDutyOffAdj = nullptr;
    QGroupBox* Externalgrp = nullptr;
    QGroupBox* TriggerModeSelGrp = nullptr;
    QComboBox* TrigModeSel = nullptr;
    QGroupBox* ExtTrigEdgeGrp = nullptr;
    QComboBox* TriggerEdgeSel = nullptr;
    QGroupBox* ExtThresholdGrp = nullptr;
    TPlusSpinEdit* TrigThresholdAdj = nullptr;
    QGroupBox* GateModeGrp = nullptr;
    QComboBox* GateModeSel = nullptr;
    QGroupBox* GateLogicGrp = nullptr;
    QComboBox* GateLogicSel = nullptr;
    QGroupBox* GateThresholdGrp = nullptr;
    TPlusSpinEdit* GateThresholdAdj = nullptr;

    // --- additional options ------------------------------------------------
    QGroupBox* ShotCounterGrp = nullptr;
    QCheckBox* ShotCountEnbl = nullptr;
    QPushButton* ClearShotCount = nullptr;
    QLabel* ShotCountlbl = nullptr;
    QGroupBox* ExternalInputClkGrp = nullptr;
    QComboBox* ExternalInputClkSel = nullptr;
    QGroupBox* ExternalOptionGrp = nullptr;
    QComboBox* ExternalInputClkOptionSel = nullptr;
    QGroupBox* InputClockRateGrp = nullptr;
    TPlusSpinEdit* InputClockRateAdj = nullptr;
    QGroupBox* InputClockLevelGrp = nullptr;
    TPlusSpinEdit* InputClockLevelAdj = nullptr;
    QGroupBox* ExternalOutputClkGrp = nullptr;
    QComboBox* ExternalOutputClkSel = nullptr;

    // --- channels ------------------------------------------------------------
    QGroupBox* ChannelGrp = nullptr;
    QTabWidget* ChPageControl = nullptr;

    TChannelList<QCheckBox> ChEnablebox{};
    TChannelList<TPlusSpinEdit> ChDelayAdj{};
    TChannelList<TPlusSpinEdit> ChWidthAdj{};
    TChannelList<QComboBox> ChModeSel{};
    TChannelList<TPlusSpinEdit> ChAmplitudeAdj{};
    TChannelList<QComboBox> ChOutputModeSel{};
    TChannelList<QGroupBox> ChAmplitudeAdjGrp{};
    TChannelList<TPlusSpinEdit> ChBurstAdj{};
    TChannelList<QGroupBox> ChBurstCountGrp{};
    TChannelList<TPlusSpinEdit> ChWaitCountAdj{};
    TChannelList<QComboBox> ChSyncSourceSel{};
    TChannelList<QComboBox> ChPolaritySel{};
    TChannelList<TPlusSpinEdit> ChDutyOnAdj{};
    TChannelList<QGroupBox> ChDutyOnGrp{};
    TChannelList<TPlusSpinEdit> ChDutyOffAdj{};
    TChannelList<QGroupBox> ChDutyOffGrp{};
    TChannelList<QComboBox> ChGateModeSel{};
    TChannelList<TCheckListBox> MuxSelect{};

    // --- command terminal and system information ---------------------------
    QGroupBox* TerminalBoxgrp = nullptr;
    CommandTerminal* Terminal = nullptr;
    QComboBox* SendEdit = nullptr;
    QPushButton* SendBtn = nullptr;
    QTextEdit* ResponseList = nullptr;
    QGroupBox* SystemInfoGrp = nullptr;
    QLabel* SerialNumberlbl = nullptr;
    QLabel* FWVersionlbl = nullptr;
    QLabel* FPGAVersionlbl = nullptr;

    // --- main menu -----------------------------------------------------------
    QMenuBar* MainMenu1 = nullptr;
    QAction* EnableLoggingMenu = nullptr;
    QMenu* RecentSettingsFiles1 = nullptr;
    // The boxes of the recent list and of a comparison in demonstration mode.
    static QString MissingRecentFileText(const QString& Path);
    static QString CompareInDemoModeText();

    // --- other windows -------------------------------------------------------
    TMessageForm* MessageForm = nullptr;

public slots:
    // Queues one command line for the task pump (dropped while commands are disabled).
    void QueuedCommandToPort(const QString& commandstr);

    // Main menu.
    void Exit1Click();
    void R1Click();
    void Save1Click();
    void Save2Click();
    void Save3Click();
    void Save4Click();
    void Save5Click();
    void Save6Click();
    void Save7Click();
    void Save8Click();
    void Save9Click();
    void Save10Click();
    void Save11Click();
    void Save12Click();
    void Default01Click();
    void Restore1Click();
    void Restore2Click();
    void Restore3Click();
    void Restore4Click();
    void Restore5Click();
    void Restore6Click();
    void Restore7Click();
    void Restore8Click();
    void Restore9Click();
    void Restore10Click();
    void Restore11Click();
    void Restore12Click();
    void SaveToFile1Click();
    void RestoreSettingsFromFile1Click();
    void Up1Click();
    void CaptureScreenShot1Click();
    void EnableLoggingMenuClick();
    void WebSite1Click();
    void About1Click();
    // File › Choose Port…: the port picker, then a restart on the port chosen.
    void ChoosePort1Click();
    // Storage › Compare with File… and Storage › Recent Settings Files, our
    // own entries after the designed ones (TMainFormCompare.cpp). The clicks
    // go through the link's file-command queue; the ...Now calls run there
    // once the panel is free.
    void CompareWithFile1Click();
    void CompareWithFileNow();
    void RestoreNamedFileNow(const QString& Path);
    void OpenRecentFile(const QString& Path);
    void ClearRecentFiles1Click();
    void FillRecentFilesMenu();
    // A file saved or restored goes to the front of the recent list.
    void NoteSettingsFile(const SaveOutcome& Outcome);
    void NoteSettingsFile(const RestoreOutcome& Outcome);

    // System timer, trigger, gate and clocks.
    void RunStopbtnClick();
    void SystemModeSelChange();
    void PeriodAdjChange();
    void SysBurstAdjChange();
    void AutoStartEnblClick();
    void SysDutyOnAdjChange();
    void SysDutyOffAdjChange();
    void TrigModeSelChange();
    void TriggerEdgeSelClick();
    void TrigThresholdAdjChange();
    void GateModeSelChange();
    void GateLogicSelChange();
    void GateThresholdAdjChange();
    void ShotCountEnblClick();
    void ClearShotCountClick();
    void ExternalInputClkSelChange();
    void ExternalInputClkOptionSelChange();
    void InputClockRateAdjChange();
    void InputClockLevelAdjChange();
    void ExternalOutputClkSelChange();

    // Channels: one handler per kind of control, for all eight channels.
    void SetChEnableState();
    void SetChannelDelay();
    void SetChannelWidth();
    void SetChannelOuputMode();
    void SetChAmplitude();
    void SetChannelMode();
    void SetChannelBurst();
    void SetChannelWaitCount();
    void SetChannelSyncSource();
    void SetChannelPolarity();
    void SetChannelMux();
    void SetChannelDCOn();
    void SetChannelDCOff();
    void SetChannelGateMode();

    // A poll has ended: when the generator answered it well and settings are
    // unread, their reading is asked of the pump.
    void UnreadAfterPoll();
    // The generator's answer to a queued line: a setting handler's line it
    // accepted makes the setting known, one it did not leaves it unknown.
    void HandlerLineDone(const QString& Line, const QString& Reply, ReplyStatus Status);

    // Command terminal.
    void SendBtnClick();
    void SendEditKeyPress(QChar& Key);

protected:
    // Closing the window ends the program the way File › Exit does.
    void closeEvent(QCloseEvent* Event) override;

private:
    // Carries out what a handler's logic decided, in the window's fixed order:
    // the amplitude controls, the refusal box and the restored sync selection
    // (channel handlers only), the line, the value written back into `SetBackInto`
    // (whose change event queues the accepted value again behind it), then the
    // follow-up operations. Channel 0 is the system timer.
    void ApplyHandlerResult(int Channel, const HandlerResult& Result, TPlusSpinEdit* SetBackInto = nullptr);
    void FormClose();
    // Connects the poll's and the pump's ends to what keeps Link->Known.
    void WatchKnown();
    void SaveToBin(int Bin);
    void RestoreFromBin(int Bin);
    void BuildWindow();
    void BuildBannerStrip(QWidget* Client);
    void BuildSystemOptions(QWidget* Client);
    void BuildSystemPage(QWidget* Page);
    void BuildAdditionalPage(QWidget* Page);
    void BuildChannels(QWidget* Client);
    void BuildChannelPage(int Channel, QWidget* Page);
    void BuildTerminal(QWidget* Client);
    void BuildSystemInfo(QWidget* Client);
    void BuildMainMenu();
    void ShowRecentFiles(const QStringList& Files);
    void CentreOnScreen();
};
