#pragma once

#include <QRect>
#include <QString>

#include <array>
#include <vector>

// The design of one channel page, as data: the eight pages A to H are built
// from these rows, with the few per-channel differences applied from a second
// table. Names are stems; the page of channel n appends n ("ChDelayAdj" ->
// "ChDelayAdj3" on page C).

// Design values of one numeric spin edit, applied in this order after the
// control has been placed: Decimals, Increment, MaxValue, MinValue, Value,
// group separator.
struct TSpinDesign {
    int Decimals = 0;
    double Increment = 1;
    double MinValue = 0;
    double MaxValue = 0;
    double Value = 0;
    bool Grouped = true; // ',' as group separator; false: no grouping
    bool Border = false;
};

// Design of a selection list: its items, the entry selected at start (-1 for
// none) and the text shown while none is selected.
struct TComboDesign {
    std::vector<const char*> Items;
    int InitialItem = -1;
    const char* Text = "";
};

enum class TChannelRole {
    Enable,
    Delay,
    Width,
    OutputMode,
    Amplitude,
    Mode,
    Burst,
    WaitCount,
    SyncSource,
    Polarity,
    Mux,
    DutyOn,
    DutyOff,
    GateMode
};

enum class TControlKind { CheckBox, SpinEdit, ComboBox, CheckListBox };

// Whether a group's hint is shown as a tooltip; the duty-cycle groups follow
// the per-channel table.
enum class THintShown { No, Yes, PerChannel };

struct TChannelRow {
    TChannelRole Role;
    // The group around the control; a null caption puts the control directly
    // into the page's frame.
    const char* GroupCaption;
    const char* GroupStem;
    QRect GroupRect;
    const char* GroupHint;
    THintShown GroupHintShown;
    // The control.
    const char* ControlStem;
    TControlKind Kind;
    QRect ControlRect; // a height of 0 keeps the list's own height
    const char* Caption = "";
    const char* ControlHint = ""; // shown as a tooltip when not empty
    bool Checked = false;
    TComboDesign Combo{};
    TSpinDesign Spin{};
};

// What differs from page to page (index 0 = channel A).
struct TChannelDifferences {
    int DelayDecimals;
    double WidthValue;
    double BurstValue;
    bool BurstGrouped;
    double WaitCountMaxValue;
    double WaitCountValue;
    bool DutyHintsShown;
    int SpinEditHeight;
    bool PageEnabled;
};

class ChannelPageTable {
public:
    static constexpr int ChannelCount = 8;
    // The frame that holds a page's controls.
    static constexpr QRect FrameRect{0, 2, 605, 207};
    static constexpr int GroupFontPixels = 13;
    static constexpr int SpinEditFontPixels = 15;

    static const std::vector<TChannelRow>& Rows();
    static const TChannelDifferences& Differences(int Channel); // Channel 1..8
    // The row's spin-edit design with channel's differences applied.
    static TSpinDesign SpinDesign(const TChannelRow& Row, int Channel);
    // The row's control rectangle with the channel's spin-edit height.
    static QRect ControlRect(const TChannelRow& Row, int Channel);
    static bool GroupHintShown(const TChannelRow& Row, int Channel);
    // The row's control hint on channel's page: the enable box's hint ends
    // in the letter of the channel it enables ("Enables or disables channel C").
    static QString ControlHint(const TChannelRow& Row, int Channel);
    // "Ch A" .. "Ch H" and "TabChA" .. "TabChH".
    static const char* PageCaption(int Channel);
    static const char* PageName(int Channel);
};
