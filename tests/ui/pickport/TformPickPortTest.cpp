// The serial port picker's layout and answers, under Xvfb.

#include "platform/gui/TformPickPort.h"
#include "GuiTestEnvironment.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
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

INSTANTIATE_TEST_SUITE_P(Keys, PickPortAnswers,
                         ::testing::Values(AnswerCase{true, 1, 1}, AnswerCase{true, -1, -1}, AnswerCase{false, 0, -1}));

} // namespace
