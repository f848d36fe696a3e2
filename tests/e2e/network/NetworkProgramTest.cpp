// The network face from outside: the panel program listens only when asked
// and then on loopback alone, its command line names and checks the switches,
// an address it cannot open ends it with a message, a restart brings it back
// with its switches where its clients found it, and pyvisa, a real
// instrument client, works through the panel's socket while the window is
// open and the window shows what it set.

#include "NetworkRig.h"

#include "platform/CommandLine.h"
#include "platform/PortHandOver.h"
#include "ui/TPlusSpinEdit.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUuid>
#include <QtEndian>

#include <signal.h>
#include <unistd.h>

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

// The write end of a pipe whose reader is gone, as the output of a program
// started by a script that has ended since.
class UnreadPipe {
public:
    UnreadPipe()
    {
        int ends[2] = {-1, -1};
        if (::pipe(ends) == 0) {
            ::close(ends[0]);
            WriteEnd = ends[1];
        }
    }
    UnreadPipe(const UnreadPipe&) = delete;
    UnreadPipe& operator=(const UnreadPipe&) = delete;
    ~UnreadPipe()
    {
        if (WriteEnd >= 0)
            ::close(WriteEnd);
    }
    int WriteEnd = -1;
};

class PanelProcess {
public:
    // With `unread`, the program's output goes into that pipe.
    PanelProcess(const SimPeer& sim, const QStringList& arguments, const QProcessEnvironment& extra = {},
                 const UnreadPipe* unread = nullptr)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PULSEPANEL_PORTS"), QStringLiteral("COM1=") + sim.Device());
        environment.insert(extra);
        Process.setProcessEnvironment(environment);
        if (unread != nullptr) {
            const int end = unread->WriteEnd;
            Process.setChildProcessModifier([end] {
                ::dup2(end, STDOUT_FILENO);
                ::dup2(end, STDERR_FILENO);
            });
        }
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

// Every running copy of the panel program whose environment holds the tag:
// the copy a test started and those a restart started after it, which are
// not the test's children.
class TaggedCopies {
public:
    TaggedCopies() : Tag(QUuid::createUuid().toString(QUuid::WithoutBraces)) {}
    TaggedCopies(const TaggedCopies&) = delete;
    TaggedCopies& operator=(const TaggedCopies&) = delete;
    // No copy outlives its test, whatever failed.
    ~TaggedCopies()
    {
        for (const qint64 pid : Running())
            ::kill(pid_t(pid), SIGTERM);
        if (!WindowRig::WaitFor([this] { return Running().isEmpty(); }, 5000)) {
            for (const qint64 pid : Running())
                ::kill(pid_t(pid), SIGKILL);
        }
    }

    QProcessEnvironment Environment() const
    {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("NETWORK_PROGRAM_TEST_TAG"), Tag);
        return environment;
    }

    QList<qint64> Running() const
    {
        const QByteArray line = "NETWORK_PROGRAM_TEST_TAG=" + Tag.toLatin1();
        const QString program = QFileInfo(QStringLiteral(PULSEPANEL_PATH)).canonicalFilePath();
        QList<qint64> pids;
        const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& entry : entries) {
            bool number = false;
            const qint64 pid = entry.toLongLong(&number);
            QFile environment(QStringLiteral("/proc/%1/environ").arg(pid));
            // An ended copy not yet reaped has no environment left.
            if (!number || !environment.open(QIODevice::ReadOnly) || !environment.readAll().split('\0').contains(line))
                continue;
            if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath() == program)
                pids << pid;
        }
        return pids;
    }

    static QStringList CommandLine(qint64 pid)
    {
        QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList arguments;
        for (const QByteArray& argument : file.readAll().split('\0'))
            arguments << QString::fromLocal8Bit(argument);
        if (!arguments.isEmpty() && arguments.constLast().isEmpty())
            arguments.removeLast();
        return arguments;
    }

    QString Tag;
};

// File › Restart App in the panel's window as the operator chooses it, from
// the keyboard: Alt+F opens the menu, R is the item's letter.
bool ChooseRestartApp(qint64 pid)
{
    QProcess search;
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                  QStringLiteral("--pid"), QString::number(pid), QStringLiteral("--name"), QStringLiteral("Model")});
    if (!search.waitForFinished(20000))
        return false;
    const QString window =
        QString::fromLatin1(search.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts).value(0);
    if (window.isEmpty())
        return false;
    QProcess keys;
    keys.start(QStringLiteral("xdotool"),
               {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window, QStringLiteral("key"),
                QStringLiteral("--delay"), QStringLiteral("300"), QStringLiteral("alt+f"), QStringLiteral("r")});
    return keys.waitForFinished(20000) && keys.exitCode() == 0;
}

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

    // What a restart hands to the fresh copy: every switch this run took, in
    // one plain form, and the toolkit's options but those of this process.
    void TheRestartHandsOnTheSwitchesGiven_data()
    {
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QStringList>("carried");
        QTest::newRow("none") << QStringList{} << QStringList{};
        QTest::newRow("every own switch, in any of its forms")
            << QStringList{"/LOG",
                           "--Pick",
                           "-demo",
                           "--listen=127.0.0.1:5025",
                           "-allow",
                           "10.1.0.0/16",
                           "--read-only-clients"}
            << QStringList{"-log",           "-pick",   "-demo",       "--listen",
                           "127.0.0.1:5025", "--allow", "10.1.0.0/16", "--read-only-clients"};
        QTest::newRow("the toolkit's options, not this process's session and debugger")
            << QStringList{"-platform", "offscreen", "--listen", "5025",           "-style",    "Fusion",
                           "-reverse",  "-session",  "1234abcd", "-qmljsdebugger", "port:3768", "-log"}
            << QStringList{"-log", "--listen", "5025", "-platform", "offscreen", "-style", "Fusion", "-reverse"};
    }

    void TheRestartHandsOnTheSwitchesGiven()
    {
        QFETCH(QStringList, given);
        QFETCH(QStringList, carried);
        const platform::PanelCommandLine line =
            platform::ParsePanelCommandLine(QStringList{QStringLiteral("pulsepanel")} + given);
        QCOMPARE(line.What, platform::PanelCommandLine::Outcome::Run);
        QCOMPARE(platform::NewCopyArguments(line), carried);
    }

    // Where the listener is at the restart decides --listen; nothing else moves.
    void TheRestartsListenSwitchIsWhereThePanelListensThen_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("listen");
        QTest::addColumn<QStringList>("result");
        QTest::newRow("another port") << QStringList{"-log", "--listen", "0", "--allow", "127.0.0.1"}
                                      << QStringLiteral("5025")
                                      << QStringList{"-log", "--listen", "5025", "--allow", "127.0.0.1"};
        QTest::newRow("listening switched off") << QStringList{"-log", "--listen", "0", "-platform", "offscreen"}
                                                << QString() << QStringList{"-log", "-platform", "offscreen"};
        QTest::newRow("listening switched on")
            << QStringList{"-log", "-demo", "--read-only-clients", "-title", "--listen"} << QStringLiteral("[::1]:7")
            << QStringList{"-log", "-demo", "--listen", "[::1]:7", "--read-only-clients", "-title", "--listen"};
        QTest::newRow("a window title is no switch")
            << QStringList{"-title", "--listen", "x"} << QString() << QStringList{"-title", "--listen", "x"};
    }

    void TheRestartsListenSwitchIsWhereThePanelListensThen()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, listen);
        QFETCH(QStringList, result);
        QCOMPARE(platform::WithListenSwitch(arguments, listen), result);
    }

    // File › Restart App and File › Choose Port… in the window: each client
    // gets a last line and a closed connection, and the fresh copy is to
    // listen where this one listens, the port the system chose included.
    void ARestartTellsTheClientsAndCarriesWhereThePanelListens_data()
    {
        QTest::addColumn<QStringList>("given");   // the program's command line
        QTest::addColumn<QString>("listening");   // where it listens at the restart; empty: not
        QTest::addColumn<bool>("choosePort");     // Choose Port… rather than Restart App
        QTest::addColumn<QStringList>("carried"); // PORT: the port it listens on
        QTest::newRow("as started, on the port the system chose")
            << QStringList{"-log", "--listen", "127.0.0.1:0", "-platform", "offscreen"} << QStringLiteral("127.0.0.1:0")
            << false << QStringList{"-log", "--listen", "127.0.0.1:PORT", "-platform", "offscreen"};
        QTest::newRow("switched off in the window")
            << QStringList{"-log", "--listen", "127.0.0.1:0"} << QString() << false << QStringList{"-log"};
        QTest::newRow("switched on in the window, loopback pair")
            << QStringList{"-log", "--read-only-clients"} << QStringLiteral("0") << false
            << QStringList{"-log", "--listen", "PORT", "--read-only-clients"};
        QTest::newRow("a chosen port is not picked again")
            << QStringList{"-pick", "--listen", "127.0.0.1:0"} << QStringLiteral("127.0.0.1:0") << true
            << QStringList{"--listen", "127.0.0.1:PORT"};
    }

    void ARestartTellsTheClientsAndCarriesWhereThePanelListens()
    {
        QFETCH(QStringList, given);
        QFETCH(QString, listening);
        QFETCH(bool, choosePort);
        QFETCH(QStringList, carried);
        // Choose Port… hands its port on in this process's environment.
        struct Unhand {
            ~Unhand() { qunsetenv(platform::HandOverVariable().constData()); }
        } unhand;

        NetworkRig net(QStringLiteral("M424"));
        ListenOptions options;
        options.Where = *ParseListenAddresses(listening.isEmpty() ? QStringLiteral("127.0.0.1:0") : listening);
        QVERIFY(net.Start(options));
        const quint16 port = net.Port();
        // As the program sets it from its command line.
        net.Rig.App.SetNewCopyArguments(platform::NewCopyArguments(
            platform::ParsePanelCommandLine(QStringList{QStringLiteral("pulsepanel")} + given)));
        std::unique_ptr<NetClient> client;
        if (listening.isEmpty()) {
            net.Face->StopListening();
        } else {
            client = std::make_unique<NetClient>(port);
            QCOMPARE(client->Ask("*IDN?"), QByteArray("LK,M424,1234,1.2.3-4.5.6"));
        }

        if (choosePort) {
            net.Rig.Dialogs.AnswerPick(0);
            net.Rig.Form.findChild<QAction*>(QStringLiteral("ChoosePort1"))->trigger();
        } else {
            net.Rig.Form.findChild<QAction*>(QStringLiteral("R1"))->trigger();
        }
        QCOMPARE(net.Rig.App.NewCopies, 1);
        QVERIFY(net.Rig.App.QuitRequested());
        QCOMPARE(net.Rig.App.NewCopyArguments(),
                 carried.replaceInStrings(QStringLiteral("PORT"), QString::number(port)));
        QVERIFY(!net.Face->Listener.Listening());
        if (client != nullptr) {
            QCOMPARE(client->ReadLine(), QByteArray("!ERR panel restarting"));
            QVERIFY(client->WaitClosed());
        }
    }

    // The real program, started with the log and on a port the system
    // chooses, restarted from its File menu: its client hears why and is
    // closed, the old copy ends, and the new one, started with the same
    // switches, answers on the same port, whether or not anyone still reads
    // its output.
    void TheProgramComesBackWhereItsClientsFoundIt()
    {
        SimPeer sim({QStringLiteral("--model"), QStringLiteral("M424")});
        TaggedCopies copies;
        // Nobody reads what the copies write, as when the script that started
        // the panel has ended; the new copy inherits that. Without a runtime
        // folder the toolkit writes a line at once.
        const UnreadPipe unread;
        QVERIFY(unread.WriteEnd >= 0);
        QProcessEnvironment environment = copies.Environment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString());
        PanelProcess panel(sim, {QStringLiteral("-log"), QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")},
                           environment, &unread);
        QVERIFY(panel.Process.waitForStarted(10000));
        const qint64 first = panel.Process.processId();
        QStringList endpoints;
        QVERIFY(WindowRig::WaitFor(
            [&] {
                endpoints = ListeningEndpoints(first);
                return !endpoints.isEmpty();
            },
            30000));
        QCOMPARE(endpoints.size(), 1);
        const QString endpoint = endpoints.constFirst();
        const quint16 port = quint16(endpoint.section(QLatin1Char(':'), -1).toUInt());
        NetClient client(port);
        QCOMPARE(client.Ask("*IDN?"), QByteArray("LK,M424,1234,1.2.3-4.5.6"));
        // The poll runs once the window has been read: the menu is the operator's.
        QVERIFY(WindowRig::WaitFor([&sim] { return sim.TranscriptTexts().contains(QStringLiteral(":PULS0:STAT?")); },
                                   30000));

        QVERIFY(ChooseRestartApp(first));
        QCOMPARE(client.ReadLine(20000), QByteArray("!ERR panel restarting"));
        QVERIFY(client.WaitClosed());
        QVERIFY(panel.Process.waitForFinished(20000));
        QCOMPARE(panel.Process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(panel.Process.exitCode(), 0);

        qint64 second = 0;
        QVERIFY2(WindowRig::WaitFor(
                     [&] {
                         const QList<qint64> running = copies.Running();
                         second = running.size() == 1 ? running.constFirst() : 0;
                         return second != 0 && ListeningEndpoints(second) == QStringList{endpoint};
                     },
                     30000),
                 qPrintable(QStringLiteral("copies: %1").arg(copies.Running().size())));
        QCOMPARE(TaggedCopies::CommandLine(second).mid(1),
                 (QStringList{"-log", "--listen", QStringLiteral("127.0.0.1:") + QString::number(port)}));
        NetClient again(port);
        QCOMPARE(again.Ask("*IDN?"), QByteArray("LK,M424,1234,1.2.3-4.5.6"));
    }

    // An address the panel was told to listen on that another program holds
    // ends it with a message naming the address; ::1 of the loopback pair
    // alone is only a warning, as a machine without IPv6 has none. A copy
    // started by a restart waits for its address while the one before ends.
    void AnAddressThatDoesNotOpenEndsThePanel_data()
    {
        QTest::addColumn<QString>("listen");     // PORT: a free port
        QTest::addColumn<QString>("held");       // what the test holds first
        QTest::addColumn<bool>("restarted");     // started as a restart starts it; the address freed meanwhile
        QTest::addColumn<QString>("said");       // the line on standard error; empty: nothing
        QTest::addColumn<QStringList>("opened"); // where it then listens; empty: it ended
        const QString v4 = QStringLiteral("127.0.0.1:PORT");
        const QString v6 = QStringLiteral("[::1]:PORT");
        QTest::newRow("loopback pair, 127.0.0.1 held")
            << QStringLiteral("PORT") << QStringLiteral("127.0.0.1") << false
            << QStringLiteral("pulsepanel: cannot listen on 127.0.0.1:PORT: ") << QStringList{};
        QTest::newRow("127.0.0.1 named and held")
            << v4 << QStringLiteral("127.0.0.1") << false
            << QStringLiteral("pulsepanel: cannot listen on 127.0.0.1:PORT: ") << QStringList{};
        QTest::newRow("::1 named and held")
            << v6 << QStringLiteral("::1") << false << QStringLiteral("pulsepanel: cannot listen on [::1]:PORT: ")
            << QStringList{};
        QTest::newRow("loopback pair, ::1 held: a warning")
            << QStringLiteral("PORT") << QStringLiteral("::1") << false
            << QStringLiteral("pulsepanel: warning: cannot listen on [::1]:PORT: ") << QStringList{v4};
        QTest::newRow("a restarted copy waits for its address")
            << QStringLiteral("PORT") << QStringLiteral("127.0.0.1") << true << QString() << QStringList{v4, v6};
    }

    void AnAddressThatDoesNotOpenEndsThePanel()
    {
        QFETCH(QString, listen);
        QFETCH(QString, held);
        QFETCH(bool, restarted);
        QFETCH(QString, said);
        QFETCH(QStringList, opened);
        const QString port = QString::number(FreePort());
        listen.replace(QStringLiteral("PORT"), port);
        said.replace(QStringLiteral("PORT"), port);
        opened.replaceInStrings(QStringLiteral("PORT"), port);

        auto holder = std::make_unique<QTcpServer>();
        QVERIFY(holder->listen(QHostAddress(held), quint16(port.toUInt())));
        SimPeer sim({QStringLiteral("--model"), QStringLiteral("M424")});
        TaggedCopies copies;
        QProcessEnvironment environment = copies.Environment();
        if (restarted)
            environment.insert(QString::fromLatin1(platform::RestartMarkVariable()), QStringLiteral("1"));
        PanelProcess panel(sim, {QStringLiteral("--listen"), listen}, environment);
        QVERIFY(panel.Process.waitForStarted(10000));
        if (restarted) {
            // The panel has found its generator and goes on to listen; the
            // address stays held a second longer, as by a copy still ending.
            QVERIFY(
                WindowRig::WaitFor([&sim] { return sim.TranscriptTexts().contains(QStringLiteral("*IDN?")); }, 30000));
            QTest::qWait(1000);
            QVERIFY(panel.Process.state() == QProcess::Running);
            holder.reset();
        }

        if (opened.isEmpty()) {
            QVERIFY(panel.Process.waitForFinished(30000));
            QCOMPARE(panel.Process.exitStatus(), QProcess::NormalExit);
            QCOMPARE(panel.Process.exitCode(), 1);
        } else {
            QStringList endpoints;
            QVERIFY2(WindowRig::WaitFor(
                         [&] {
                             endpoints = ListeningEndpoints(panel.Process.processId());
                             return endpoints == opened || panel.Process.state() != QProcess::Running;
                         },
                         30000),
                     qPrintable(endpoints.join(QLatin1Char(' '))));
            QCOMPARE(endpoints, opened);
            NetClient client(quint16(port.toUInt()));
            QCOMPARE(client.Ask("*IDN?"), QByteArray("LK,M424,1234,1.2.3-4.5.6"));
        }
        const QString errors = QString::fromLocal8Bit(panel.Process.readAllStandardError());
        if (said.isEmpty()) {
            QVERIFY2(!errors.contains(QStringLiteral("pulsepanel:")), qPrintable(errors));
        } else {
            QVERIFY2(errors.contains(QLatin1Char('\n') + said) || errors.startsWith(said), qPrintable(errors));
        }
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
