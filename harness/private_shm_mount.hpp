// SPDX-License-Identifier: ISC
// A mount namespace of the process's own with a fresh tmpfs on /dev/shm, so that what touches the
// machine-wide meter file (tests, test scripts through with_private_shm, the idle benchmark) never
// meets another run's file.
#pragma once

#include <string>

namespace kelvorande {

// Call before any thread starts; later calls give the first one's answer. False (with the
// reason) where it is not allowed (not root): the tests, their scripts and the idle benchmark
// then skip alike.
bool enter_private_shm(std::string* why);

} // namespace kelvorande
