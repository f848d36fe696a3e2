/*
 * Lets the "-pick" and "-demo" switches, read once in the constructor, stand in for the space bar
 * and left Shift of an optional real keyboard.
 */
#include "platform/KeyboardState.h"

#include "platform/CommandLine.h"

namespace platform {

SwitchKeyboardState::SwitchKeyboardState(const QStringList& arguments, std::unique_ptr<KeyboardState> keys)
    : fPick(FindCmdLineSwitch(arguments, QStringLiteral("pick"))),
      fDemo(FindCmdLineSwitch(arguments, QStringLiteral("demo"))), fKeys(std::move(keys))
{}

bool SwitchKeyboardState::IsSpaceDown() const
{
    // With no keyboard given, only the switch counts.
    return fPick || (fKeys && fKeys->IsSpaceDown());
}

bool SwitchKeyboardState::IsLeftShiftDown() const
{
    return fDemo || (fKeys && fKeys->IsLeftShiftDown());
}

} // namespace platform
