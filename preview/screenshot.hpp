// SPDX-License-Identifier: ISC
// Saves what a window shows on the server as a PNG.
#pragma once

#include <X11/Xlib.h>
#include <string>

namespace kelvorande {

bool save_window_png(Window window, const std::string& path, std::string* why);

} // namespace kelvorande
