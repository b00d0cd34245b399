// SPDX-License-Identifier: ISC
// with_private_shm COMMAND [ARGUMENT...]: runs the command in a mount namespace of its own with a
// fresh tmpfs on /dev/shm, made as the tests' fixtures make it, so a script and a test binary are
// given one and skipped alike. Exit 77 (skipped) where none can be made.
#include "private_shm_mount.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
  if (argc < 2) {
    std::fputs("usage: with_private_shm COMMAND [ARGUMENT...]\n", stderr);
    return 2;
  }
  std::string why;
  if (!kelvorande::enter_private_shm(&why)) {
    std::printf("skipped: no mount namespace with its own /dev/shm can be made here: %s\n",
                why.c_str());
    return 77;
  }
  execvp(argv[1], argv + 1);
  std::fprintf(stderr, "with_private_shm: %s: %s\n", argv[1], std::strerror(errno));
  return 127;
}
