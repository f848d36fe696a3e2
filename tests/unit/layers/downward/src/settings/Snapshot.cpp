// An upward include the check is told to allow.
#include "settings/Snapshot.h"
#include "storage/File.h"
