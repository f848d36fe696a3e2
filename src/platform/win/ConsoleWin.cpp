/*
 * Tells whether standard error is a terminal, through the C runtime's _isatty.
 */
#include "platform/Console.h"

#include <io.h>
#include <stdio.h>

namespace platform {

bool StandardErrorIsTerminal()
{
    return ::_isatty(::_fileno(stderr)) != 0;
}

} // namespace platform
