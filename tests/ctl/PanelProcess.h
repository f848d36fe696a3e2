#pragma once

// The panel program listening on a loopback port of its own, against a
// pulsegen-sim, for pulsectl --panel and a panel on a panel to reach. It runs
// on the test's display (xvfb-run); its settings and its listen record go to
// folders of the test, never the user's. Header-only; needs PULSEPANEL_PATH.

#include "SimPeer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <signal.h>

// A loopback port nobody listens on now.
inline quint16 FreePanelPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

class PanelProcess {
public:
    // `ports` is its PULSEPANEL_PORTS ("COM1=/dev/pts/3", "COM7=tcp://..."),
    // `runtime` the folder its listen record goes to (XDG_RUNTIME_DIR).
    PanelProcess(const QString& ports, const QString& runtime, const QStringList& switches = {}) : Port(FreePanelPort())
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PULSEPANEL_PORTS"), ports);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), fConfig.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        Process.setProcessEnvironment(env);
        Process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        Process.start(QStringLiteral(PULSEPANEL_PATH),
                      QStringList{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:") + QString::number(Port)} +
                          switches);
    }

    PanelProcess(const SimPeer& sim, const QString& runtime, const QStringList& switches = {})
        : PanelProcess(QStringLiteral("COM1=") + sim.Device(), runtime, switches)
    {
        fSim = &sim;
    }

    PanelProcess(const PanelProcess&) = delete;
    PanelProcess& operator=(const PanelProcess&) = delete;

    ~PanelProcess() { Stop(); }

    // Listening, and (on its own simulator) done with its launch reading:
    // for a second nothing but the status poll reached the generator.
    bool WaitReady(int timeoutMs = 30000)
    {
        QDeadlineTimer deadline(timeoutMs);
        bool listening = false;
        while (!listening && !deadline.hasExpired()) {
            if (Process.state() == QProcess::NotRunning)
                return false;
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, Port);
            listening = socket.waitForConnected(500);
            if (!listening)
                QThread::msleep(100);
        }
        if (!listening || fSim == nullptr)
            return listening;
        qsizetype seen = -1;
        QDeadlineTimer quiet(1000);
        while (!deadline.hasExpired()) {
            QStringList lines = fSim->TranscriptTexts();
            lines.removeAll(QStringLiteral(":PULS0:STAT?"));
            if (lines.size() != seen) {
                seen = lines.size();
                quiet.setRemainingTime(1000);
            } else if (seen > 0 && quiet.hasExpired()) {
                return true;
            }
            QThread::msleep(50);
        }
        return false;
    }

    QString Endpoint() const { return QStringLiteral("127.0.0.1:") + QString::number(Port); }

    // Ends it at once, as a crash would: nothing of it is cleaned up.
    void Kill()
    {
        if (Process.state() != QProcess::NotRunning) {
            ::kill(pid_t(Process.processId()), SIGKILL);
            Process.waitForFinished(5000);
        }
    }

    void Stop()
    {
        if (Process.state() == QProcess::NotRunning)
            return;
        Process.terminate();
        if (!Process.waitForFinished(5000)) {
            Process.kill();
            Process.waitForFinished(5000);
        }
    }

    quint16 Port = 0;
    QProcess Process;

private:
    const SimPeer* fSim = nullptr;
    QTemporaryDir fConfig;
};
