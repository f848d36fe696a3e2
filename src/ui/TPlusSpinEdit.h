#pragma once

#include <QChar>
#include <QColor>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QWidget>

#include "model/PlusSpinModel.h"

class QAbstractButton;
class QPainter;
class QPushButton;
class QTimer;

enum class TBorderStyle { bsNone, bsSingle };

// The numeric entry control of the panel: one floating-point value shown as
// right-aligned digits with two small spin buttons at the right edge. It works
// on digit positions, not on free text: one position is selected, the step is
// the base raised to that position, Up/Down and the spin buttons add or
// subtract the step, a typed digit overwrites the selected digit.
//
// The digit logic lives in PlusSpinModel (widget-free); this class measures,
// paints, and turns keys, clicks and the spin buttons into model operations.
//
// Naming: getters carry the property's name (Value(), Decimals()), writers are
// Qt-style setters (setValue(), setDecimals()). A write through setValue()
// announces a change with OnChange; SetValue() stores silently.
class TPlusSpinEdit : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double Value READ Value WRITE setValue NOTIFY OnChange)
    Q_PROPERTY(double MinValue READ MinValue WRITE setMinValue)
    Q_PROPERTY(double MaxValue READ MaxValue WRITE setMaxValue)
    Q_PROPERTY(double Increment READ Increment WRITE setIncrement NOTIFY OnSetIncrement)
    Q_PROPERTY(int Decimals READ Decimals WRITE setDecimals)
    Q_PROPERTY(int LeadingDigits READ LeadingDigits WRITE setLeadingDigits)
    Q_PROPERTY(int Base READ Base WRITE setBase)
    Q_PROPERTY(QChar ThousandSeparator READ ThousandSeparator WRITE setThousandSeparator)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE setAutoSize)
    Q_PROPERTY(bool TrackSpin READ TrackSpin WRITE setTrackSpin)
    Q_PROPERTY(bool EditorEnabled READ EditorEnabled WRITE setEditorEnabled)
    Q_PROPERTY(bool EnterRequired READ EnterRequired WRITE setEnterRequired)
    Q_PROPERTY(QString Text READ Text)
    Q_PROPERTY(QString Unit READ Unit WRITE setUnit)

public:
    // From pressing a spin button to its first repeat, and between later repeats.
    static constexpr int SpinInitialDelay = 500;
    static constexpr int SpinRepeatInterval = 150;

    explicit TPlusSpinEdit(QWidget* parent = nullptr);
    ~TPlusSpinEdit() override;

    // --- properties -------------------------------------------------------
    double Value() const { return fModel.Value(); }
    void setValue(double NewValue) { fModel.WriteValue(NewValue); } // clamps, stores, raises OnChange when it changed
    qint64 IntValue() const { return fModel.IntValue(); } // Value rounded to the nearest integer, ties to even
    void setIntValue(qint64 NewValue) { fModel.WriteIntValue(NewValue); }
    double MinValue() const { return fModel.MinValue(); }
    void setMinValue(double NewValue) { fModel.WriteMinValue(NewValue); }
    double MaxValue() const { return fModel.MaxValue(); }
    void setMaxValue(double NewValue) { fModel.WriteMaxValue(NewValue); }
    double Increment() const { return fModel.Increment(); } // the current step
    void setIncrement(double NewValue) { fModel.WriteIncrement(NewValue); }
    int Decimals() const { return fModel.Decimals(); }
    void setDecimals(int NewValue);
    int LeadingDigits() const { return fModel.LeadingDigits(); }
    void setLeadingDigits(int NewValue) { fModel.WriteLeadingDigits(NewValue); }
    int Base() const { return fModel.Base(); }
    void setBase(int NewValue) { fModel.WriteBase(NewValue); }
    QChar ThousandSeparator() const { return fModel.ThousandSeparator(); } // as written; QChar() means no grouping
    void setThousandSeparator(QChar NewValue) { fModel.WriteThousandSeparator(NewValue); }
    bool AutoSize() const { return fAutoSize; }
    void setAutoSize(bool NewValue);
    bool TrackSpin() const { return fModel.TrackSpin(); }
    void setTrackSpin(bool NewValue) { fModel.WriteTrackSpin(NewValue); }
    bool EditorEnabled() const { return fModel.EditorEnabled(); }
    void setEditorEnabled(bool NewValue) { fModel.WriteEditorEnabled(NewValue); }
    bool EnterRequired() const { return fModel.EnterRequired(); }
    void setEnterRequired(bool NewValue) { fModel.WriteEnterRequired(NewValue); }
    TBorderStyle BorderStyle() const { return fBorderStyle; }
    void setBorderStyle(TBorderStyle NewValue);
    // The control's own enabled flag: while false it ignores keys, clicks and
    // the spin buttons and draws grey, but the window stays enabled (Tab still
    // reaches it) and program writes are still announced. A control disabled
    // through Qt (e.g. by its group box) is drawn grey as well.
    bool Enabled() const { return fModel.Enabled(); }
    void setEnabled(bool NewValue);
    // Background colour, the same while disabled; an invalid colour means the
    // palette's (active) base colour.
    QColor Color() const;
    void setColor(const QColor& NewValue);
    // The display text, placeholders ('_') included.
    QString Text() const { return fModel.Text(); }
    // Our own: the unit of the value ("s", "V", "MHz"; empty for counts),
    // for the operator's eyes and ears only. The value itself is always in
    // this unit, unscaled; nothing on the wire depends on it.
    QString Unit() const { return fUnit; }
    // Also names the unit in the control's help (Shift+F1), unless it has help of its own.
    void setUnit(const QString& NewValue);
    // The increment last written by the program: the finest step of digit selection.
    double SavedIncrement() const { return fModel.SavedIncrement(); }
    // Our own: the value is not the generator's (its setting was not read).
    // The field then shows "not read" in grey italics instead of digits; the
    // value stays as it is underneath, and keys and spin buttons work on it
    // as usual, so an operator's step or typed value is sent as ever. Only
    // the look changes: no OnChange.
    bool IsUnread() const { return fUnread; }
    void SetUnread(bool NewValue);

    // --- operations -------------------------------------------------------
    // Stores a value like setValue() but never raises OnChange and leaves the
    // pending-change flag alone.
    void SetValue(double NewValue) { fModel.SetValue(NewValue); }
    // Sets every digit right of the selected one to zero.
    void RightZero() { fModel.RightZero(); }
    // Moves and sizes the control, then lays out the spin buttons.
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    // Our own: a line editor over the control for typing a whole value
    // (SpinEditEntry), opened by F2, Enter and the context menu; nothing
    // opens while the control is disabled.
    void OpenEntry();
    // What a click on a spin button does, for a press that comes without a
    // pointer (an assistive tool's Press action): the control takes the
    // focus, steps once and the spin ends at once, as at the button's
    // release. Nothing while the control is disabled.
    void ClickSpinButton(bool Up);

    // --- read-only state, for the window's layout and for tests ------------
    int IncExponent() const { return fModel.IncExponent(); }
    int FocusIndex() const { return fModel.FocusIndex(); }
    QRect FocusRect() const { return fFocusRect; }
    int CapXStart() const { return fCapXStart; }
    int CapXStop() const { return fCapXStop; }
    int CapYStart() const { return fCapYStart; }
    int DigitWidth() const { return fDigitWidth; }
    int DigitHeight() const { return fDigitHeight; }
    bool Spinning() const { return fModel.Spinning(); }
    bool Modified() const { return fModel.Modified(); }
    bool DisplayFieldsInitialized() const { return fDisplayFieldsInitialized; }
    bool CaretVisible() const { return fCaretCreated && fCaretShown; }
    QAbstractButton* UpButton() const;
    QAbstractButton* DownButton() const;
    QSize sizeHint() const override;

signals:
    // The value changed (program write, key, spin button or typed digit).
    void OnChange();
    // The step or the selected digit position changed.
    void OnSetIncrement();
    // A typed digit left the text unparseable ("Not a valid number"). When
    // nothing is connected, the control shows the message in an error box.
    void OnError(const QString& Message);
    // Raised before the control handles the key; a receiver may change the
    // key or set it to 0 (a null character) to cancel it. Connect directly.
    void OnKeyDown(int& Key, Qt::KeyboardModifiers Shift);
    void OnKeyPress(QChar& Key);
    void OnKeyUp(int& Key, Qt::KeyboardModifiers Shift);
    void OnMouseDown(Qt::MouseButton Button, QPoint Pos);
    void OnClick();
    void OnDblClick();
    void OnEnter();
    void OnExit();

protected:
    // Raises OnChange.
    virtual void NotifyChange();

    bool event(QEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void keyReleaseEvent(QKeyEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void StepUp(QObject* Sender);
    void StepDown(QObject* Sender);
    void SelectDigit(int Position) { fModel.SelectDigit(Position); }
    void UpdateDisplayFields() { fModel.UpdateDisplayFields(); }
    void FormatValueText() { fModel.FormatValueText(); }

    void MeasureFont();
    void LayoutButtons();
    void UpdatePixelFields();
    void ApplyAutoSize();
    bool ResizeForAutoSize();
    void RepaintNow();
    void SpinButtonMouseDown(QAbstractButton* Button);
    void SpinButtonMouseUp();
    void SpinTimerTick();
    void EndSpin();
    void TypeCharacter(QChar Key);
    QPixmap ArrowPicture(bool Up, int G) const;
    bool DrawsDisabled() const;
    int BorderWidth() const;
    QPoint ClientOrigin() const;
    QSize ClientSize() const;
    int TextWidth(const QString& S) const;
    QString ShownText() const;
    void PaintUnread(QPainter& B, int AreaWidth);

    // Caret: a bar under the selected digit, blinking while the control has the focus.
    void CreateCaret();
    void DestroyCaret();
    void ShowCaret();
    void HideCaret();

    PlusSpinModel fModel;
    QString fUnit;
    bool fAutoSize = true;
    TBorderStyle fBorderStyle = TBorderStyle::bsSingle;
    QColor fColor;
    int fDigitWidth = 0;
    int fDigitHeight = 0;
    int fCapXStart = 0;
    int fCapXStop = 0;
    int fCapYStart = 0;
    QRect fFocusRect;
    bool fDisplayFieldsInitialized = false;
    QPushButton* fUpButton = nullptr;
    QPushButton* fDownButton = nullptr;
    QAbstractButton* fSpinButton = nullptr; // the button of the spin in progress
    QTimer* fTimer = nullptr;
    QTimer* fCaretTimer = nullptr;
    bool fCaretCreated = false;
    bool fCaretShown = false;
    bool fCaretBlinkOn = true;
    bool fUnread = false;
    QPixmap fBitmap;
};
