// The model is pure: even the bottom layer is out of its reach.
#include "model/Units.h"
#include "platform/Clock.h"
