#include "ui/TPlusSpinEdit.h"

#include <QEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QIcon>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cmath>

// Construction, properties and geometry. Painting and the caret are in
// TPlusSpinEditPaint.cpp, keys, clicks and focus in TPlusSpinEditInput.cpp,
// the spin buttons and their repeat in TPlusSpinEditSpin.cpp.

TPlusSpinEdit::TPlusSpinEdit(QWidget* parent) : QWidget(parent)
{
    // Tab reaches the control; a click focuses it explicitly in the mouse
    // handler, so a disabled control does not take the focus by a click.
    setFocusPolicy(Qt::TabFocus);
    // Every pixel of the text area comes from the off-screen bitmap: no
    // separate background erase, no flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_InputMethodEnabled, false);

    fTimer = new QTimer(this);
    fTimer->setTimerType(Qt::PreciseTimer);
    connect(fTimer, &QTimer::timeout, this, &TPlusSpinEdit::SpinTimerTick);

    fCaretTimer = new QTimer(this);
    connect(fCaretTimer, &QTimer::timeout, this, [this] {
        fCaretBlinkOn = !fCaretBlinkOn;
        update();
    });

    for (QPushButton** B : {&fUpButton, &fDownButton}) {
        *B = new QPushButton(this);
        (*B)->setFocusPolicy(Qt::NoFocus);
        (*B)->setAutoDefault(false);
        (*B)->installEventFilter(this);
    }
    fUpButton->setObjectName(QStringLiteral("UpButton"));
    fDownButton->setObjectName(QStringLiteral("DownButton"));

    fModel.NotifyChangeHook = [this] { NotifyChange(); };
    fModel.SetIncrementHook = [this] { emit OnSetIncrement(); };
    fModel.DisplayFieldsHook = [this] { UpdatePixelFields(); };
    fModel.RepaintHook = [this] { RepaintNow(); };
    fModel.AutoSizeHook = [this] { return ResizeForAutoSize(); };

    resize(8 * std::abs(QFontInfo(font()).pixelSize()), height());
    // Qt widgets can measure their font at once; this is the moment the
    // control's window counts as created.
    MeasureFont();
}

TPlusSpinEdit::~TPlusSpinEdit()
{
    // The hooks call back into this widget; nothing may reach them while the
    // children are torn down.
    fModel.NotifyChangeHook = nullptr;
    fModel.SetIncrementHook = nullptr;
    fModel.DisplayFieldsHook = nullptr;
    fModel.RepaintHook = nullptr;
    fModel.AutoSizeHook = nullptr;
    fUpButton->removeEventFilter(this);
    fDownButton->removeEventFilter(this);
    fTimer->stop();
}

// ----------------------------------------------------------------------------
// Properties

void TPlusSpinEdit::setDecimals(int NewValue)
{
    fModel.WriteDecimals(NewValue);
    update();
}
void TPlusSpinEdit::setAutoSize(bool NewValue)
{
    fAutoSize = NewValue;
    if (fAutoSize)
        ResizeForAutoSize();
}
void TPlusSpinEdit::setBorderStyle(TBorderStyle NewValue)
{
    if (NewValue == fBorderStyle)
        return;
    fBorderStyle = NewValue;
    LayoutButtons();
    update();
}

void TPlusSpinEdit::setEnabled(bool NewValue)
{
    fModel.WriteEnabled(NewValue);
    RepaintNow();
    LayoutButtons();
}

QColor TPlusSpinEdit::Color() const
{
    // The field keeps its colour while disabled, however it was disabled (its
    // own flag, Qt, or its group box): only the digits and arrows turn grey.
    // The palette's disabled base would turn the field grey as well.
    return fColor.isValid() ? fColor : palette().color(QPalette::Active, QPalette::Base);
}

void TPlusSpinEdit::setColor(const QColor& NewValue)
{
    fColor = NewValue;
    update();
}

// ----------------------------------------------------------------------------
// Operations

void TPlusSpinEdit::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    setGeometry(ALeft, ATop, AWidth, AHeight);
    LayoutButtons();
}

void TPlusSpinEdit::NotifyChange()
{
    emit OnChange();
}

// ----------------------------------------------------------------------------
// Read-only state

QAbstractButton* TPlusSpinEdit::UpButton() const
{
    return fUpButton;
}
QAbstractButton* TPlusSpinEdit::DownButton() const
{
    return fDownButton;
}

QSize TPlusSpinEdit::sizeHint() const
{
    const int H = fDigitHeight + fDigitHeight / 3;
    return {8 * std::abs(QFontInfo(font()).pixelSize()), H % 2 == 0 ? H + 1 : H};
}

// ----------------------------------------------------------------------------
// Geometry

int TPlusSpinEdit::BorderWidth() const
{
    return fBorderStyle == TBorderStyle::bsSingle ? 1 : 0;
}
QPoint TPlusSpinEdit::ClientOrigin() const
{
    return {BorderWidth(), BorderWidth()};
}

QSize TPlusSpinEdit::ClientSize() const
{
    const int B = BorderWidth();
    return {std::max(0, width() - 2 * B), std::max(0, height() - 2 * B)};
}

int TPlusSpinEdit::TextWidth(const QString& S) const
{
    return fontMetrics().horizontalAdvance(S);
}
QString TPlusSpinEdit::ShownText() const
{
    return fModel.ShownText();
}
bool TPlusSpinEdit::DrawsDisabled() const
{
    return !fModel.Enabled() || !isEnabled();
}

void TPlusSpinEdit::MeasureFont()
{
    const QFontMetrics FM(font());
    fDigitHeight = FM.height();
    fDigitWidth = FM.horizontalAdvance(QLatin1Char('0'));
    if (!ResizeForAutoSize())
        LayoutButtons();
    if (hasFocus()) {
        DestroyCaret();
        CreateCaret();
        ShowCaret();
    }
}

void TPlusSpinEdit::LayoutButtons()
{
    const QPoint O = ClientOrigin();
    const QSize CS = ClientSize();
    const int W = CS.width();
    const int H = CS.height();
    const int BW = std::max(fDigitWidth + fDigitWidth / 2 + 8, 10);
    fUpButton->setGeometry(O.x() + W - BW, O.y(), BW, H / 2);
    fDownButton->setGeometry(O.x() + W - BW, O.y() + H / 2, BW, H - H / 2);

    const int T = static_cast<int>(std::nearbyint(1.3 * BW * std::pow(1.0 / BW, 0.25)));
    int G = std::max(T - 2, 4);
    if (G % 2 != 0)
        G -= 1;
    const QPixmap UpArrow = ArrowPicture(true, G);
    const QPixmap DownArrow = ArrowPicture(false, G);
    fUpButton->setIcon(QIcon(UpArrow));
    fUpButton->setIconSize(UpArrow.size());
    fDownButton->setIcon(QIcon(DownArrow));
    fDownButton->setIconSize(DownArrow.size());

    fCapXStop = (W - BW) - fDigitWidth / 2;
    fCapYStart = (H - fDigitHeight) / 2;
    UpdateDisplayFields();
    update();
}

void TPlusSpinEdit::UpdatePixelFields()
{
    const QString T = ShownText();
    const int F = fModel.FocusIndex();
    fCapXStart = fCapXStop - TextWidth(T);
    const int W2 = TextWidth(T.left(std::max(0, F)));
    const int W3 = (F >= 1 && F <= T.size()) ? TextWidth(T.mid(F - 1, 1)) : 0;
    fFocusRect =
        QRect(QPoint(fCapXStart + W2 - W3, fCapYStart), QPoint(fCapXStart + W2 - 1, fCapYStart + fDigitHeight - 1));
    if (fCaretCreated)
        update(); // the caret follows the selected cell
    fDisplayFieldsInitialized = true;
}

bool TPlusSpinEdit::ResizeForAutoSize()
{
    if (!fAutoSize)
        return false;
    int H = fDigitHeight + fDigitHeight / 3;
    if (H % 2 == 0)
        H += 1;
    int W = width();
    const double Min = fModel.MinValue();
    const double Max = fModel.MaxValue();
    if (Min != Max) {
        const int Base = fModel.Base();
        const double Widest =
            PlusSpinModel::LeadingExponent(Max, Base) > PlusSpinModel::LeadingExponent(Min, Base) ? Max : Min;
        W = TextWidth(fModel.TextFor(Widest)) + H;
    }
    fModel.FormatValueText();
    SetBounds(x(), y(), W, H);
    return true;
}

void TPlusSpinEdit::RepaintNow()
{
    if (fDisplayFieldsInitialized)
        repaint();
}

void TPlusSpinEdit::changeEvent(QEvent* Event)
{
    QWidget::changeEvent(Event);
    if (Event->type() == QEvent::FontChange) {
        MeasureFont();
    } else if (Event->type() == QEvent::EnabledChange || Event->type() == QEvent::PaletteChange) {
        LayoutButtons();
    }
}

void TPlusSpinEdit::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    LayoutButtons();
}
