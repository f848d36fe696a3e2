// The network face from outside: the panel program listens only when asked
// and then on loopback alone, its command line names and checks the switches,
// and pyvisa, a real instrument client, works through the panel's socket
// while the window is open and the window shows what it set.

#include "NetworkRig.h"

#include "ui/TPlusSpinEdit.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace {

// The listening TCP sockets of a process, from its descriptors and the
// kernel's socket tables: "127.0.0.1:5025", "[::1]:5025".
QStringList ListeningEndpoints(qint64 pid)
{
    QSet<QString> inodes;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString& fd : fds.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)) {
        const QString target = QFile::symLinkTarget(fds.filePath(fd));
        if (target.contains(QStringLiteral("socket:[")))
            inodes.insert(target.section(QLatin1Char('['), 1).chopped(1));
    }
    QStringList endpoints;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        file.readLine(); // the heading
        while (!file.atEnd()) {
            const QList<QByteArray> fields = file.readLine().simplified().split(' ');
            if (fields.size() < 10 || fields.at(3) != "0A" || !inodes.contains(QString::fromLatin1(fields.at(9))))
                continue;
            const QList<QByteArray> local = fields.at(1).split(':');
            const quint16 port = quint16(local.at(1).toUInt(nullptr, 16));
            QHostAddress address;
            if (local.at(0).size() == 8) {
                address = QHostAddress(qbswap(local.at(0).toUInt(nullptr, 16)));
            } else {
                Q_IPV6ADDR bytes;
                for (int w = 0; w < 4; ++w) {
                    const quint32 word = local.at(0).mid(8 * w, 8).toUInt(nullptr, 16);
                    for (int b = 0; b < 4; ++b)
                        bytes[4 * w + b] = quint8(word >> (8 * b));
                }
                address = QHostAddress(bytes);
            }
            endpoints << EndpointText(address, port);
        }
    }
    endpoints.sort();
    return endpoints;
}

// A port nobody listens on now.
quint16 FreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

class PanelProcess {
public:
    PanelProcess(const SimPeer& sim, const QStringList& arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PULSEPANEL_PORTS"), QStringLiteral("COM1=") + sim.Device());
        Process.setProcessEnvironment(environment);
        Process.setWorkingDirectory(Folder.path());
        Process.start(QStringLiteral(PULSEPANEL_PATH), arguments);
    }
    ~PanelProcess()
    {
        Process.terminate();
        if (!Process.waitForFinished(5000)) {
            Process.kill();
            Process.waitForFinished(5000);
        }
    }
    QTemporaryDir Folder;
    QProcess Process;
};

QByteArray RunPanel(const QStringList& arguments, int* code)
{
    QProcess process;
    process.start(QStringLiteral(PULSEPANEL_PATH), arguments);
    process.waitForFinished(20000);
    *code = process.exitCode();
    return process.readAllStandardOutput() + process.readAllStandardError();
}

} // namespace

class NetworkProgramTest : public QObject {
    Q_OBJECT

private slots:
    void WithoutListenNoPortIsOpen()
    {
        SimPeer sim({QStringLiteral("--model"), QStringLiteral("M424")});
        PanelProcess panel(sim, {});
        QVERIFY(panel.Process.waitForStarted(10000));
        // The poll runs once the window has been read: start-up is over.
        QVERIFY(WindowRig::WaitFor([&sim] { return sim.TranscriptTexts().contains(QStringLiteral(":PULS0:STAT?")); },
                                   30000));
        QCOMPARE(ListeningEndpoints(panel.Process.processId()), QStringList());
    }

    void WithListenPortItListensOnLoopbackOnly()
    {
        SimPeer sim({QStringLiteral("--model"), QStringLiteral("M424")});
        const quint16 port = FreePort();
        PanelProcess panel(sim, {QStringLiteral("--listen"), QString::number(port)});
        QVERIFY(panel.Process.waitForStarted(10000));
        const QStringList expected{EndpointText(QHostAddress(QStringLiteral("127.0.0.1")), port),
                                   EndpointText(QHostAddress(QStringLiteral("::1")), port)};
        QStringList endpoints;
        QVERIFY(WindowRig::WaitFor(
            [&] {
                endpoints = ListeningEndpoints(panel.Process.processId());
                return endpoints.size() >= 2;
            },
            30000));
        QCOMPARE(endpoints, expected);
        NetClient client(port);
        QCOMPARE(client.Ask("*IDN?"), QByteArray("LK,M424,1234,1.2.3-4.5.6"));
    }

    void TheCommandLineNamesAndChecksTheSwitches()
    {
        int code = -1;
        const QByteArray help = RunPanel({QStringLiteral("--help")}, &code);
        QCOMPARE(code, 0);
        for (const char* name : {"--listen <[addr:]port>", "--allow <cidr[,cidr...]>", "--read-only-clients"})
            QVERIFY2(help.contains(name), help.constData());

        const QByteArray open = RunPanel({QStringLiteral("--listen"), QStringLiteral("0.0.0.0:5025")}, &code);
        QCOMPARE(code, 1);
        QVERIFY2(open.startsWith("pulsepanel: --listen: listening on another address than loopback needs --allow"),
                 open.constData());
        const QByteArray bad = RunPanel({QStringLiteral("--listen"), QStringLiteral("5025"), QStringLiteral("--allow"),
                                         QStringLiteral("10.0.0.0/99")},
                                        &code);
        QCOMPARE(code, 1);
        QVERIFY2(bad.startsWith("pulsepanel: --allow: '10.0.0.0/99' is no network"), bad.constData());
        const QByteArray port = RunPanel({QStringLiteral("--listen=70000")}, &code);
        QCOMPARE(code, 1);
        QVERIFY2(port.startsWith("pulsepanel: --listen: '70000' is no port number"), port.constData());
    }

    void PyvisaWorksThroughThePanelWhileItsWindowIsOpen()
    {
        NetworkRig net;
        QVERIFY(net.Start());
        net.Rig.Form.show();
        QProcess python;
        python.setProcessChannelMode(QProcess::SeparateChannels);
        const QString script =
            QStringLiteral("import sys, pyvisa\n"
                           "rm = pyvisa.ResourceManager('@py')\n"
                           "inst = rm.open_resource('TCPIP0::127.0.0.1::%1::SOCKET', read_termination='\\n')\n"
                           "inst.timeout = 10000\n"
                           "print(inst.query('*IDN?'))\n"
                           "print(inst.query(':PULS1:DEL 0.0005'))\n"
                           "print(inst.query(':PULS1:DEL?'))\n"
                           "inst.close()\n")
                .arg(net.Port());
        // Debian's interpreter, which the python3-pyvisa packages install into,
        // whatever other python3 comes first on the PATH.
        python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script});
        QVERIFY(python.waitForStarted(10000));
        // The panel's event loop serves the client while the script runs.
        QVERIFY(WindowRig::WaitFor([&python] { return python.state() == QProcess::NotRunning; }, 60000));
        const QByteArray errors = python.readAllStandardError();
        QVERIFY2(python.exitCode() == 0, errors.constData());
        QCOMPARE(QString::fromLatin1(python.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 (QStringList{"LK,M428,1234,1.2.3-4.5.6", "ok", "0.0005"}));
        QCOMPARE(net.Rig.Form.ChDelayAdj[1]->Value(), 0.0005);
    }
};

QTEST_MAIN(NetworkProgramTest)
#include "NetworkProgramTest.moc"
