// A message box that pops up by itself while the operator types elsewhere
// (the status poll's "Communications lost. Restart?" as a command is being
// typed into the terminal) takes no key until the keyboard has been quiet for
// a moment: however long the typing goes on, its letters (Y, N and I are the
// buttons' letters) and its Returns do not answer the box; the first key after
// a quiet moment does.

#include "GuiTestEnvironment.h"
#include "platform/gui/GuiDialogs.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <functional>
#include <ostream>
#include <utility>

#include <gtest/gtest.h>

namespace {

using platform::DialogButton;
using platform::DialogKind;

const QList<DialogButton> kLost{DialogButton::Yes, DialogButton::No, DialogButton::Ignore};

// Quiet time the tests leave before the key that answers: the guard's own
// plus slack for a loaded machine.
constexpr int kQuietMs = platform::GuiDialogs::kTypeAheadGuardMs + 750;

QMessageBox* OpenBox()
{
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    return box != nullptr && box->isVisible() ? box : nullptr;
}

// Waits (dispatching events) until the box is up; the box then exists until
// the question returns.
QMessageBox* WaitForBox()
{
    const QDeadlineTimer deadline(5000);
    while (OpenBox() == nullptr && !deadline.hasExpired())
        QTest::qWait(10);
    return OpenBox();
}

// The key presses that reached the open box, each once: a press travels from
// the window to the focused button and on up to the box, and an X time stamp
// with its key names one press. Installed after the box's own guard, so it
// sees the presses the guard then drops.
class BoxKeys : public QObject {
public:
    int presses = 0;
    QString typed; // the presses' texts; Return is "\r"

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* widget = qobject_cast<const QWidget*>(watched);
        if (widget == nullptr || qobject_cast<const QMessageBox*>(widget->window()) == nullptr)
            return false;
        const auto* key = static_cast<const QKeyEvent*>(event);
        const std::pair<quint64, int> press{key->timestamp(), key->key()};
        if (fSeen.contains(press))
            return false;
        fSeen.insert(press);
        ++presses;
        typed += key->text();
        return false;
    }

private:
    QSet<std::pair<quint64, int>> fSeen;
};

// The X key names xdotool presses for a typed text, one key after the other
// (its "type" would send the line ends as line feeds, not as Return).
QStringList KeySyms(const QString& text)
{
    QStringList names;
    for (const QChar character : text) {
        switch (character.unicode()) {
        case u'\n':
            names.append(QStringLiteral("Return"));
            break;
        case u':':
            names.append(QStringLiteral("colon"));
            break;
        case u' ':
            names.append(QStringLiteral("space"));
            break;
        case u'*':
            names.append(QStringLiteral("asterisk"));
            break;
        case u'?':
            names.append(QStringLiteral("question"));
            break;
        default:
            names.append(QString(character));
        }
    }
    return names;
}

// Real key presses through the X server (xdotool, XTEST): the operator types
// into the terminal at about 7 keys a second, the box appears in the middle
// of ":PULS0:STAT ON", and the typing goes on for seconds with the buttons'
// letters in both cases and Returns. Only a key pressed after the keyboard
// has been quiet answers.
TEST(TypeAhead, TypingOnAsTheBoxAppearsDoesNotAnswerItUntilTheKeyboardIsQuiet)
{
    // GIVEN the operator typing into the command terminal
    QLineEdit terminal;
    terminal.show();
    terminal.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&terminal));
    terminal.setFocus();
    const QString typing = QStringLiteral(":PULS0:STAT ON\n*IDN?\n:SYST:KEY?\n:PULS1:POL INV\nyni\n");
    QProcess typist;
    typist.start(QStringLiteral("xdotool"),
                 QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("130")} +
                     KeySyms(typing));
    ASSERT_TRUE(typist.waitForStarted(5000)) << "xdotool is needed (scripts/setup installs it)";
    QTRY_VERIFY_WITH_TIMEOUT(terminal.text().size() >= 11, 10000);
    ASSERT_TRUE(terminal.text().startsWith(QStringLiteral(":PULS0:STAT")));

    // WHEN the status poll's box appears, and the typing goes on
    BoxKeys keys;
    QElapsedTimer clock;
    clock.start();
    qint64 typingEndedMs = -1;
    bool openWhenTypingEnded = false;
    bool openBeforeQuietKey = false;
    QProcess quietKey;
    QTimer::singleShot(0, [&]() {
        if (WaitForBox() != nullptr)
            QApplication::instance()->installEventFilter(&keys);
    });
    QObject::connect(&typist, &QProcess::finished, [&]() {
        typingEndedMs = clock.elapsed();
        openWhenTypingEnded = OpenBox() != nullptr;
        QTimer::singleShot(kQuietMs, [&]() {
            openBeforeQuietKey = OpenBox() != nullptr;
            quietKey.start(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("n")});
        });
    });
    QTimer::singleShot(30000, []() {
        if (QMessageBox* box = OpenBox())
            box->done(-1);
    });
    platform::GuiDialogs dialogs;
    const DialogButton answer =
        dialogs.MessageDlg(QStringLiteral("Communications lost. Restart?"), DialogKind::Warning, kLost);
    const qint64 answeredMs = clock.elapsed();
    QApplication::instance()->removeEventFilter(&keys);
    typist.waitForFinished(5000);
    quietKey.waitForFinished(5000);

    // THEN the typing reached the box, answered nothing, and the key after
    // the quiet moment answered
    EXPECT_GE(keys.presses, 20) << "too few of the typed keys reached the box: " << keys.typed.toStdString();
    for (const QChar letter : QStringLiteral("YNIyni\r"))
        EXPECT_TRUE(keys.typed.contains(letter)) << "never reached the box: " << QString(letter).toStdString();
    EXPECT_TRUE(openWhenTypingEnded) << "answered after " << answeredMs << " ms by typing meant for the terminal";
    EXPECT_TRUE(openBeforeQuietKey);
    EXPECT_GT(typingEndedMs, 2000) << "the typing did not go on long after the box appeared";
    EXPECT_EQ(answer, DialogButton::No);
}

// One key the operator's keyboard gives: after `afterMs` of the previous one.
struct Press {
    int afterMs;
    QChar character;
    bool autoRepeat = false;
};

int KeyOf(QChar character)
{
    if (character == QLatin1Char('\r'))
        return Qt::Key_Return;
    return character.toUpper().unicode();
}

void Send(QMessageBox& box, const Press& press)
{
    QWidget* target = box.focusWidget() != nullptr ? box.focusWidget() : &box;
    const QString text(press.character);
    QKeyEvent down(QEvent::KeyPress, KeyOf(press.character), Qt::NoModifier, text, press.autoRepeat);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, KeyOf(press.character), Qt::NoModifier, text, press.autoRepeat);
    QApplication::sendEvent(target, &up);
}

// Keys typed one after the other, `intervalMs` apart, the first at once.
QList<Press> Typed(const QString& characters, int intervalMs)
{
    QList<Press> presses;
    for (const QChar character : characters)
        presses.append(Press{presses.isEmpty() ? 0 : intervalMs, character});
    return presses;
}

// A key held down: its press, then the keyboard's repeats.
QList<Press> Held(QChar character, int repeats, int intervalMs)
{
    QList<Press> presses{Press{0, character}};
    for (int i = 0; i < repeats; ++i)
        presses.append(Press{intervalMs, character, true});
    return presses;
}

struct Rhythm {
    const char* name;
    // From the moment the box is up; every one of these is typing meant elsewhere.
    QList<Press> typing;
    // After a quiet moment: the operator's answer.
    QChar answerKey;
    DialogButton expected;
};

void PrintTo(const Rhythm& rhythm, std::ostream* out)
{
    *out << rhythm.name;
}

class TypingRhythm : public ::testing::TestWithParam<Rhythm> {};

TEST_P(TypingRhythm, AnswersOnlyAfterTheKeyboardWasQuiet)
{
    bool openBeforeAnswer = false;
    QTimer::singleShot(0, [&]() {
        QMessageBox* box = WaitForBox();
        for (const Press& press : GetParam().typing) {
            if (box == nullptr || OpenBox() != box)
                return;
            QTest::qWait(press.afterMs);
            Send(*box, press);
        }
        QTest::qWait(kQuietMs);
        openBeforeAnswer = OpenBox() == box;
        if (openBeforeAnswer)
            Send(*box, Press{0, GetParam().answerKey});
    });
    QTimer::singleShot(30000, []() {
        if (QMessageBox* box = OpenBox())
            box->done(-1);
    });
    platform::GuiDialogs dialogs;
    const DialogButton answer =
        dialogs.MessageDlg(QStringLiteral("Communications lost. Restart?"), DialogKind::Warning, kLost);
    EXPECT_TRUE(openBeforeAnswer) << "the typing answered the box";
    EXPECT_EQ(answer, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Keys, TypingRhythm,
                         ::testing::Values(
                             // About 7 keys a second for 3 s: every button's letter and Return, many times.
                             Rhythm{"SevenKeysASecond", Typed(QStringLiteral("Yn\rIyN\ri:PyNI\rniY\rYn\r"), 143),
                                    QLatin1Char('n'), DialogButton::No},
                             // Slow typing, each pause shorter than the quiet time, together far longer.
                             Rhythm{"PausesShorterThanTheQuietTime", Typed(QStringLiteral("yn\rIYN"), 450),
                                    QLatin1Char('i'), DialogButton::Ignore},
                             // A key held down repeats; its repeats are key presses too, so the
                             // letter typed right after it is still typing meant elsewhere.
                             Rhythm{"RepeatsOfAHeldKeyThenALetter",
                                    Held(QLatin1Char('n'), 40, 40) + QList<Press>{Press{250, QLatin1Char('y')}},
                                    QLatin1Char('i'), DialogButton::Ignore}),
                         [](const ::testing::TestParamInfo<Rhythm>& info) { return std::string(info.param.name); });

} // namespace
