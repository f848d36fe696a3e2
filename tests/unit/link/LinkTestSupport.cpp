#include "LinkTestSupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <ctime>

namespace {

// Event dispatch inside a read needs an application object.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (QCoreApplication::instance() == nullptr)
            fApp = std::make_unique<QCoreApplication>(fArgc, fArgv);
    }
    void TearDown() override { fApp.reset(); }

private:
    int fArgc = 1;
    char fName[16] = "link_tests";
    char* fArgv[2] = {fName, nullptr};
    std::unique_ptr<QCoreApplication> fApp;
};

const ::testing::Environment* const kQtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

} // namespace

LinkRig::LinkRig(const QString& portsText)
    : Ports(portsText), Port(Ports, Dialogs), Comm(Port, Flags, Log, Dialogs), Host(Port)
{
    Log.SetWriter([this](const QString& line) { LogLines.append(line); });
    Comm.SetTerminal(&Terminal);
    Comm.SetHost(&Host);
}

void LinkRig::OpenLikeDiscovery(int number, qint32 baud, quint32 responseTime)
{
    Port.SetEndOfResponse(QByteArrayLiteral("\r"));
    Port.SetShowErrors(false);
    Port.SetAllowEvents(false);
    Port.SetResponseTime(responseTime);
    Port.SetPort(number);
    Port.SetBaud(baud);
    Port.Open();
}

QString PortsText(const QList<QPair<int, QString>>& ports)
{
    QStringList parts;
    for (const auto& port : ports)
        parts.append(QStringLiteral("COM") + QString::number(port.first) + QLatin1Char('=') + port.second);
    return parts.join(QLatin1Char(';'));
}

double ProcessCpuMs()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}
