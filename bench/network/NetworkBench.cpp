// The panel's raw socket under load, measured as a script would feel it:
// clients in threads of their own, one query on its way each, while the
// window's event loop serves them through the one queue at the real pace,
// with the status poll running. Every figure is printed with its limit and
// a verdict (pass or FAIL); a figure that could not be measured fails. The
// exit code is 0 only when every figure passes.

#include "BenchVerdicts.h"
#include "WindowRig.h"

#include "network/CommandListener.h"
#include "ui/NetworkFace.h"
#include "ui/TPlusSpinEdit.h"

#include <QApplication>
#include <QDeadlineTimer>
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
    qsizetype Waits = 0;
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
    run.Waits = qsizetype(latencies.size());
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

    Verdicts verdicts;
    const qsizetype wireMark = rig.Sim.Transcript().size();

    // One exchange as the panel makes it: the pause, the query, the reply.
    rig.Link().StopStatusTimer();
    QElapsedTimer exchange;
    exchange.start();
    constexpr int kProbe = 30;
    const QByteArray probe = ":PULS1:DEL";
    QString probeReply;
    for (int i = 0; i < kProbe; ++i)
        probeReply = rig.Link().Comm.QueryValue(probe);
    const double exchangeMs = double(exchange.nsecsElapsed()) / 1e6 / kProbe;
    rig.Link().StartStatusTimer();
    const double pauseMs = Communication::kDefaultPauseMs;
    const double ceiling = 1000.0 / pauseMs;
    // As the exchange benchmark: the pause and the bytes both ways at 115200
    // baud (ten bits a byte), with 3 % to spare.
    const double wireMs = double(probe.size() + 3 + probeReply.size() + 1) * 10.0 * 1000.0 / 115200.0;
    const double exchangeLimitMs = (pauseMs + wireMs) * 1.03;
    std::printf("one exchange: %.1f ms, limit (pause 30 + wire %.2f) x 1.03 = %.1f ms: ratio %.2f %s\n", exchangeMs,
                wireMs, exchangeLimitMs, exchangeMs / exchangeLimitMs,
                verdicts.Check(!probeReply.isEmpty() && exchangeMs <= exchangeLimitMs));
    std::printf("serial ceiling at 30 ms pacing: %.1f exchanges/s; the status poll runs throughout\n\n", ceiling);

    std::printf("clients  replies/s  of ceiling  limit          p99 wait ms  (clients+1) x exchange  ratio  limit"
                "          errors  limit\n");
    double fourClients = 0;
    for (const int clients : {1, 2, 4, 8}) {
        const RunResult run = Run(port, clients, false, seconds);
        const double share = run.PerSecond / ceiling;
        const double shareLimit = clients == 1 ? 0.93 : 0.95;
        const double waitLimitMs = (clients + 1) * exchangeMs;
        // No wait measured is no p99.
        const double waitRatio = run.Waits > 0 ? run.P99Ms / waitLimitMs : qInf();
        std::printf("%7d  %9.1f  %10.2f  >= %.2f %-4s  %11.1f  %21.1f  %5.2f  <= 1.00 %-4s  %6d  0 %s\n", clients,
                    run.PerSecond, share, shareLimit, verdicts.Check(share >= shareLimit), run.P99Ms, waitLimitMs,
                    waitRatio, verdicts.Check(waitRatio <= 1.0), run.Errors, verdicts.Check(run.Errors == 0));
        if (clients == 4)
            fourClients = run.PerSecond;
    }

    // Whatever the load, the generator had the whole pause after each reply:
    // two lines on the wire are at least the pause apart.
    const QList<TranscriptLine> wire = rig.Sim.Transcript().mid(wireMark);
    double closestMs = qInf();
    for (qsizetype i = 1; i < wire.size(); ++i)
        closestMs = std::min(closestMs, wire.at(i).Ms - wire.at(i - 1).Ms);
    std::printf("\nclosest two lines on the wire: %.2f ms apart over %lld lines, limit >= %.0f ms (the pause) %s\n",
                closestMs, static_cast<long long>(wire.size()), pauseMs,
                verdicts.Check(wire.size() > 1 && closestMs >= pauseMs));

    // A set line's reply to the window showing the value.
    constexpr int kTrials = 20;
    std::vector<double> showMs;
    std::atomic<qint64> replyAtNs{0};
    Clock::time_point shownAt;
    TPlusSpinEdit* delay = rig.Form.ChDelayAdj[1];
    QObject::connect(delay, &TPlusSpinEdit::OnChange, [&shownAt] { shownAt = Clock::now(); });
    for (int i = 0; i < kTrials; ++i) {
        const double value = (i + 1) * 1e-6;
        std::atomic<bool> done{false};
        replyAtNs = 0;
        shownAt = Clock::time_point();
        std::thread client([port, value, &replyAtNs, &done] {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, port);
            socket.waitForConnected(5000);
            socket.write(":PULS1:DEL " + QByteArray::number(value, 'g', 12) + "\n");
            socket.flush();
            while (!socket.canReadLine() && socket.waitForReadyRead(5000)) {
            }
            if (socket.canReadLine())
                replyAtNs =
                    std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
            done = true;
        });
        // Bounded by time, not by rounds: a busy event loop returns at once.
        QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired() && (!done.load() || std::abs(delay->Value() - value) > 1e-12))
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
        client.join();
        // Both ends seen, or the trial measured nothing.
        if (replyAtNs.load() != 0 && shownAt != Clock::time_point() && std::abs(delay->Value() - value) <= 1e-12)
            showMs.push_back(
                double(std::chrono::duration_cast<std::chrono::nanoseconds>(shownAt.time_since_epoch()).count() -
                       replyAtNs.load()) /
                1e6);
    }
    const bool allShown = showMs.size() == std::size_t(kTrials);
    if (showMs.empty())
        std::printf("\nset line's reply to the window showing it: not measured in any of %d trials, limit 100 ms %s\n",
                    kTrials, verdicts.Check(false));
    else
        std::printf("\nset line's reply to the window showing it: measured in %zu of %d trials (limit all) %s; median "
                    "%.1f ms, max %.1f ms, limit 100 ms: ratio %.2f %s\n",
                    showMs.size(), kTrials, verdicts.Check(allShown), Percentile(showMs, 0.5), Percentile(showMs, 1.0),
                    Percentile(showMs, 1.0) / 100.0, verdicts.Check(Percentile(showMs, 1.0) <= 100.0));

    // Last, as a client that is dropped may take the panel's state with it.
    const RunResult withDeaf = Run(port, 4, true, seconds);
    const double keptShare = fourClients > 0 ? withDeaf.PerSecond / fourClients : 0.0;
    // Until it is dropped, the deaf client's lines have their turns too.
    const double deafWaitLimitMs = (4 + 1 + 1) * exchangeMs;
    std::printf("\n4 clients beside one that floods and never reads: %.1f replies/s, %.2f of the same without it, "
                "limit >= 0.90 %s\n",
                withDeaf.PerSecond, keptShare, verdicts.Check(keptShare >= 0.90));
    std::printf("  their p99 wait %.1f ms, limit (4 + 1 + the deaf one) x exchange = %.1f ms: ratio %.2f %s\n",
                withDeaf.P99Ms, deafWaitLimitMs, withDeaf.P99Ms / deafWaitLimitMs,
                verdicts.Check(withDeaf.Waits > 0 && withDeaf.P99Ms <= deafWaitLimitMs));
    std::printf("  the deaf client %s (limit: dropped) %s\n", withDeaf.DeafDropped ? "was dropped" : "was NOT dropped",
                verdicts.Check(withDeaf.DeafDropped));

    std::printf("\n%d of %d figures pass\n", verdicts.Passed(), verdicts.Passed() + verdicts.Failed());
    return verdicts.Failed() == 0 ? 0 : 1;
}
