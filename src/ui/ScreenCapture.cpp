#include "ui/ScreenCapture.h"

#include "platform/Dialogs.h"
#include "ui/JpegWriter.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>

QRect ScreenCapture::OuterRect(const QWidget& Window)
{
    if (Window.isWindow())
        return Window.frameGeometry();
    return QRect(Window.mapToGlobal(QPoint(0, 0)), Window.size());
}

QImage ScreenCapture::Grab(const QWidget& Window)
{
    const QRect outer = OuterRect(Window);
    if (outer.isEmpty())
        return {};
    QImage picture(outer.size(), QImage::Format_RGB32);
    if (picture.isNull())
        return {};
    picture.fill(Qt::black);
    QPainter painter(&picture);
    // The desktop (window 0) of each screen, at the part of the rectangle that
    // lies on it; coordinates are those of the desktop, as the window's are.
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect part = outer.intersected(screen->geometry());
        if (part.isEmpty())
            continue;
        const QPixmap copy = screen->grabWindow(0, part.x(), part.y(), part.width(), part.height());
        if (!copy.isNull())
            painter.drawPixmap(QRect(part.topLeft() - outer.topLeft(), part.size()), copy);
    }
    painter.end();
    return picture;
}

bool ScreenCapture::Save(const QWidget& Window, const QString& Path, QString* Error)
{
    const QImage picture = Grab(Window);
    if (picture.isNull()) {
        if (Error != nullptr)
            *Error = QStringLiteral("Cannot capture the window for the file ") + Path;
        return false;
    }
    return JpegWriter::Save(picture, Path, JpegWriter::DefaultQuality, Error);
}

void ScreenCapture::CaptureScreenShot(const QWidget& Window, platform::Dialogs& Dialogs)
{
    QString error;
    if (!Save(Window, FileName(), &error))
        Dialogs.MessageDlg(error, platform::DialogKind::Error, {platform::DialogButton::Ok});
}

void ScreenCapture::CaptureWhenUncovered(QWidget& Window, platform::Dialogs& Dialogs)
{
    // The menu hides itself before its item triggers, but the screen still
    // shows it: the window system takes it away and the window repaints the
    // uncovered part only after the handler has returned to the event loop.
    // A copy of the screen taken at once would show the menu.
    QTimer::singleShot(kSettleMs, &Window, [&Window, &Dialogs] {
        if (QApplication::activePopupWidget() != nullptr) {
            CaptureWhenUncovered(Window, Dialogs);
            return;
        }
        // The hiding reaches the window system, the window paints what was
        // covered at once, and that painting is on the screen before the copy.
        QGuiApplication::sync();
        Window.repaint();
        QGuiApplication::sync();
        CaptureScreenShot(Window, Dialogs);
    });
}
