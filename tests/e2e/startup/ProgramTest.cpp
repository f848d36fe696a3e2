// The real program against simulators: with two listed ports and the
// generator on the second at 38400 baud, the panel finds it and its caption
// names it after the launch.

#include "SimPeer.h"

#include "platform/Version.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// The windows whose title is exactly `title`, as the X server lists them.
bool WindowWithTitle(const QString& title)
{
    QProcess search;
    search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--name"),
                                             QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$')});
    search.waitForFinished(5000);
    return !search.readAllStandardOutput().trimmed().isEmpty();
}

TEST(Program, FindsTheGeneratorOnTheSecondPortAndNamesItInTheCaption)
{
    SimPeer silent({QStringLiteral("--baud"), QStringLiteral("1200")});
    SimPeer generator(
        {QStringLiteral("--model"), QStringLiteral("M424"), QStringLiteral("--baud"), QStringLiteral("38400")});
    QProcess panel;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PULSEPANEL_PORTS"),
               QStringLiteral("COM7=") + generator.Device() + QStringLiteral(";COM3=") + silent.Device());
    panel.setProcessEnvironment(env);
    panel.start(QStringLiteral(PULSEPANEL_PATH), {});
    ASSERT_TRUE(panel.waitForStarted(10000));

    const QString caption = QStringLiteral("Larkspire Model M424  SW Version: ") + platform::ApplicationVersion() +
                            QStringLiteral(" ComPort: 7 Baud: 38400");
    QDeadlineTimer deadline(30000);
    bool shown = false;
    while (!shown && !deadline.hasExpired() && panel.state() == QProcess::Running) {
        shown = WindowWithTitle(caption);
        if (!shown)
            QThread::msleep(200);
    }
    EXPECT_TRUE(shown) << "no window titled '" << caption.toStdString() << "'";

    // The discovery sequence: all six rates twice on COM3, then COM7 up to 38400.
    QList<int> silentBauds;
    for (const TranscriptLine& line : silent.Transcript()) {
        EXPECT_EQ(line.Line, QStringLiteral("*IDN?"));
        silentBauds.append(line.Baud);
    }
    EXPECT_EQ(silentBauds,
              (QList<int>{115200, 115200, 57600, 57600, 38400, 38400, 19200, 19200, 9600, 9600, 4800, 4800}));
    const QList<TranscriptLine> found = generator.Transcript();
    ASSERT_GE(found.size(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(found.at(i).Line, QStringLiteral("*IDN?"));
    EXPECT_EQ(found.at(0).Baud, 115200);
    EXPECT_EQ(found.at(2).Baud, 57600);
    EXPECT_EQ(found.at(4).Baud, 38400);
    EXPECT_EQ(found.at(5).Baud, 38400);
    EXPECT_LT(silent.Transcript().last().Ms, found.first().Ms);

    panel.terminate();
    if (!panel.waitForFinished(5000)) {
        panel.kill();
        panel.waitForFinished(5000);
    }
}

} // namespace
