// The "Loading. Please wait..." window.

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QScreen>
#include <QTest>

#include "ui/TMainForm.h"
#include "ui/TMessageForm.h"

// Checks the message window both alone and in use. design() builds a TMessageForm by itself and
// compares its fixed design: size, title, label text, font and colours. showsWithoutBlocking()
// opens the message form owned by a shown TMainForm and checks three things: the main window stays
// active while the message is up, the message is centred on the primary screen's free area, and it
// is hidden after close. The main window must be active before the message appears, or the later
// activity checks would prove nothing.
class MessageFormTest : public QObject {
    Q_OBJECT

private slots:
    void design()
    {
        TMessageForm form;
        QCOMPARE(form.objectName(), QStringLiteral("MessageForm"));
        QCOMPARE(form.windowTitle(), QStringLiteral("Message"));
        QCOMPARE(form.size(), QSize(326, 58));
        // Equal minimum and maximum sizes mean the window cannot be resized.
        QCOMPARE(form.minimumSize(), form.maximumSize());
        QVERIFY(!form.isEnabled());
        QVERIFY(form.isHidden());
        QLabel* label = form.findChild<QLabel*>(QStringLiteral("MessageLabel"));
        QVERIFY(label != nullptr);
        QCOMPARE(label->text(), QStringLiteral("Loading. Please wait..."));
        QCOMPARE(label->geometry(), QRect(8, 12, 313, 35));
        // pixelSize() is -1 unless the font was sized in pixels, so this also checks the unit.
        QCOMPARE(label->font().pixelSize(), 29);
        QCOMPARE(QFontInfo(label->font()).family(), QStringLiteral("Tahoma"));
        // Disabled, but the message is not greyed.
        QCOMPARE(label->palette().color(QPalette::Disabled, QPalette::WindowText),
                 label->palette().color(QPalette::Active, QPalette::WindowText));
    }

    // Shown without blocking and without taking the focus from the main
    // window; centred on the screen; hidden again when closed.
    void showsWithoutBlocking()
    {
        TMainForm main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        main.activateWindow();
        // Activation reaches the window system asynchronously, so the check is retried for up to 5
        // s.
        QTRY_VERIFY_WITH_TIMEOUT(main.isActiveWindow(), 5000);

        TMessageForm* message = main.MessageForm;
        message->show();
        QVERIFY(message->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(message));
        QVERIFY(main.isActiveWindow());
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // Allows 2 px for rounding when the window is centred.
        QVERIFY(qAbs(message->geometry().center().x() - screen.center().x()) <= 2);
        QVERIFY(qAbs(message->geometry().center().y() - screen.center().y()) <= 2);
        // Input to the message window goes nowhere.
        QTest::mouseClick(message, Qt::LeftButton);
        QVERIFY(main.isActiveWindow());
        message->close();
        QVERIFY(message->isHidden());
    }
};

QTEST_MAIN(MessageFormTest)
#include "MessageFormTest.moc"
