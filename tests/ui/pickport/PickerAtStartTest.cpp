// The real program started with the space bar held, as an operator asks for
// the port picker: the held key's auto-repeat and its release choose nothing;
// the picker stays until the operator presses a key of their own.

#include "SimPeer.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

namespace {

bool PickerShown()
{
    QProcess search;
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^Select Serial Port$")});
    search.waitForFinished(5000);
    return !search.readAllStandardOutput().trimmed().isEmpty();
}

bool RunXdotool(const QStringList& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    return tool.waitForFinished(10000) && tool.exitCode() == 0;
}

TEST(PickerAtStart, HeldSpaceBarOpensThePickerAndChoosesNothing)
{
    SimPeer generator({QStringLiteral("--model"), QStringLiteral("M424")});
    // Held well past the auto-repeat delay; XTEST lets the key go when its
    // client ends, so the client stays for the whole hold.
    QProcess holder;
    holder.start(QStringLiteral("xdotool"),
                 {QStringLiteral("keydown"), QStringLiteral("space"), QStringLiteral("sleep"), QStringLiteral("4"),
                  QStringLiteral("keyup"), QStringLiteral("space")});
    ASSERT_TRUE(holder.waitForStarted(5000)) << "xdotool is needed (scripts/setup installs it)";
    QThread::msleep(300);

    QProcess panel;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PULSEPANEL_PORTS"), QStringLiteral("COM1=") + generator.Device());
    panel.setProcessEnvironment(env);
    panel.start(QStringLiteral(PULSEPANEL_PATH), {});
    ASSERT_TRUE(panel.waitForStarted(10000));

    QDeadlineTimer appear(15000);
    while (!PickerShown() && !appear.hasExpired() && panel.state() == QProcess::Running)
        QThread::msleep(100);
    ASSERT_TRUE(PickerShown()) << "the picker did not appear";

    // While the key is held and half a second after its release: still open.
    bool stayed = true;
    while (holder.state() == QProcess::Running && stayed) {
        holder.waitForFinished(100);
        stayed = PickerShown();
    }
    QThread::msleep(500);
    stayed = stayed && PickerShown();
    EXPECT_TRUE(stayed) << "the held space bar answered the picker";
    EXPECT_TRUE(generator.Transcript().isEmpty()) << "a port was chosen and read";

    // The operator's own key does choose (and proves keys reach the picker).
    EXPECT_TRUE(RunXdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    QDeadlineTimer read(20000);
    while (generator.Transcript().isEmpty() && !read.hasExpired())
        QThread::msleep(100);
    EXPECT_FALSE(generator.Transcript().isEmpty()) << "Return on the picker chose nothing";

    panel.terminate();
    if (!panel.waitForFinished(5000)) {
        panel.kill();
        panel.waitForFinished(5000);
    }
}

} // namespace
