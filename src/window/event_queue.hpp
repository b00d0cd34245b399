// SPDX-License-Identifier: ISC
// Reading the window's X events: every queued event of the instance's connection, never waiting,
// as the few things the pump cycle answers.
#pragma once

#include "window/window.hpp"

namespace kelvorande {

enum class WindowEventType {
  press,   // a button pressed at (x, y): any button, the wheel's included
  release, // a button released
  motion,  // the pointer moved to (x, y)
  expose,  // the picture was lost: the window is viewable, and its frame must be drawn again
  resize,  // the host gave the window another size or place
  close,   // the window manager asks to close the window
};

// Positions in logical units (the event's pixels divided by the window's scale).
struct WindowEvent {
  WindowEventType type;
  double          x;
  double          y;
};

// Inside a pump cycle, `lock` held. The next queued event that asks for something, or false once
// the queue is empty; events of no interest are passed by. An expose marks the window viewable.
bool next_window_event(UiWindow& w, WindowEvent* event) noexcept;

} // namespace kelvorande
