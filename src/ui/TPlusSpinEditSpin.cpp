#include "ui/TPlusSpinEdit.h"

#include <QPushButton>
#include <QMouseEvent>
#include <QTimer>

// Stepping, and the spin buttons' repeat: a held button steps once at once,
// again after SpinInitialDelay and then every SpinRepeatInterval while it
// stays down; the spin ends when it is let go, the key released or the
// focus lost.

// ----------------------------------------------------------------------------
// Stepping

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

void TPlusSpinEdit::EndSpin()
{
    fTimer->stop();
    fSpinButton = nullptr;
    fModel.EndSpin();
    if (hasFocus())
        ShowCaret();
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

void TPlusSpinEdit::ClickSpinButton(bool Up)
{
    // Qt's own press of a button (animateClick) sends no mouse events, so the
    // event filter above never sees it; the step has to be asked for here.
    if (!isEnabled())
        return;
    SpinButtonMouseDown(Up ? fUpButton : fDownButton);
    SpinButtonMouseUp();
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
