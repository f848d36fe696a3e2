#pragma once

namespace platform {

// Whether the program's standard error goes to a terminal (someone watching)
// rather than into a file or a pipe; progress lines are only for the former.
bool StandardErrorIsTerminal();

} // namespace platform
