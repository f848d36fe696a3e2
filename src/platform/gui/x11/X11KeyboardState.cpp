/*
 * Reads key state straight from the X server through the xcb connection Qt already holds. Each
 * query fetches the keysym map and the current key bitmap, finds a keycode carrying the wanted
 * keysym and tests its bit. On any other Qt platform, or without the native interface, the
 * connection stays null and every key reads as up.
 */
#include "platform/gui/SystemKeyboard.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>

namespace platform {

namespace {

constexpr xcb_keysym_t kSpace = 0x0020;
constexpr xcb_keysym_t kShiftL = 0xffe1;

// Reads the X server's key map: which physical keys are down right now.
class X11KeyboardState : public KeyboardState {
public:
    X11KeyboardState()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return;
        if (auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>())
            fConnection = x11->connection();
    }

    bool IsSpaceDown() const override { return IsDown(kSpace); }
    bool IsLeftShiftDown() const override { return IsDown(kShiftL); }

private:
    bool IsDown(xcb_keysym_t keysym) const
    {
        if (fConnection == nullptr)
            return false;
        const xcb_setup_t* setup = xcb_get_setup(fConnection);
        // The mapping covers every keycode from min to max inclusive; for example 8..255 gives 248
        // codes.
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
            fConnection, xcb_get_keyboard_mapping(fConnection, setup->min_keycode, static_cast<uint8_t>(count)),
            nullptr);
        xcb_query_keymap_reply_t* keymap = xcb_query_keymap_reply(fConnection, xcb_query_keymap(fConnection), nullptr);
        bool down = false;
        if (mapping != nullptr && keymap != nullptr) {
            const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping);
            const int perCode = mapping->keysyms_per_keycode;
            for (int i = 0; i < count && !down; ++i) {
                for (int j = 0; j < perCode; ++j) {
                    if (syms[i * perCode + j] != keysym)
                        continue;
                    const int code = setup->min_keycode + i;
                    // The keymap is a bitmap indexed by keycode: code 65 is bit 1 of byte 8.
                    if ((keymap->keys[code / 8] & (1 << (code % 8))) != 0)
                        down = true;
                    // Only the first matching slot of a keycode is tested; other keycodes with the
                    // same keysym are still checked until one is down.
                    break;
                }
            }
        }
        // Both replies are freed here, also when one of them is null.
        std::free(mapping);
        std::free(keymap);
        return down;
    }

    xcb_connection_t* fConnection = nullptr;
};

} // namespace

std::unique_ptr<KeyboardState> CreateSystemKeyboardState()
{
    return std::make_unique<X11KeyboardState>();
}

} // namespace platform
