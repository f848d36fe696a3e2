// The panel's port as the status poll uses it, in a process of its own so a
// test can run it as an unprivileged user: open, one identity exchange, and
// the poll's close-and-reopen, a few times over. Prints one line per round
// and exits 0 when every round opened the device and got the identity back.

#include "link/TLKComPort.h"
#include "platform/PortDirectory.h"
#include "platform/ScriptedDialogs.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: reopen_probe DEVICE\n");
        return 2;
    }
    std::printf("euid %d\n", static_cast<int>(::geteuid()));
    platform::PortDirectory ports(QStringLiteral("COM1=") + QString::fromLocal8Bit(argv[1]));
    platform::ScriptedDialogs dialogs;
    TLKComPort port(ports, dialogs);
    port.SetShowErrors(false);
    port.SetBaud(115200);
    port.SetEndOfResponse(QByteArray("\r"));
    port.SetResponseTime(2000);
    port.SetPort(1);
    bool allGood = true;
    for (int round = 1; round <= 3; ++round) {
        // Open() closes the handle held first: exactly what every poll does.
        const bool opened = port.Open();
        QByteArray reply;
        if (opened) {
            port.Flush();
            port.Write(QByteArray("*IDN?\r\n"));
            reply = port.Read().trimmed();
        }
        std::printf("round %d open %d reply %s\n", round, opened ? 1 : 0, reply.constData());
        allGood = allGood && opened && !reply.isEmpty();
    }
    port.Close();
    return allGood ? 0 : 1;
}
