#pragma once

// pulsectl as a script runs it: a separate process, no display, the ports
// given through PULSEPANEL_PORTS, against pulsegen-sim. Header-only; needs
// PULSECTL_PATH and PULSEGEN_SIM_PATH.

#include "QtPrinters.h"
#include "SimPeer.h"

#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

// What one run of pulsectl did.
struct CtlResult {
    int Code = -1;
    QString Out;
    QString Err;
    bool Finished = false;

    QStringList OutLines() const { return Out.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
    QStringList ErrLines() const { return Err.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
};

// The environment of every run: no display at all, and the xcb platform asked
// for, so a program that needed a display would abort instead of passing.
inline QProcessEnvironment CtlEnvironment(const QString& ports)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("PULSEPANEL_PORTS"), ports);
    return env;
}

// Runs `program` with `arguments` as pulsectl runs; `ports` is the
// PULSEPANEL_PORTS value.
inline CtlResult RunProgram(const QString& program, const QStringList& arguments, const QString& ports,
                            const QString& folder = QString(), int timeoutMs = 120000)
{
    QProcess process;
    process.setProcessEnvironment(CtlEnvironment(ports));
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(program, arguments);
    CtlResult result;
    if (!process.waitForStarted(10000))
        return result;
    result.Finished = process.waitForFinished(timeoutMs);
    if (!result.Finished) {
        process.kill();
        process.waitForFinished(5000);
    }
    result.Code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    result.Out = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.Err = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

// Runs pulsectl with `arguments`; `ports` is the PULSEPANEL_PORTS value.
inline CtlResult RunCtl(const QStringList& arguments, const QString& ports, const QString& folder = QString(),
                        int timeoutMs = 120000)
{
    return RunProgram(QStringLiteral(PULSECTL_PATH), arguments, ports, folder, timeoutMs);
}

inline QString PortsOf(const SimPeer& sim, int number = 1)
{
    return QStringLiteral("COM") + QString::number(number) + QLatin1Char('=') + sim.Device();
}

// The lines the simulator received from `from` on.
inline QStringList ReceivedSince(const SimPeer& sim, qsizetype from)
{
    return sim.TranscriptTexts().mid(from);
}
