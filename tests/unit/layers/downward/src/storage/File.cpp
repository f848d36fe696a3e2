// Every layer below, and the model.
#include "storage/File.h"
#include "settings/Tokens.h"
#include "operation/Pump.h"
#include "link/Port.h"
#include "platform/Clock.h"
#include "model/Units.h"
