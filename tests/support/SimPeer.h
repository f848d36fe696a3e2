#pragma once

// A pulsegen-sim instance on its own pseudo-terminal for the link, discovery
// and start-up tests; header-only so every test folder can include it.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>

struct TranscriptLine {
    double Ms = 0;
    int Baud = 0;
    QString Line;
};

class SimPeer {
public:
    explicit SimPeer(const QStringList& options = {}) : fDir(std::make_unique<QTemporaryDir>())
    {
        fTranscript = fDir->filePath(QStringLiteral("transcript.txt"));
        QStringList args = options;
        args << QStringLiteral("--transcript") << fTranscript;
        fProcess.setProgram(QStringLiteral(PULSEGEN_SIM_PATH));
        fProcess.setArguments(args);
        fProcess.setProcessChannelMode(QProcess::SeparateChannels);
        fProcess.start();
        if (!fProcess.waitForStarted(10000))
            throw std::runtime_error("pulsegen-sim did not start");
        QDeadlineTimer deadline(10000);
        while (!fProcess.canReadLine() && !deadline.hasExpired())
            fProcess.waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())));
        fDevice = QString::fromLocal8Bit(fProcess.readLine()).trimmed();
        if (fDevice.isEmpty())
            throw std::runtime_error("pulsegen-sim printed no device");
    }

    ~SimPeer()
    {
        if (fProcess.state() != QProcess::NotRunning) {
            fProcess.terminate();
            if (!fProcess.waitForFinished(5000)) {
                fProcess.kill();
                fProcess.waitForFinished(5000);
            }
        }
    }

    SimPeer(const SimPeer&) = delete;
    SimPeer& operator=(const SimPeer&) = delete;

    const QString& Device() const { return fDevice; }
    qint64 Pid() const { return fProcess.processId(); }

    // A control command; returns the simulator's answer line ("ok" …).
    QString Control(const QString& command)
    {
        fProcess.write(command.toLatin1() + '\n');
        fProcess.waitForBytesWritten(5000);
        return ReadLine();
    }

    // A control command answered by several lines up to "end" ("dump", "help").
    QStringList ControlLines(const QString& command)
    {
        QStringList lines;
        for (QString line = Control(command); !line.isEmpty() && line != QLatin1String("end"); line = ReadLine())
            lines.append(line);
        return lines;
    }

    // Ends the simulator the hard way: its device vanishes with it.
    void Kill()
    {
        fProcess.kill();
        fProcess.waitForFinished(5000);
    }

    QList<TranscriptLine> Transcript() const
    {
        QList<TranscriptLine> lines;
        QFile file(fTranscript);
        if (!file.open(QIODevice::ReadOnly))
            return lines;
        while (!file.atEnd()) {
            QByteArray raw = file.readLine();
            if (raw.endsWith('\n'))
                raw.chop(1);
            const QList<QByteArray> parts = raw.split('\t');
            if (parts.size() < 3)
                continue;
            lines.append({parts.at(0).toDouble(), parts.at(1).toInt(), QString::fromLatin1(parts.at(2))});
        }
        return lines;
    }

    QStringList TranscriptTexts() const
    {
        QStringList texts;
        for (const TranscriptLine& line : Transcript())
            texts.append(line.Line);
        return texts;
    }

private:
    // One line of the simulator's output; empty after ten seconds without one.
    QString ReadLine()
    {
        QDeadlineTimer deadline(10000);
        while (!fProcess.canReadLine() && !deadline.hasExpired())
            fProcess.waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())));
        return QString::fromLocal8Bit(fProcess.readLine()).trimmed();
    }

    std::unique_ptr<QTemporaryDir> fDir;
    QProcess fProcess;
    QString fDevice;
    QString fTranscript;
};

// The settings part of a simulator's state, from its `dump`:
// "PULS1:DEL" → "0.0000125" …
inline QMap<QString, QString> DumpSettings(SimPeer& sim)
{
    QMap<QString, QString> settings;
    for (const QString& line : sim.ControlLines(QStringLiteral("dump"))) {
        const qsizetype blank = line.indexOf(QLatin1Char(' '));
        const QString name = line.left(blank);
        if (blank > 0 && name.contains(QLatin1Char(':')))
            settings.insert(name, line.mid(blank + 1));
    }
    return settings;
}

// Lines that set something, out of a transcript: everything but queries.
inline QStringList SetLines(const QStringList& lines)
{
    QStringList sets;
    for (const QString& line : lines)
        if (!line.endsWith(QLatin1Char('?')))
            sets.append(line);
    return sets;
}
