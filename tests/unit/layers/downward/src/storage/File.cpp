// Every layer below, and the model.
#include "storage/File.h"
#include "link/Port.h"
#include "model/Units.h"
#include "operation/Pump.h"
#include "platform/Clock.h"
#include "settings/Tokens.h"
