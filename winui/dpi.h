#pragma once

#include <windows.h>

namespace vantorel {

// The dots per inch `window` is drawn at: its own on Windows 10 1607 and
// later, its monitor's on Windows 8.1 and later, and otherwise the system's,
// which Windows 7 and 8 apply to every window of a process that declares
// itself aware of dots per inch.
UINT WindowDpi(HWND window);

} // namespace vantorel
