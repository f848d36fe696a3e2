#include "OperationRig.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// Timers and event dispatch inside a read need an application object.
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
    char fName[16] = "operation_tests";
    char* fArgv[2] = {fName, nullptr};
    std::unique_ptr<QCoreApplication> fApp;
};

const ::testing::Environment* const kQtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

} // namespace

OperationRig::OperationRig(const QStringList& simOptions)
    : Sim(simOptions), Ports(QStringLiteral("COM4=") + Sim.Device()), Port(Ports, Dialogs),
      Comm(Port, Flags, Log, Dialogs), Window(Port), Pump(Flags, Port, Comm, Log, Window),
      Poll(Flags, Port, Comm, Settings, Info, Dialogs, Window)
{
    Log.SetWriter([this](const QString& line) { LogLines.append(line); });
    Comm.SetTerminal(&Window);
    Comm.SetHost(&Window);
    Comm.SetPauseMs(1);
    Pump.SetTerminal(&Window);
    Port.SetEndOfResponse(QByteArrayLiteral("\r"));
    Port.SetShowErrors(false);
    Port.SetResponseTime(2000);
    Port.SetPort(4);
    Port.SetBaud(115200);
    Port.SetAllowEvents(true);
    Port.SetOnTimeout([this](TLKComPort*) { Comm.HandleCommTimeout(); });
    Port.Open();
}
