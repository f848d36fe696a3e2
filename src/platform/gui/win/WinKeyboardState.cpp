/*
 * Answers key-down questions on Windows from the asynchronous key state, read fresh at each call.
 */
#include "platform/gui/SystemKeyboard.h"

#include <windows.h>

namespace platform {

namespace {

class WinKeyboardState : public KeyboardState {
public:
    // The high bit of the result is set while the key is down.
    bool IsSpaceDown() const override { return (GetAsyncKeyState(VK_SPACE) & 0x8000) != 0; }
    bool IsLeftShiftDown() const override { return (GetAsyncKeyState(VK_LSHIFT) & 0x8000) != 0; }
};

} // namespace

std::unique_ptr<KeyboardState> CreateSystemKeyboardState()
{
    return std::make_unique<WinKeyboardState>();
}

} // namespace platform
