#pragma once

#include <QChar>
#include <QString>

#include <functional>
#include <optional>

// The widget-free half of the numeric spin edit: the value with its bounds,
// the step and the selected digit position, the display text with group
// separators and placeholders, and the operations that change them (stepping,
// typing a digit, zeroing the digits right of the selection).
//
// The widget binds the hooks below; without them the model works on its own,
// which is how the unit tests drive it.
class PlusSpinModel {
public:
    // The outcome of a typed character.
    enum class TypeResult {
        Ignored, // no digit below Base, editing off, or no digit position selected
        Taken,   // the digit was written
        Invalid  // the resulting text does not parse: nothing changed
    };

    static constexpr int MaxDecimals = 18;
    static constexpr int MinBase = 2;
    static constexpr int MaxBase = 20;

    // Hooks for the widget. All may stay empty.
    std::function<void()> NotifyChangeHook;  // raise OnChange
    std::function<void()> SetIncrementHook;  // raise OnSetIncrement
    std::function<void()> DisplayFieldsHook; // the pixel half after the selection has been located
    std::function<void()> RepaintHook;       // repaint at once when the pixel fields are valid
    std::function<bool()> AutoSizeHook;      // resize to the range; false when AutoSize is off

    PlusSpinModel();

    // --- pure helpers ---------------------------------------------------
    // Stands for a digit position left of the value's leading digit that the
    // selection reaches; shown and parsed as '0'.
    static constexpr QChar Placeholder = QChar(u'_');
    // Base raised to C, built by repeated multiplication or division so that
    // the steps of one position are the same wherever they are computed.
    static double PowerOf(int Base, int C);
    // Digit value of a character: '0'..'9' -> 0..9, letters -> 10..35, else -1.
    static int DigitValue(QChar C);
    // Parses digits in Base with an optional leading sign and at most one
    // decimal point; placeholders count as 0. Group separators must have been
    // removed. Empty result when the text is no number.
    static std::optional<double> ParseDigits(const QString& S, int Base);
    // Exponent of the leading digit of |X| in Base (0 for |X| <= 1), at least
    // 1, plus 1 for a negative X.
    static int LeadingExponent(double X, int Base);
    // Fixed-point text of X with Decimals digits after '.', grouped with Sep
    // (QChar() for none): group size 3 in base 10, 4 otherwise.
    static QString FormatNumber(double X, int Decimals, int Base, QChar Sep);
    // Fixed-point text with at most Precision significant digits and exactly
    // Decimals decimals, never in exponent form.
    static QString FixedText(double X, int Precision, int Decimals);
    static int GroupSize(int Base) { return Base == 10 ? 3 : 4; }

    // --- property access ------------------------------------------------
    double Value() const { return fValue; }
    double MinValue() const { return fMinValue; }
    double MaxValue() const { return fMaxValue; }
    double Increment() const { return fIncrement; }
    double SavedIncrement() const { return fSavedIncrement; }
    int Decimals() const { return fDecimals; }
    int LeadingDigits() const { return fLeading; }
    int Base() const { return fBase; }
    QChar ThousandSeparator() const { return fThousandSep; }
    QChar InternalThousandSeparator() const { return fInternalThousandSep; }
    bool TrackSpin() const { return fTrackSpin; }
    bool EditorEnabled() const { return fEditorEnabled; }
    bool EnterRequired() const { return fEnterReq; }
    bool Enabled() const { return fEnabled; }
    bool Modified() const { return fModified; }
    bool Spinning() const { return fSpinning; }
    int IncExponent() const { return fIncExponent; }
    int FocusIndex() const { return fFocusIndex; }
    const QString& Text() const { return fText; }
    // The display text with every placeholder shown as '0'.
    QString ShownText() const;
    // True when fFocusIndex names a character of the text.
    bool HasSelectedCharacter() const { return fFocusIndex >= 1 && fFocusIndex <= fText.size(); }
    qint64 IntValue() const;

    // --- writers ----------------------------------------------------------
    void WriteValue(double NewValue); // stores and announces
    void SetValue(double NewValue);   // stores silently
    void WriteIntValue(qint64 NewValue);
    void WriteMinValue(double NewValue);
    void WriteMaxValue(double NewValue);
    void WriteIncrement(double NewValue);
    void WriteDecimals(int NewValue);
    void WriteLeadingDigits(int NewValue);
    void WriteBase(int NewValue);
    void WriteThousandSeparator(QChar NewValue);
    void WriteTrackSpin(bool NewValue) { fTrackSpin = NewValue; }
    void WriteEditorEnabled(bool NewValue) { fEditorEnabled = NewValue; }
    void WriteEnterRequired(bool NewValue) { fEnterReq = NewValue; }
    void WriteEnabled(bool NewValue) { fEnabled = NewValue; }

    // --- operations -------------------------------------------------------
    double ClampValue(double X) const;
    void FormatValueText();
    // Finds fFocusIndex for fIncExponent, inserting placeholders and
    // separators left of the text or dropping those no longer needed.
    void LocateSelection();
    // LocateSelection followed by the widget's pixel half.
    void UpdateDisplayFields();
    void SelectDigit(int C);
    void StepUp();
    void StepDown();
    TypeResult TypeCharacter(QChar Key);
    void RightZero();
    // Spin bookkeeping: a spin starts at an Up/Down key or a spin-button press
    // and ends at the release; a change during a spin with TrackSpin off is
    // announced once, at the end.
    void BeginSpin() { fSpinning = true; }
    void EndSpin();
    // Sets the display text for a value without touching the stored value
    // (used by auto size to measure the widest bound).
    QString TextFor(double X) const;

private:
    bool StoreValue(double NewValue);
    void Announce();
    void CallNotifyChange();
    void CallSetIncrement();
    void CallRepaint();
    bool CallAutoSize();
    bool Grouping() const { return !fInternalThousandSep.isNull(); }

    double fMinValue = 0;
    double fMaxValue = 0;
    double fValue = 0;
    double fIncrement = 1.0;
    double fSavedIncrement = 0;
    int fDecimals = 2;
    int fLeading = 0;
    bool fTrackSpin = true;
    bool fModified = false;
    bool fEditorEnabled = true;
    QChar fThousandSep;
    int fBase = 10;
    bool fEnabled = true;
    bool fEnterReq = false;
    int fIncExponent = 0;
    int fFocusIndex = 0;
    bool fSpinning = false;
    QChar fInternalThousandSep;
    QString fText;
};
