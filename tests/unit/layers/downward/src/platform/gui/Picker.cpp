// The window parts of platform are still platform: the link is above them.
#include "link/Port.h"
#include "platform/Clock.h"
