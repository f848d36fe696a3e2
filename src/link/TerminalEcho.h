#pragma once

#include <QString>

enum class TerminalColour { Command, Reply };

// The command terminal's display side: the main window's ResponseList shows
// commands in black and replies in green, each line as given.
class TerminalEcho {
public:
    virtual ~TerminalEcho() = default;
    virtual void AppendLine(const QString& line, TerminalColour colour) = 0;
    virtual void Clear() = 0;
};
