// The link reaching up into settings.
#include "link/Port.h"
#include "platform/Clock.h"
#include "settings/Tokens.h"
