#pragma once

#include <QSettings>

#include <memory>

namespace platform {

// The program's own settings between runs (the timing diagram's window, the
// recent settings files): the registry on Windows, an INI file elsewhere.
// Made afresh for each use, so that panels running side by side see each
// other's writes.
std::unique_ptr<QSettings> PanelSettings();

} // namespace platform
