#pragma once

#include "platform/KeyboardState.h"

#include <memory>

namespace platform {

// The physical keyboard of this system (X11 key map, GetAsyncKeyState on
// Windows); never null, but it may know no keys (then both read as up).
std::unique_ptr<KeyboardState> CreateSystemKeyboardState();

} // namespace platform
