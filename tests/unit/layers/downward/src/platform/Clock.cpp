// The bottom layer uses itself and the pure model.
#include "platform/Clock.h"
#include "model/Units.h"
#include <QtCore/QDateTime>
