// Saves pictures of the main window for a person to look at:
//   mainwindow_screenshot OUTPUT_DIR
// writes mainwindow.png (as started), mainwindow-additional.png (the
// "Additional Options" page and channel D in front, the running indicator
// playing) and message.png.

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMovie>
#include <QTabWidget>
#include <QTest>

#include <cstdio>

#include "ui/TMainForm.h"
#include "ui/TMessageForm.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    TMainForm form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;
    QTest::qWait(200);
    bool saved = form.grab().save(out.filePath(QStringLiteral("mainwindow.png")));
    form.SystemPageControl->setCurrentIndex(1);
    form.ChPageControl->setCurrentIndex(3);
    form.PulseAnimate->show();
    form.PulseMovie->start();
    QTest::qWait(100);
    saved = form.grab().save(out.filePath(QStringLiteral("mainwindow-additional.png"))) && saved;
    form.MessageForm->show();
    QTest::qWait(100);
    saved = form.MessageForm->grab().save(out.filePath(QStringLiteral("message.png"))) && saved;
    std::printf("%s\n", qPrintable(out.absolutePath()));
    return saved ? 0 : 1;
}
