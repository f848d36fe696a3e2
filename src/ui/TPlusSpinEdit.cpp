#include "ui/TPlusSpinEdit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QIcon>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

const QColor DisabledGrey(128, 128, 128);
const QColor SelectedCell(0, 0, 255);

} // namespace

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

void TPlusSpinEdit::StepUp(QObject* Sender)
{
    Q_UNUSED(Sender);
    fModel.StepUp();
}

void TPlusSpinEdit::StepDown(QObject* Sender)
{
    Q_UNUSED(Sender);
    fModel.StepDown();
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

QPixmap TPlusSpinEdit::ArrowPicture(bool Up, int G) const
{
    // White is the button's transparent colour: the picture starts transparent.
    QPixmap Pix(G + 1, G / 2 + 2);
    Pix.fill(Qt::transparent);
    QPainter P(&Pix);
    P.setRenderHint(QPainter::Antialiasing, false);
    P.setPen(QPen(Qt::black, 1));
    P.setBrush(DrawsDisabled() ? DisabledGrey : QColor(Qt::black));
    QPolygon Triangle;
    if (Up)
        Triangle << QPoint(0, G / 2) << QPoint(G / 2, 0) << QPoint(G, G / 2);
    else
        Triangle << QPoint(0, 1) << QPoint(G / 2, G / 2 + 1) << QPoint(G, 1);
    P.drawPolygon(Triangle);
    return Pix;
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

// ----------------------------------------------------------------------------
// Painting

void TPlusSpinEdit::paintEvent(QPaintEvent* Event)
{
    Q_UNUSED(Event);
    if (!fDisplayFieldsInitialized)
        UpdateDisplayFields();
    QPainter P(this);
    const QPoint O = ClientOrigin();
    const QSize CS = ClientSize();
    if (BorderWidth() > 0) {
        P.setPen(palette().color(QPalette::Shadow));
        P.drawRect(0, 0, width() - 1, height() - 1);
    }

    const int AreaWidth = fUpButton->x() - O.x();
    if (AreaWidth > 0 && CS.height() > 0) {
        const qreal Ratio = devicePixelRatioF();
        const QSize Device(static_cast<int>(std::ceil(AreaWidth * Ratio)),
                           static_cast<int>(std::ceil(CS.height() * Ratio)));
        if (fBitmap.size() != Device) {
            fBitmap = QPixmap(Device);
            fBitmap.setDevicePixelRatio(Ratio);
        }
        fBitmap.fill(Color());

        QPainter B(&fBitmap);
        B.setFont(font());
        B.setPen(DrawsDisabled() ? DisabledGrey : palette().color(QPalette::Text));
        const QFontMetrics FM(font());
        const int Baseline = fCapYStart + FM.ascent();
        const QString Text = fModel.Text();
        int X = fCapXStart;
        QString Run;
        const auto Flush = [&] {
            if (Run.isEmpty())
                return;
            B.drawText(X, Baseline, Run);
            X += FM.horizontalAdvance(Run);
            Run.clear();
        };
        for (QChar C : Text) {
            if (C == QLatin1Char('_')) {
                Flush();
                B.drawText(X, Baseline, QStringLiteral("0"));
                X += fDigitWidth;
            } else {
                Run += C;
            }
        }
        Flush();

        const int F = fModel.FocusIndex();
        if (hasFocus()) {
            // The fill spans the whole cell but its bottom row, which the caret
            // uses. Glyphs of the Tahoma we ship reach into the last column of
            // their advance; leaving that column out would cut the white digit.
            const QRect Cell(fFocusRect.left(), fFocusRect.top(), fFocusRect.width(),
                             fFocusRect.bottom() - fFocusRect.top());
            if (Cell.width() > 0 && Cell.height() > 0)
                B.fillRect(Cell, SelectedCell);
            if (fModel.HasSelectedCharacter()) {
                QChar C = Text.at(F - 1);
                if (C == QLatin1Char('_'))
                    C = QLatin1Char('0');
                B.setPen(Qt::white);
                B.drawText(fFocusRect.left(), Baseline, QString(C));
            }
        } else if (F <= Text.size() && fFocusRect.right() > fFocusRect.left()) {
            B.setPen(Qt::black);
            B.drawLine(fFocusRect.left(), fFocusRect.bottom(), fFocusRect.right() - 1, fFocusRect.bottom());
        }
        B.end();
        P.drawPixmap(O, fBitmap);
    }

    const int CaretWidth = fFocusRect.right() - fFocusRect.left();
    if (fCaretCreated && fCaretShown && fCaretBlinkOn && CaretWidth > 0)
        P.fillRect(O.x() + fFocusRect.left(), O.y() + fFocusRect.bottom(), CaretWidth, 2, Qt::black);
}

// ----------------------------------------------------------------------------
// Caret

void TPlusSpinEdit::CreateCaret()
{
    fCaretCreated = true;
    fCaretShown = false;
}

void TPlusSpinEdit::DestroyCaret()
{
    fCaretCreated = false;
    fCaretShown = false;
    fCaretTimer->stop();
    update();
}

void TPlusSpinEdit::ShowCaret()
{
    if (!fCaretCreated)
        return;
    fCaretShown = true;
    fCaretBlinkOn = true;
    const int Flash = QApplication::cursorFlashTime();
    if (Flash > 0)
        fCaretTimer->start(Flash / 2);
    update();
}

void TPlusSpinEdit::HideCaret()
{
    fCaretShown = false;
    fCaretTimer->stop();
    update();
}

// ----------------------------------------------------------------------------
// Events

bool TPlusSpinEdit::event(QEvent* Event)
{
    if (Event->type() == QEvent::ShortcutOverride && fModel.Enabled()) {
        // The arrow keys, digits and Ctrl+0 belong to the control, not to a
        // shortcut of the window.
        auto* K = static_cast<QKeyEvent*>(Event);
        const int Key = K->key();
        const bool Ctrl = K->modifiers().testFlag(Qt::ControlModifier);
        if (Key == Qt::Key_Up || Key == Qt::Key_Down || Key == Qt::Key_Left || Key == Qt::Key_Right ||
            (Key == Qt::Key_0 && Ctrl) ||
            (!Ctrl && !K->text().isEmpty() && PlusSpinModel::DigitValue(K->text().at(0)) >= 0 &&
             PlusSpinModel::DigitValue(K->text().at(0)) < fModel.Base())) {
            Event->accept();
            return true;
        }
    }
    return QWidget::event(Event);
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

void TPlusSpinEdit::keyPressEvent(QKeyEvent* Event)
{
    if (!fModel.Enabled()) {
        Event->ignore();
        return;
    }
    int Key = Event->key();
    const Qt::KeyboardModifiers Shift = Event->modifiers();
    emit OnKeyDown(Key, Shift);
    bool Handled = true;
    switch (Key) {
    case 0:
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (!fModel.Spinning())
            HideCaret();
        fModel.BeginSpin();
        if (Key == Qt::Key_Up)
            StepUp(this);
        else
            StepDown(this);
        break;
    case Qt::Key_Left:
        if (fFocusRect.left() > fDigitWidth - 2)
            SelectDigit(fModel.IncExponent() + 1);
        break;
    case Qt::Key_Right:
        if (fModel.IncExponent() > -fModel.Decimals())
            SelectDigit(fModel.IncExponent() - 1);
        break;
    case Qt::Key_0:
        if (Shift.testFlag(Qt::ControlModifier)) {
            RightZero();
            break;
        }
        Handled = false;
        break;
    default:
        Handled = false;
        break;
    }
    if (Key == 0 || Handled) {
        Event->accept();
        return;
    }
    // The character part: only plain characters, as Ctrl and Alt combinations
    // produce none.
    const QString Typed = Event->text();
    if (Typed.size() != 1 || Shift.testAnyFlags(Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier) ||
        !Typed.at(0).isPrint()) {
        Event->ignore();
        return;
    }
    TypeCharacter(Typed.at(0));
    Event->accept();
}

void TPlusSpinEdit::TypeCharacter(QChar Key)
{
    emit OnKeyPress(Key);
    if (Key.isNull())
        return;
    if (fModel.TypeCharacter(Key) != PlusSpinModel::TypeResult::Invalid)
        return;
    const QString Message = QStringLiteral("Not a valid number");
    if (isSignalConnected(QMetaMethod::fromSignal(&TPlusSpinEdit::OnError)))
        emit OnError(Message);
    else
        QMessageBox::critical(window(), QCoreApplication::applicationName(), Message, QMessageBox::Ok);
}

void TPlusSpinEdit::keyReleaseEvent(QKeyEvent* Event)
{
    // Held keys repeat as press/release pairs on X11; only the real release counts.
    if (Event->isAutoRepeat()) {
        Event->accept();
        return;
    }
    if (fModel.Enabled()) {
        int Key = Event->key();
        emit OnKeyUp(Key, Event->modifiers());
    }
    // A spin always ends at the release, also when the control was disabled
    // meanwhile: a spin left open would hold back the announcement of later
    // program writes.
    if (fModel.Spinning())
        EndSpin();
    Event->accept();
}

void TPlusSpinEdit::EndSpin()
{
    fTimer->stop();
    fSpinButton = nullptr;
    fModel.EndSpin();
    if (hasFocus())
        ShowCaret();
}

void TPlusSpinEdit::mousePressEvent(QMouseEvent* Event)
{
    if (!fModel.Enabled())
        return;
    const QPoint Pos = Event->position().toPoint() - ClientOrigin();
    emit OnMouseDown(Event->button(), Pos);
    if (Event->button() == Qt::LeftButton) {
        QString S = ShownText();
        S.chop(1);
        int I = -fModel.Decimals();
        const int X = Pos.x();
        const QChar Sep = fModel.InternalThousandSeparator();
        while (!S.isEmpty() && TextWidth(S) > X - fCapXStart) {
            S.chop(1);
            ++I;
            if (!S.isEmpty() && (I == 0 || (!Sep.isNull() && S.back() == Sep)))
                S.chop(1);
        }
        if (X < fCapXStart)
            ++I;
        SelectDigit(I);
    }
    if (hasFocus())
        RepaintNow();
    else
        setFocus(Qt::MouseFocusReason);
}

void TPlusSpinEdit::mouseReleaseEvent(QMouseEvent* Event)
{
    if (fModel.Enabled() && Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint()))
        emit OnClick();
}

void TPlusSpinEdit::mouseDoubleClickEvent(QMouseEvent* Event)
{
    if (!fModel.Enabled() || Event->button() != Qt::LeftButton)
        return;
    RightZero();
    emit OnDblClick();
}

void TPlusSpinEdit::focusInEvent(QFocusEvent* Event)
{
    QWidget::focusInEvent(Event);
    emit OnEnter();
    CreateCaret();
    ShowCaret();
    RepaintNow();
}

void TPlusSpinEdit::focusOutEvent(QFocusEvent* Event)
{
    QWidget::focusOutEvent(Event);
    emit OnExit();
    // The release that would end a spin goes elsewhere once the focus is gone.
    if (fModel.Spinning())
        EndSpin();
    HideCaret();
    DestroyCaret();
    RepaintNow();
}

// ----------------------------------------------------------------------------
// Spin buttons

bool TPlusSpinEdit::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched != fUpButton && Watched != fDownButton)
        return QWidget::eventFilter(Watched, Event);
    auto* Button = static_cast<QAbstractButton*>(Watched);
    switch (Event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton) {
            if (!fModel.Enabled())
                return true; // a disabled control's buttons do not even go down
            SpinButtonMouseDown(Button);
        }
        break;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton)
            SpinButtonMouseUp();
        break;
    default:
        break;
    }
    return false;
}

void TPlusSpinEdit::SpinButtonMouseDown(QAbstractButton* Button)
{
    if (!fModel.Enabled())
        return;
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    fModel.BeginSpin();
    HideCaret();
    fSpinButton = Button;
    fTimer->setInterval(SpinInitialDelay);
    fTimer->start();
    if (Button == fUpButton)
        StepUp(Button);
    else
        StepDown(Button);
}

void TPlusSpinEdit::SpinTimerTick()
{
    if (!fModel.Enabled())
        return;
    fTimer->setInterval(SpinRepeatInterval);
    // QAbstractButton is down only while held with the pointer over it, so a
    // pointer dragged off pauses the stepping until it returns.
    if (fSpinButton == nullptr || !fSpinButton->isDown())
        return;
    if (fSpinButton == fUpButton)
        StepUp(fSpinButton);
    else
        StepDown(fSpinButton);
}

void TPlusSpinEdit::SpinButtonMouseUp()
{
    if (fModel.Spinning() || fTimer->isActive())
        EndSpin();
}
