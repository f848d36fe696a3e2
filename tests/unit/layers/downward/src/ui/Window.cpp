// The face may use everything.
#include "ui/Window.h"
#include "storage/File.h"
#include "settings/Tokens.h"
#include "platform/gui/Picker.h"
#include "model/Units.h"
