#pragma once

#include <QString>

enum class TerminalColour { Command, Reply };

// The command terminal's display side: the main window's ResponseList shows
// commands in black and replies in green, each line as given.
class TerminalEcho {
public:
    virtual ~TerminalEcho() = default;
    virtual void AppendLine(const QString& line, TerminalColour colour) = 0;
    // A line of a network client's exchange: shown as any other, but the
    // display keeps only the latest of them, as clients may talk all night.
    virtual void AppendClientLine(const QString& line, TerminalColour colour) { AppendLine(line, colour); }
    virtual void Clear() = 0;
};
