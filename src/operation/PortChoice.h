#pragma once

class TLKComPort;

namespace platform {
class Dialogs;
class PortDirectory;
} // namespace platform

// File › Choose Port…: the picker that the space bar brings up at start, now
// while the panel runs. Its list is made the way the picker's is (the valid
// ports that open, each with what the system says of its device, the port in
// use selected), but every port is tried on a probe of its own: the panel's
// port keeps its device, its line settings and any exchange waiting on it,
// and it is listed without being opened a second time. Returns the number of
// the port chosen with OK, or 0 when the picker is cancelled or there is no
// port to offer.
int ChoosePort(const TLKComPort& inUse, platform::PortDirectory& ports, platform::Dialogs& dialogs);
