#pragma once

#include <QByteArray>

namespace platform {

// The port chosen with File › Choose Port…, carried to the fresh copy that
// the restart starts. It travels in the process environment, which the new
// copy inherits, beside the switches the restart hands on: those (-demo,
// -log) mean what they always meant, and no switch of ours is needed.
QByteArray HandOverVariable();

// Puts `number` where the next copy of the program finds it.
void HandPortToNextCopy(int number);

// The port handed over by the copy before this one, or 0 when there is none
// or the value is not a port number. The value is taken away, so that a later
// Restart App of this copy searches the ports again.
int TakeHandedPort();

} // namespace platform
