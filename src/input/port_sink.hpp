// SPDX-License-Identifier: ISC
// Where the pointer interaction sends what the user changes: the host's side of the port writes
// and gestures, behind two calls, so that the drags know nothing of how the host hears of them.
#pragma once

#include <cstdint>

namespace kelvorande {

// Both calls are made inside a pump cycle, `lock` held, with `context` as the first argument.
// `write` stores the value in the record's field for the port and hands it to the host; `touch`
// tells the host that a gesture on the port begins (`grabbed`) or ends.
struct PortSink {
  void* context;
  void (*write)(void* context, uint32_t port, float value) noexcept;
  void (*touch)(void* context, uint32_t port, bool grabbed) noexcept;
};

} // namespace kelvorande
