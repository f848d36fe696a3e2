// An upward include written with angle brackets and blanks after the hash,
// which the formatter would take away.
// clang-format off
#include "operation/Pump.h"
#  include <settings/Tokens.h>
