#include "ui/TMessageForm.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QScreen>

#include "ui/TahomaFont.h"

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

    // The window is disabled so it takes no input, but its message must stay
    // black rather than greyed out like a disabled control.
    QPalette palette = MessageLabel->palette();
    palette.setColor(QPalette::Disabled, QPalette::WindowText, palette.color(QPalette::Active, QPalette::WindowText));
    MessageLabel->setPalette(palette);
    setEnabled(false);

    CentreOnScreen();
}

void TMessageForm::showEvent(QShowEvent* Event)
{
    CentreOnScreen();
    QWidget::showEvent(Event);
}

void TMessageForm::CentreOnScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QRect area = screen->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
}
