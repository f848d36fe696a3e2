#include "ui/TMessageForm.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include "ui/TAnnouncer.h"
#include "ui/TahomaFont.h"

namespace {

// A disabled window would grey its texts; these stay black.
void KeepBlackWhenDisabled(QWidget* Control)
{
    QPalette palette = Control->palette();
    palette.setColor(QPalette::Disabled, QPalette::WindowText, palette.color(QPalette::Active, QPalette::WindowText));
    palette.setColor(QPalette::Disabled, QPalette::Text, palette.color(QPalette::Active, QPalette::Text));
    palette.setColor(QPalette::Disabled, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
    Control->setPalette(palette);
}

} // namespace

TMessageForm::TMessageForm(QWidget* parent) : QWidget(parent, Qt::Dialog)
{
    TahomaFont::Register();
    setObjectName(QStringLiteral("MessageForm"));
    setWindowTitle(QStringLiteral("Message"));
    setFixedSize(ClientWidth, ClientHeight);
    setFont(TahomaFont::At(11));
    setAttribute(Qt::WA_ShowWithoutActivating);

    MessageLabel = new QLabel(QStringLiteral("Loading. Please wait..."), this);
    MessageLabel->setObjectName(QStringLiteral("MessageLabel"));
    MessageLabel->setGeometry(8, 12, 313, 35);
    MessageLabel->setFont(TahomaFont::At(29));
    MessageLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    KeepBlackWhenDisabled(MessageLabel);

    // The progress strip, below the message's design area.
    ProgressLabel = new QLabel(this);
    ProgressLabel->setObjectName(QStringLiteral("ProgressLabel"));
    ProgressLabel->setGeometry(8, 54, 230, 16);
    KeepBlackWhenDisabled(ProgressLabel);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setTextVisible(false);
    ProgressBar->setAccessibleName(QStringLiteral("Progress"));
    KeepBlackWhenDisabled(ProgressBar);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setGeometry(246, 62, 72, 26);
    CancelBtn->setFocusPolicy(Qt::TabFocus);
    connect(CancelBtn, &QPushButton::clicked, this, &TMessageForm::Cancel);
    HideProgress();

    setEnabled(false);
    CentreOnScreen();
    if (parent != nullptr)
        TAnnouncer::AnnounceCaptionNotes(parent->window());
}

// Said in the window below, which stays where the operator works.
void TMessageForm::Announce(const QString& Text)
{
    TAnnouncer::Announce(parentWidget() != nullptr ? parentWidget() : this, Text);
    fSinceAnnounced.start();
}

void TMessageForm::ShowProgress(const QString& Text, int Done, int Total, bool Cancellable)
{
    // A cancelled reading runs on to its end; the reading back after a
    // cancelled restore is work of its own.
    ProgressLabel->setText(fCancelRequested && Cancellable ? Text + QStringLiteral(": stopping") : Text);
    ProgressBar->setRange(0, qMax(Total, 1));
    ProgressBar->setValue(qBound(0, Done, qMax(Total, 1)));
    // Without Cancel the bar takes the whole width.
    ProgressBar->setGeometry(8, 72, Cancellable ? 230 : 310, 14);
    CancelBtn->setVisible(Cancellable);
    CancelBtn->setEnabled(Cancellable && !fCancelRequested);
    ProgressLabel->show();
    ProgressBar->show();
    if (height() != ProgressClientHeight) {
        setFixedSize(ClientWidth, ProgressClientHeight);
        CentreOnScreen();
    }
    // Only the Cancel button takes input.
    setEnabled(Cancellable);
    WatchEscape(Cancellable);
    if (isVisible() && (!fSinceAnnounced.isValid() || fSinceAnnounced.elapsed() >= ProgressAnnounceMs))
        Announce(Done >= Total ? Text : Text + (Cancellable ? QStringLiteral(". Escape cancels.") : QString()));
    emit ProgressShown();
}

void TMessageForm::ShowReadingProgress(int Done, int Total)
{
    if (!isVisible())
        return;
    // Every count is set (it is what the bar and a screen reader hold), but
    // drawn only now and then: the window's drawing is what costs.
    const bool edge = Done <= 1 || Done >= Total;
    const bool draw = edge || !fSinceCounted.isValid() || fSinceCounted.elapsed() >= kCountRedrawMs;
    if (draw) {
        fSinceCounted.start();
        setUpdatesEnabled(true);
    } else if (updatesEnabled()) {
        setUpdatesEnabled(false);
    }
    ShowProgress(QString::number(Done) + QStringLiteral(" of ") + QString::number(Total) + QStringLiteral(" queries"),
                 Done, Total, fReadingCancellable);
}

void TMessageForm::ShowReplayProgress(int Line, int Lines)
{
    setUpdatesEnabled(true);
    ShowProgress(QStringLiteral("line ") + QString::number(Line) + QStringLiteral(" of ") + QString::number(Lines),
                 Line, Lines, true);
}

void TMessageForm::HideProgress()
{
    setUpdatesEnabled(true);
    ProgressLabel->hide();
    ProgressBar->hide();
    ProgressBar->reset();
    CancelBtn->hide();
    setEnabled(false);
    WatchEscape(false);
    if (height() != ClientHeight) {
        setFixedSize(ClientWidth, ClientHeight);
        CentreOnScreen();
    }
}

void TMessageForm::Cancel()
{
    if (fCancelRequested)
        return;
    fCancelRequested = true;
    setUpdatesEnabled(true);
    ProgressLabel->setText(ProgressLabel->text() + QStringLiteral(": stopping"));
    CancelBtn->setEnabled(false);
    Announce(QStringLiteral("Stopping."));
    emit Cancelled();
}

void TMessageForm::showEvent(QShowEvent* Event)
{
    setUpdatesEnabled(true);
    CentreOnScreen();
    QWidget::showEvent(Event);
    setAccessibleName(MessageLabel->text());
    Announce(MessageLabel->text());
}

void TMessageForm::hideEvent(QHideEvent* Event)
{
    setUpdatesEnabled(true);
    QWidget::hideEvent(Event);
    // Not when the window below goes, with the program.
    if (parentWidget() == nullptr || parentWidget()->isVisible())
        Announce(fCancelRequested ? QStringLiteral("Stopped.") : QStringLiteral("Done."));
    fSinceAnnounced.invalidate();
    fCancelRequested = false;
    fReadingCancellable = false;
    HideProgress();
}

// Escape is Cancel while the window offers it and has been activated.
void TMessageForm::keyPressEvent(QKeyEvent* Event)
{
    if (Event->key() == Qt::Key_Escape && CancelBtn->isVisible() && CancelBtn->isEnabled()) {
        CancelBtn->click();
        return;
    }
    QWidget::keyPressEvent(Event);
}

// The window is shown without taking the focus, so the operator's keys go to
// the main window while a restore runs. Escape there means the same as here.
void TMessageForm::WatchEscape(bool On)
{
    if (On == fWatchingEscape || QCoreApplication::instance() == nullptr)
        return;
    fWatchingEscape = On;
    if (On)
        QCoreApplication::instance()->installEventFilter(this);
    else
        QCoreApplication::instance()->removeEventFilter(this);
}

bool TMessageForm::IsEscapeForCancel(QObject* Watched, QEvent* Event) const
{
    if (Event->type() != QEvent::KeyPress && Event->type() != QEvent::ShortcutOverride)
        return false;
    if (static_cast<QKeyEvent*>(Event)->key() != Qt::Key_Escape ||
        static_cast<QKeyEvent*>(Event)->modifiers() != Qt::NoModifier)
        return false;
    if (!CancelBtn->isVisible() || !CancelBtn->isEnabled())
        return false;
    // A box asking something during the restore keeps its own Escape.
    if (QApplication::activeModalWidget() != nullptr)
        return false;
    const auto* widget = qobject_cast<const QWidget*>(Watched);
    if (widget == nullptr)
        return false;
    // This window, the window below, or any window of that window's (the
    // comparison, the timing diagram, network access): wherever the
    // operator's focus is in the program.
    const QWidget* main = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    for (const QWidget* window = widget->window(); window != nullptr;
         window = window->parentWidget() != nullptr ? window->parentWidget()->window() : nullptr) {
        if (window == this || window == main)
            return true;
    }
    return false;
}

bool TMessageForm::eventFilter(QObject* Watched, QEvent* Event)
{
    if (!IsEscapeForCancel(Watched, Event))
        return QWidget::eventFilter(Watched, Event);
    // Claimed before any shortcut of the main window can take it.
    Event->accept();
    if (Event->type() == QEvent::KeyPress)
        CancelBtn->click();
    return true;
}

void TMessageForm::CentreOnScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QRect area = screen->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
}
