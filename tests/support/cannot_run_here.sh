#!/bin/sh
# SPDX-License-Identifier: ISC
# Runs a test command whose exit status 77 means "cannot run here", which ctest counts as skipped.
# With KELVORANDE_REQUIRE_ALL set (to anything but 0) that status becomes a failure, so a machine
# that lost what the tests need (Xvfb, jalv, a private /dev/shm) cannot pass by skipping them.
if [ "${KELVORANDE_REQUIRE_ALL:-0}" = 0 ]; then
  exec "$@"
fi
"$@"
status=$?
if [ "$status" -eq 77 ]; then
  echo "FAIL: cannot run here, and KELVORANDE_REQUIRE_ALL wants every test run"
  exit 1
fi
exit "$status"
