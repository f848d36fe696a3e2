#pragma once

#include <QString>

namespace platform {

// The program's own version text, the counterpart of a Windows file's
// "FileVersion": four dot-separated numbers set by the build.
QString ApplicationVersion();

} // namespace platform
