// The serial port picker's layout and answers, under Xvfb.

#include "platform/gui/TformPickPort.h"
#include "GuiTestEnvironment.h"
#include "platform/gui/GuiDialogs.h"
#include "platform/gui/SystemKeyboard.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(PickPortDialog, HasItsDesignLayout)
{
    TformPickPort dialog;
    dialog.SetEntries({QStringLiteral("COM3"), QStringLiteral("COM7  /dev/pts/4")}, 1);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Select Serial Port"));
    EXPECT_EQ(dialog.size(), QSize(240, 93));
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMinMaxButtonsHint);
    EXPECT_EQ(dialog.SerialPortGrp->title(), QStringLiteral("Serial Port"));
    EXPECT_EQ(dialog.SerialPortGrp->geometry(), QRect(8, 8, 130, 67));
    EXPECT_EQ(dialog.listPorts->pos(), QPoint(11, 25));
    EXPECT_EQ(dialog.listPorts->width(), 108);
    EXPECT_FALSE(dialog.listPorts->isEditable());
    EXPECT_EQ(dialog.OKBtn->geometry(), QRect(149, 14, 77, 27));
    EXPECT_EQ(dialog.CancelBtn->geometry(), QRect(149, 46, 77, 27));
    EXPECT_EQ(dialog.focusWidget(), dialog.OKBtn);
    EXPECT_EQ(dialog.listPorts->currentText(), QStringLiteral("COM7  /dev/pts/4"));
    if (const char* shot = std::getenv("PICKPORT_SCREENSHOT"))
        dialog.grab().save(QString::fromLocal8Bit(shot));
}

struct AnswerCase {
    bool ok;
    int selected;
    int expected;
};

class PickPortAnswers : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(PickPortAnswers, OkGivesTheSelectionAndCancelNothing)
{
    TformPickPort dialog;
    dialog.SetEntries({QStringLiteral("COM3"), QStringLiteral("COM150")}, GetParam().selected);
    QTimer::singleShot(100, &dialog, [&dialog, ok = GetParam().ok]() {
        QTest::keyClick(dialog.focusWidget(), ok ? Qt::Key_Return : Qt::Key_Escape);
    });
    const int result = dialog.exec();
    EXPECT_EQ(result, GetParam().ok ? QDialog::Accepted : QDialog::Rejected);
    if (result == QDialog::Accepted) {
        EXPECT_EQ(dialog.SelectedEntry(), GetParam().expected);
    }
}

// Without a selection of the caller's the first port is selected, so Enter
// takes it.
INSTANTIATE_TEST_SUITE_P(Keys, PickPortAnswers,
                         ::testing::Values(AnswerCase{true, 1, 1}, AnswerCase{true, -1, 0}, AnswerCase{true, 7, 0},
                                           AnswerCase{false, 0, -1}));

// The picker as the program asks for it (at start with the space bar or
// -pick, where no port is in use yet): it opens with the first port
// selected, and Enter chooses that port instead of ending the choice without
// one. A list without ports selects nothing.
TEST(PickPortDialog, WithoutASelectionItOpensOnTheFirstPortAndEnterTakesIt)
{
    platform::GuiDialogs dialogs;
    int shownSelected = -2;
    QTimer::singleShot(100, [&shownSelected]() {
        QWidget* picker = QApplication::activeModalWidget();
        ASSERT_NE(picker, nullptr);
        shownSelected = picker->findChild<QComboBox*>(QStringLiteral("listPorts"))->currentIndex();
        QTest::keyClick(picker->focusWidget(), Qt::Key_Return);
    });
    EXPECT_EQ(dialogs.PickPort({QStringLiteral("COM3  /dev/pts/4"), QStringLiteral("COM7")}, -1), 0);
    EXPECT_EQ(shownSelected, 0);

    TformPickPort empty;
    empty.SetEntries({}, -1);
    EXPECT_EQ(empty.SelectedEntry(), -1);
}

// The picker is asked for by holding the space bar at start: the X server's
// auto-repeat of that key and its release must not press OK. A real key
// (xdotool through XTEST) is held for 2.5 s, long past the auto-repeat delay;
// only a fresh press of the space bar after it was let go chooses.
TEST(PickPortDialog, TheSpaceBarHeldFromStartChoosesNothing)
{
    const std::unique_ptr<platform::KeyboardState> keyboard = platform::CreateSystemKeyboardState();
    QProcess holder;
    holder.start(QStringLiteral("xdotool"),
                 {QStringLiteral("keydown"), QStringLiteral("space"), QStringLiteral("sleep"), QStringLiteral("2.5"),
                  QStringLiteral("keyup"), QStringLiteral("space")});
    ASSERT_TRUE(holder.waitForStarted(5000)) << "xdotool is needed (scripts/setup installs it)";
    QDeadlineTimer down(5000);
    while (!keyboard->IsSpaceDown() && !down.hasExpired())
        QTest::qWait(20);
    ASSERT_TRUE(keyboard->IsSpaceDown());

    TformPickPort dialog;
    dialog.SetEntries({QStringLiteral("COM3"), QStringLiteral("COM7")}, 1);
    bool openWhileHeld = true;
    bool openAfterRelease = false;
    QProcess press;
    // Once the key is up: still open, then a new press of the space bar on
    // the focused OK button chooses.
    QTimer::singleShot(0, &dialog, [&]() {
        QDeadlineTimer up(10000);
        while (keyboard->IsSpaceDown() && !up.hasExpired()) {
            openWhileHeld = openWhileHeld && dialog.isVisible();
            QTest::qWait(50);
        }
        QTest::qWait(300);
        openAfterRelease = dialog.isVisible();
        press.start(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("space")});
    });
    QTimer::singleShot(20000, &dialog, &QDialog::reject);
    QElapsedTimer shown;
    shown.start();
    const int result = dialog.exec();
    holder.waitForFinished(5000);
    press.waitForFinished(5000);

    EXPECT_TRUE(openWhileHeld);
    EXPECT_TRUE(openAfterRelease);
    EXPECT_EQ(result, QDialog::Accepted) << "the fresh press after the release did not reach the picker";
    EXPECT_GE(shown.elapsed(), 2000);
    EXPECT_EQ(dialog.SelectedEntry(), 1);
}

} // namespace
