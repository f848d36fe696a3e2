// The face may use everything.
#include "ui/Window.h"
#include "model/Units.h"
#include "network/Listener.h"
#include "platform/gui/Picker.h"
#include "settings/Tokens.h"
#include "storage/File.h"
