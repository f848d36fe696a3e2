#pragma once

#include <QStringList>

#include <memory>

namespace platform {

// The physical state of the two keys the panel looks at while it starts.
class KeyboardState {
public:
    virtual ~KeyboardState() = default;
    virtual bool IsSpaceDown() const = 0;
    virtual bool IsLeftShiftDown() const = 0;
};

// Where keys cannot be read (no X server, remote sessions), the switches
// "-pick" (as if the space bar were held) and "-demo" (as if left Shift were
// held) do the same; they follow the rule of every switch: "-" or "/" and any
// letter case. Each key reads as down when its switch is given or the
// underlying keyboard (if any) says so.
class SwitchKeyboardState : public KeyboardState {
public:
    SwitchKeyboardState(const QStringList& arguments, std::unique_ptr<KeyboardState> keys);
    bool IsSpaceDown() const override;
    bool IsLeftShiftDown() const override;

private:
    bool fPick = false;
    bool fDemo = false;
    std::unique_ptr<KeyboardState> fKeys;
};

} // namespace platform
