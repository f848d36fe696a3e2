#pragma once

#include <QString>

// The exit codes of pulsectl, as --help and the README list them.
enum class CtlExit {
    Done = 0,
    Usage = 1,            // unknown command or option, wrong arguments, a --baud rate the port cannot take
    NoGenerator = 2,      // no generator found, or the port cannot be opened
    StoppedAnswering = 3, // no reply to a line within the response time (any command), or the device vanished
    FileError = 4,        // a settings or log file cannot be read or written
    InvalidReplies = 5,   // the generator answered the reading with replies that are no values
    Refused = 6,          // the generator refused a line sent to it with an error reply
    Differs = 7,          // diff: the generator and the settings file differ in at least one setting
};

// What ended a command early: its exit code and the one line that says what
// failed, naming the port, the file or the line concerned.
struct CtlFailure {
    CtlExit Code = CtlExit::Done;
    QString Line;
};
