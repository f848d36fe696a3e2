// pulsetango: the generator as a Tango device, on the panel's own core.
// Qt Core only, and Tango's own threads kept out of it (see TPulseLink).

#include "TPulseDevice.h"

#include <tango.h>

#include <QCoreApplication>
#include <QLocale>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kHelp = "Usage: pulsetango INSTANCE [--generator PORT] [Tango options]\n"
                              "\n"
                              "A Tango device server for a digital delay and pulse generator: the device\n"
                              "(class PulseGenerator) shows the generator's state, identity and every\n"
                              "setting as attributes, sends each written value as one command line, and\n"
                              "offers the commands On, Off, Recall, Store, Refresh, SaveSettings and\n"
                              "RestoreSettings.\n"
                              "\n"
                              "Options:\n"
                              "  --generator PORT   the generator's port: a COM name (COM3), a device path\n"
                              "                     (/dev/ttyUSB0) or a network endpoint (tcp://HOST:PORT).\n"
                              "                     Without it the device property Port is used, else the\n"
                              "                     environment variable PULSETANGO_PORT.\n"
                              "  -nodb -port N -dlist DOMAIN/FAMILY/MEMBER\n"
                              "                     run without a Tango database, listening on TCP port N\n"
                              "                     (-port N stands for -ORBendPoint giop:tcp::N; name an\n"
                              "                     address there to listen on it alone), with the one\n"
                              "                     device named\n"
                              "  -file=FILE         run with a file database (device properties in FILE)\n"
                              "  -v[N]              Tango's trace level\n"
                              "  -h, --help         show this text\n"
                              "  --version          print the version and end\n"
                              "\n"
                              "States: ON (stopped), RUNNING (the system timer runs), INIT (reading the\n"
                              "settings), FAULT (the generator does not answer; Status says since when),\n"
                              "UNKNOWN (the port is gone; it is opened again every 2 s).\n"
                              "\n"
                              "Environment:\n"
                              "  PULSETANGO_PORT    the generator's port when neither the command line nor\n"
                              "                     the device property names one\n"
                              "  TANGO_HOST         the Tango database (HOST:PORT), unless -nodb or -file\n"
                              "\n"
                              "Exit status: 0 when the server ends normally, 1 when it cannot start.\n";

} // namespace

int main(int argc, char* argv[])
{
    // Our own options go before Tango sees the command line, which refuses
    // any it does not know.
    std::vector<char*> tangoArgs;
    // orbEndPoint and endPoint stay alive for the whole of main because tangoArgs keeps pointers
    // into their buffers through data(), and Tango reads those pointers when it is initialised
    // further down.
    std::string orbEndPoint = "-ORBendPoint";
    std::string endPoint;
    // The loop starts at 0, so argv[0] is copied like any argument it does not recognise, and
    // Tango receives a command line that still begins with the program name.
    for (int i = 0; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (std::strcmp(arg, "--version") == 0) {
            std::printf("pulsetango %s\n", PULSEPANEL_RELEASE);
            return 0;
        }
        // This matches only when another argument follows; a trailing "--generator" with no value
        // falls through and is passed to Tango unchanged.
        if (std::strcmp(arg, "--generator") == 0 && i + 1 < argc) {
            TPulseDevice::CommandLinePort = QString::fromLocal8Bit(argv[++i]);
            continue;
        }
        // 12 is the length of "--generator=", so "--generator=COM3" sets the port to "COM3", and
        // "--generator=" alone sets it to an empty text.
        if (std::strncmp(arg, "--generator=", 12) == 0) {
            TPulseDevice::CommandLinePort = QString::fromLocal8Bit(arg + 12);
            continue;
        }
        // cppTango 9.3 knows the listening port only as an ORB end point;
        // later releases read "-port N" as this same end point.
        if (std::strcmp(arg, "-port") == 0 && i + 1 < argc) {
            // For example, "-port 10000" becomes the two arguments "-ORBendPoint" and
            // "giop:tcp::10000", placed where "-port" stood among the other arguments.
            endPoint = std::string("giop:tcp::") + argv[++i];
            tangoArgs.push_back(orbEndPoint.data());
            tangoArgs.push_back(endPoint.data());
            continue;
        }
        tangoArgs.push_back(argv[i]);
    }
    // The list ends in a null pointer like a C argv, and the count passed to init subtracts 1 so
    // the null is not counted.
    tangoArgs.push_back(nullptr);

    // The port's timers and notifiers need an application object; its event
    // loop runs in the link's thread, never in this one.
    int qtArgc = 1;
    // Qt is given an argc of 1, so it sees argv[0] alone and none of Tango's options;
    // QCoreApplication keeps a reference to that count, which is why it is a variable that lives
    // as long as app.
    QCoreApplication app(qtArgc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pulsetango"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PULSEPANEL_RELEASE));
    // A default-constructed QLocale now follows C conventions, such as a decimal point, whatever
    // the system's locale is.
    QLocale::setDefault(QLocale::c());

    try {
        // init parses the arguments left for Tango, among them the instance name; a failure throws
        // a CORBA exception, which is printed below and ends main with status 1.
        Tango::Util* util = Tango::Util::init(int(tangoArgs.size()) - 1, tangoArgs.data());
        util->server_init(false);
        // The line is flushed at once so that a process reading standard output through a pipe
        // sees it as soon as the devices are set up, not only when the buffer fills.
        std::puts("Ready to accept request");
        std::fflush(stdout);
        // server_run blocks until the server is shut down; cleanup then runs on that same path, so
        // an exception thrown by either one skips it.
        util->server_run();
        util->server_cleanup();
    } catch (const std::bad_alloc&) {
        std::fputs("pulsetango: out of memory\n", stderr);
        return 1;
    } catch (const CORBA::Exception& failure) {
        Tango::Except::print_exception(failure);
        return 1;
    }
    return 0;
}

// Tango calls this factory while the server initialises; it registers the one device class, and
// "PulseGenerator" is the class name that the database or -dlist devices are bound to.
void Tango::DServer::class_factory()
{
    add_class(TPulseDeviceClass::Init("PulseGenerator"));
}
