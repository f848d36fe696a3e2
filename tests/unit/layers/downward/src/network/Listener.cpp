// The network face stands beside the storage, not above it.
#include "network/Listener.h"
#include "settings/Tokens.h"
#include "storage/File.h"
