#pragma once

#include <QByteArray>

namespace platform {

// The port chosen with File › Choose Port…, carried to the fresh copy that
// the restart starts. It travels in the process environment, which the new
// copy inherits, so the command line of the restart stays empty and the
// switches (-pick, -demo, -log) mean what they always meant.
QByteArray HandOverVariable();

// Puts `number` where the next copy of the program finds it.
void HandPortToNextCopy(int number);

// The port handed over by the copy before this one, or 0 when there is none
// or the value is not a port number. The value is taken away, so that a later
// Restart App of this copy searches the ports again.
int TakeHandedPort();

} // namespace platform
