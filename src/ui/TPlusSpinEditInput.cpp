#include "ui/TPlusSpinEdit.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMetaMethod>
#include <QMouseEvent>

#include "ui/SpinEditEntry.h"

// Keys, clicks and the focus: each is announced first, then turned into a
// model operation on the selected digit. Our own additions: F2 and Enter open
// the whole-value entry (SpinEditEntry), as does the context menu. Neither key
// meant anything to this control before, so every other key keeps its meaning.

namespace {

// F2, Return and the keypad's Enter, without Ctrl, Alt, Shift or Meta.
bool IsEntryKey(int Key, Qt::KeyboardModifiers Modifiers)
{
    return (Key == Qt::Key_F2 || Key == Qt::Key_Return || Key == Qt::Key_Enter) &&
           (Modifiers & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

// ----------------------------------------------------------------------------
// Keys

bool TPlusSpinEdit::event(QEvent* Event)
{
    if (Event->type() == QEvent::ShortcutOverride && fModel.Enabled()) {
        // The arrow keys, digits and Ctrl+0 belong to the control, not to a
        // shortcut of the window.
        auto* K = static_cast<QKeyEvent*>(Event);
        const int Key = K->key();
        const bool Ctrl = K->modifiers().testFlag(Qt::ControlModifier);
        if (Key == Qt::Key_Up || Key == Qt::Key_Down || Key == Qt::Key_Left || Key == Qt::Key_Right ||
            (Key == Qt::Key_0 && Ctrl) || IsEntryKey(Key, K->modifiers()) ||
            (!Ctrl && !K->text().isEmpty() && PlusSpinModel::DigitValue(K->text().at(0)) >= 0 &&
             PlusSpinModel::DigitValue(K->text().at(0)) < fModel.Base())) {
            Event->accept();
            return true;
        }
    }
    if (Event->type() == QEvent::ContextMenu) {
        // A disabled control ignores clicks, the right one included.
        Event->accept();
        if (fModel.Enabled()) {
            QMenu Menu(this);
            QAction* TypeValue = Menu.addAction(QStringLiteral("Type a Value..."));
            if (Menu.exec(static_cast<QContextMenuEvent*>(Event)->globalPos()) == TypeValue)
                OpenEntry();
        }
        return true;
    }
    return QWidget::event(Event);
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
    case Qt::Key_F2:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Handled = IsEntryKey(Key, Shift);
        if (Handled)
            OpenEntry();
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

// ----------------------------------------------------------------------------
// Mouse and focus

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
// The whole-value entry

void TPlusSpinEdit::OpenEntry()
{
    SpinEditEntry::Open(this);
}

void TPlusSpinEdit::setUnit(const QString& NewValue)
{
    // The unit is told on request (Shift+F1), not as a tooltip: hovering a
    // spin edit shows its group's hint, or nothing where the window's design
    // shows none, and a tooltip of the control's own would cover that hint.
    const bool OwnHelp = whatsThis().isEmpty() || whatsThis() == SpinEditEntry::UnitHelpFor(fUnit);
    fUnit = NewValue;
    if (OwnHelp)
        setWhatsThis(SpinEditEntry::UnitHelpFor(fUnit));
}
