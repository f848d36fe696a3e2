// Upward includes spelled relative to the including file's folder, beside
// relative ones that stay in the link or go down.
#include "../link/../storage/File.h"
#include "../platform/Clock.h"
#include "../settings/Tokens.h"
#include "./Port.h"
