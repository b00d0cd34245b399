// SPDX-License-Identifier: ISC
// X protocol errors on the UI's own connections must never end the host (Xlib's default handler
// exits the process). Errors of other displays go to whichever handler was there before.
#pragma once

#include <X11/Xlib.h>

namespace kelvorande {

// Registers the display; the first registration installs our handler. False when the registry
// is full (the instance must not go on without the protection).
bool adopt_display_errors(Display* display) noexcept;

// Unregisters it; the last one restores the previous handler, unless someone replaced ours.
void release_display_errors(Display* display) noexcept;

} // namespace kelvorande
