// pulsectl: the generator from the command line and from scripts, on the
// panel's own core. Qt Core only: it runs without a display.

#include "CtlCommands.h"
#include "CtlConsole.h"
#include "CtlOptions.h"

#include <QCoreApplication>
#include <QLocale>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pulsectl"));
    // The release version, as pulsepanel and pulsegen-sim print it (the four-part
    // file version is the About box's).
    QCoreApplication::setApplicationVersion(QStringLiteral(PULSEPANEL_RELEASE));
    // The panel's one number format for every conversion between numbers and text.
    QLocale::setDefault(QLocale::c());

    CtlOptions options;
    if (const auto failure = ParseCtlOptions(QCoreApplication::arguments(), options)) {
        CtlConsole(false).Failure(failure->Line);
        return int(failure->Code);
    }
    return int(RunCtl(options));
}
