// The program's message boxes (GuiDialogs) under Xvfb: the buttons stand in
// the order they are asked for, closing a box gives the answer that keeps the
// program going where there is one, Return gives only such an answer, and
// keys that arrive right after a box appeared (typed for something else) or
// that repeat do not answer it.

#include "GuiTestEnvironment.h"
#include "platform/gui/GuiDialogs.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

namespace {

using platform::DialogButton;
using platform::DialogKind;

QMessageBox* OpenBox()
{
    return qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
}

// The box's button texts from left to right, without their letter marks.
QStringList ButtonsLeftToRight(QMessageBox& box)
{
    QList<QAbstractButton*> buttons = box.buttons();
    std::sort(buttons.begin(), buttons.end(), [](QAbstractButton* a, QAbstractButton* b) {
        return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
    });
    QStringList texts;
    for (QAbstractButton* button : buttons)
        texts.append(button->text().remove(QLatin1Char('&')));
    return texts;
}

void Key(QMessageBox& box, int key, const QString& text = QString(), bool autoRepeat = false)
{
    QWidget* target = box.focusWidget() != nullptr ? box.focusWidget() : &box;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text, autoRepeat);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text, autoRepeat);
    QApplication::sendEvent(target, &release);
}

// Asks the question; `act` runs once the box is up and does what the
// operator does. Returns the answer; `order` gets the buttons' order.
DialogButton Ask(const QString& text, const QList<DialogButton>& buttons, const std::function<void(QMessageBox&)>& act,
                 QStringList* order = nullptr)
{
    platform::GuiDialogs dialogs;
    QTimer::singleShot(0, [&]() {
        QTRY_VERIFY_WITH_TIMEOUT(OpenBox() != nullptr && OpenBox()->isVisible(), 5000);
        if (order != nullptr)
            *order = ButtonsLeftToRight(*OpenBox());
        act(*OpenBox());
    });
    // A box still open long after the operator acted was not answered by
    // what they did. Closing it gives the escape answer, which is the
    // expected one in most cases, so it is a failure of its own.
    QTimer fallback;
    fallback.setSingleShot(true);
    QObject::connect(&fallback, &QTimer::timeout, []() {
        if (QMessageBox* box = OpenBox()) {
            ADD_FAILURE() << "the box was still open after 20 s: what the operator did answered nothing";
            box->done(-1);
        }
    });
    fallback.start(20000);
    return dialogs.MessageDlg(text, DialogKind::Warning, buttons);
}

// Waits out the time in which keys are taken for typing meant elsewhere.
void AfterGuard()
{
    QTest::qWait(platform::GuiDialogs::kTypeAheadGuardMs + 250);
}

const QList<DialogButton> kLost{DialogButton::Yes, DialogButton::No, DialogButton::Ignore};
const QList<DialogButton> kTimeout{DialogButton::Abort, DialogButton::Retry};
const QList<DialogButton> kPortGone{DialogButton::Yes, DialogButton::No};

TEST(MessageBoxes, ButtonsStandInTheOrderAskedFor)
{
    QStringList order;
    Ask(
        QStringLiteral("Communications lost. Restart?"), kLost, [](QMessageBox& box) { box.close(); }, &order);
    EXPECT_EQ(order, (QStringList{QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("Ignore")}));
    Ask(
        QStringLiteral("Timeout waiting for response."), kTimeout, [](QMessageBox& box) { box.close(); }, &order);
    EXPECT_EQ(order, (QStringList{QStringLiteral("Abort"), QStringLiteral("Retry")}));
}

struct CloseCase {
    const char* name;
    QList<DialogButton> buttons;
    std::function<void(QMessageBox&)> act;
    DialogButton expected;
};

class ClosingABox : public ::testing::TestWithParam<CloseCase> {};

TEST_P(ClosingABox, GivesTheAnswerThatKeepsTheProgramGoing)
{
    EXPECT_EQ(Ask(QStringLiteral("question"), GetParam().buttons, GetParam().act), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Keys, ClosingABox,
                         ::testing::Values(CloseCase{"EscapeOnLostCommunications", kLost,
                                                     [](QMessageBox& box) {
                                                         AfterGuard();
                                                         Key(box, Qt::Key_Escape);
                                                     },
                                                     DialogButton::Ignore},
                                           CloseCase{"CloseButtonOnLostCommunications", kLost,
                                                     [](QMessageBox& box) { box.close(); }, DialogButton::Ignore},
                                           CloseCase{"ReturnOnLostCommunications", kLost,
                                                     [](QMessageBox& box) {
                                                         AfterGuard();
                                                         Key(box, Qt::Key_Return, QStringLiteral("\r"));
                                                     },
                                                     DialogButton::Ignore},
                                           CloseCase{"EscapeOnTimeout", kTimeout,
                                                     [](QMessageBox& box) {
                                                         AfterGuard();
                                                         Key(box, Qt::Key_Escape);
                                                     },
                                                     DialogButton::Abort},
                                           CloseCase{"ReturnOnTimeout", kTimeout,
                                                     [](QMessageBox& box) {
                                                         AfterGuard();
                                                         Key(box, Qt::Key_Return, QStringLiteral("\r"));
                                                     },
                                                     DialogButton::Abort},
                                           // Both answers end this copy: Return answers nothing, closing is No.
                                           CloseCase{"ReturnThenEscapeOnPortGone", kPortGone,
                                                     [](QMessageBox& box) {
                                                         AfterGuard();
                                                         Key(box, Qt::Key_Return, QStringLiteral("\r"));
                                                         QTest::qWait(300);
                                                         if (box.isVisible())
                                                             Key(box, Qt::Key_Escape);
                                                     },
                                                     DialogButton::No},
                                           // Typed as the box appeared: the terminal's Return, a lower-case n
                                           // (the letter of No), a repeating y; then the operator's own choice.
                                           CloseCase{"TypeAheadOnLostCommunications", kLost,
                                                     [](QMessageBox& box) {
                                                         Key(box, Qt::Key_Return, QStringLiteral("\r"));
                                                         Key(box, Qt::Key_N, QStringLiteral("n"));
                                                         AfterGuard();
                                                         Key(box, Qt::Key_Y, QStringLiteral("y"), true);
                                                         QTest::qWait(200);
                                                         if (box.isVisible())
                                                             Key(box, Qt::Key_I, QStringLiteral("i"));
                                                     },
                                                     DialogButton::Ignore},
                                           CloseCase{"LetterAfterTheGuardAnswers", kLost,
                                                     [](QMessageBox& box) {
                                                         AfterGuard();
                                                         Key(box, Qt::Key_N, QStringLiteral("n"));
                                                     },
                                                     DialogButton::No}),
                         [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

} // namespace
