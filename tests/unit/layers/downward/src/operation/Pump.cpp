// An upward include written with angle brackets and blanks after the hash.
#include "operation/Pump.h"
#  include <settings/Tokens.h>
