#pragma once

#include "CtlExit.h"

#include <QStringList>

#include <optional>

// The command line of pulsectl after parsing: one command, its arguments and
// the common options.
struct CtlOptions {
    QString Command;
    QStringList Arguments;
    int PortNumber = 0; // --port COMn; 0 when not given
    QString Device;     // --device PATH
    // --panel [HOST:]PORT: a panel's socket, as "127.0.0.1:5025" or
    // "[::1]:5025"; the link opens it as the endpoint "tcp://" + Panel.
    QString Panel;
    qint32 Baud = 0;    // --baud N; 0: try the six discovery rates
    bool Log = false;
    bool Quiet = false;
    bool Json = false;

    bool ExplicitPort() const { return PortNumber > 0 || !Device.isEmpty() || !Panel.isEmpty(); }
    bool ThroughPanel() const { return !Panel.isEmpty(); }
};

// Parses `arguments` (the program's name first). --help and --version print
// and end the program with code 0; a usage error gives the failure to report.
std::optional<CtlFailure> ParseCtlOptions(const QStringList& arguments, CtlOptions& options);

// --panel's value: "5025" (this machine), "HOST:5025", "[::1]:5025" →
// "127.0.0.1:5025", "HOST:5025", "[::1]:5025"; empty when it is none.
QString PanelEndpointOfText(const QString& text);

// "COM7", "com7" or "7" → 7; 0 for anything else.
int PortNumberOfText(const QString& text);
// A bin number of the range, from its decimal text; -1 when it is none.
int BinOfText(const QString& text, int first, int last);
