#pragma once

#include <QImage>
#include <QString>

class QWidget;

namespace platform {
class Dialogs;
}

// Tools › Capture Screen Shot: the screen inside the main window's outer
// rectangle (frame, title bar and menu included), as the screen shows it,
// saved as a baseline JPEG of quality 90.
class ScreenCapture {
public:
    static QString FileName() { return QStringLiteral("LKMxxxScreenShot.jpg"); }

    // The window's outer rectangle in desktop coordinates.
    static QRect OuterRect(const QWidget& Window);
    // What the screens show inside that rectangle, at the rectangle's full
    // size: parts that lie on no screen stay black.
    static QImage Grab(const QWidget& Window);
    // Grabs and saves; on failure Error names the file.
    static bool Save(const QWidget& Window, const QString& Path, QString* Error = nullptr);
    // The menu command: FileName() in the current folder, replacing an older
    // capture; a failure is shown in an error box.
    static void CaptureScreenShot(const QWidget& Window, platform::Dialogs& Dialogs);
    // The same once the menu that chose it has gone from the screen and the
    // window has repainted what the menu covered: returns at once, captures
    // from the event loop.
    static void CaptureWhenUncovered(QWidget& Window, platform::Dialogs& Dialogs);

    // How long the window system gets to take the menu away.
    static constexpr int kSettleMs = 50;
};
