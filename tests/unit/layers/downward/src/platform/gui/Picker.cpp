// The window parts of platform are still platform: the link is above them.
#include "platform/Clock.h"
#include "link/Port.h"
