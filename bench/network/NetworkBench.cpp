// The panel's raw socket under load, measured as a script would feel it:
// clients in threads of their own, one query on its way each, while the
// window's event loop serves them through the one queue at the real pace.

#include "WindowRig.h"

#include "network/CommandListener.h"
#include "ui/NetworkFace.h"
#include "ui/TPlusSpinEdit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Runs this thread's event loop (the panel's) for `ms`, without spinning.
void Serve(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct ClientResult {
    int Replies = 0;
    int Errors = 0;
    std::vector<double> LatenciesMs;
};

// One client: a query, its reply, the next, until `stop`.
void RunClient(quint16 port, int channel, const std::atomic<bool>& stop, ClientResult& result)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000))
        return;
    const QByteArray query = ":PULS" + QByteArray::number(channel) + ":DEL?\n";
    while (!stop.load()) {
        const Clock::time_point sent = Clock::now();
        socket.write(query);
        socket.flush();
        while (!socket.canReadLine() && socket.state() == QAbstractSocket::ConnectedState && !stop.load())
            socket.waitForReadyRead(200);
        if (!socket.canReadLine())
            return;
        const QByteArray reply = socket.readLine();
        result.LatenciesMs.push_back(MsSince(sent));
        if (reply.startsWith("!ERR"))
            ++result.Errors;
        else
            ++result.Replies;
    }
}

// A client that floods lines and never reads a reply.
void RunDeafClient(quint16 port, const std::atomic<bool>& stop, bool& dropped)
{
    QTcpSocket socket;
    socket.setReadBufferSize(1);
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000))
        return;
    while (!stop.load() && socket.state() == QAbstractSocket::ConnectedState) {
        socket.write(QByteArray("*IDN?\n").repeated(100));
        socket.waitForBytesWritten(50);
    }
    dropped = socket.state() != QAbstractSocket::ConnectedState;
}

double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t at = std::min(values.size() - 1, std::size_t(p * double(values.size() - 1) + 0.5));
    return values.at(at);
}

struct RunResult {
    double PerSecond = 0;
    double P99Ms = 0;
    int Errors = 0;
    bool DeafDropped = false;
};

// `clients` querying clients (and a deaf one) for `seconds`, the event loop
// running in this thread meanwhile.
RunResult Run(quint16 port, int clients, bool deaf, double seconds)
{
    std::atomic<bool> stop{false};
    std::vector<ClientResult> results(static_cast<std::size_t>(clients));
    std::vector<std::thread> threads;
    bool dropped = false;
    for (int k = 0; k < clients; ++k)
        threads.emplace_back(RunClient, port, k + 1, std::cref(stop), std::ref(results[std::size_t(k)]));
    std::thread deafThread;
    if (deaf)
        deafThread = std::thread(RunDeafClient, port, std::cref(stop), std::ref(dropped));
    const Clock::time_point start = Clock::now();
    Serve(int(seconds * 1000.0));
    const double elapsedMs = MsSince(start);
    stop = true;
    // The clients end their last exchange while the loop still serves them.
    Serve(500);
    for (std::thread& thread : threads)
        thread.join();
    if (deafThread.joinable())
        deafThread.join();
    RunResult run;
    std::vector<double> latencies;
    int replies = 0;
    for (const ClientResult& r : results) {
        replies += r.Replies;
        run.Errors += r.Errors;
        latencies.insert(latencies.end(), r.LatenciesMs.begin(), r.LatenciesMs.end());
    }
    run.PerSecond = double(replies) / (elapsedMs / 1000.0);
    run.P99Ms = Percentile(latencies, 0.99);
    run.DeafDropped = dropped;
    return run;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Each figure as soon as it is measured.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 8.0;

    WindowRig rig(QStringLiteral("M428"));
    if (!rig.Start()) {
        std::printf("the window found no generator\n");
        return 1;
    }
    rig.RunLaunchReading();
    rig.Link().Comm.SetPauseMs(Communication::kDefaultPauseMs);
    ListenOptions options;
    options.Where = *ParseListenAddresses(QStringLiteral("127.0.0.1:0"));
    TNetworkFace* face = TNetworkFace::Attach(rig.Form, options);
    if (face == nullptr || !face->StartListening()) {
        std::printf("cannot listen\n");
        return 1;
    }
    const quint16 port = face->Listener.Port();

    // One exchange as the panel makes it: the pause, the query, the reply.
    rig.Link().StopStatusTimer();
    QElapsedTimer exchange;
    exchange.start();
    constexpr int kProbe = 30;
    for (int i = 0; i < kProbe; ++i)
        rig.Link().Comm.QueryValue(":PULS1:DEL");
    const double exchangeMs = double(exchange.nsecsElapsed()) / 1e6 / kProbe;
    rig.Link().StartStatusTimer();
    const double ceiling = 1000.0 / Communication::kDefaultPauseMs;
    std::printf("one exchange: %.1f ms (30 ms pause + wire and reply); serial ceiling at 30 ms pacing: %.1f "
                "exchanges/s\n\n",
                exchangeMs, ceiling);

    std::printf("clients  replies/s  ratio to ceiling  p99 wait ms  limit (clients+1) x exchange  ratio  errors\n");
    double fourClients = 0;
    for (const int clients : {1, 2, 4, 8}) {
        const RunResult run = Run(port, clients, false, seconds);
        const double limit = (clients + 1) * exchangeMs;
        std::printf("%7d  %9.1f  %16.2f  %11.1f  %28.1f  %5.2f  %6d\n", clients, run.PerSecond, run.PerSecond / ceiling,
                    run.P99Ms, limit, run.P99Ms / limit, run.Errors);
        if (clients == 4)
            fourClients = run.PerSecond;
    }

    const RunResult withDeaf = Run(port, 4, true, seconds);
    std::printf("\n4 clients beside one that floods and never reads: %.1f replies/s, %.2f of the same without it "
                "(limit 0.90 or more); p99 wait %.1f ms; the deaf client %s\n",
                withDeaf.PerSecond, withDeaf.PerSecond / fourClients, withDeaf.P99Ms,
                withDeaf.DeafDropped ? "was dropped" : "was NOT dropped");

    // A set line's reply to the window showing the value.
    std::vector<double> showMs;
    std::atomic<qint64> replyAtNs{0};
    Clock::time_point shownAt;
    TPlusSpinEdit* delay = rig.Form.ChDelayAdj[1];
    QObject::connect(delay, &TPlusSpinEdit::OnChange, [&shownAt] { shownAt = Clock::now(); });
    for (int i = 0; i < 20; ++i) {
        const double value = (i + 1) * 1e-6;
        std::atomic<bool> done{false};
        shownAt = Clock::time_point();
        std::thread client([port, value, &replyAtNs, &done] {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, port);
            socket.waitForConnected(5000);
            socket.write(":PULS1:DEL " + QByteArray::number(value, 'g', 12) + "\n");
            socket.flush();
            while (!socket.canReadLine() && socket.waitForReadyRead(5000)) {
            }
            replyAtNs = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
            done = true;
        });
        for (int wait = 0; wait < 1000 && (!done.load() || std::abs(delay->Value() - value) > 1e-12); ++wait)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
        client.join();
        const double ms =
            double(std::chrono::duration_cast<std::chrono::nanoseconds>(shownAt.time_since_epoch()).count() -
                   replyAtNs.load()) /
            1e6;
        showMs.push_back(ms);
    }
    std::printf("\nset line's reply to the window showing it: median %.1f ms, max %.1f ms, limit 100 ms: ratio %.2f\n",
                Percentile(showMs, 0.5), Percentile(showMs, 1.0), Percentile(showMs, 1.0) / 100.0);
    return 0;
}
