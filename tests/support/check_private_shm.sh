#!/bin/sh
# SPDX-License-Identifier: ISC
# Tests that a script and a test binary get their private /dev/shm by one rule: with the right to
# make a mount namespace, with_private_shm runs a command in a fresh /dev/shm of its own; without
# it, with_private_shm exits 77 (skipped) and the test binary's test skips.
# Arguments: with_private_shm, a test binary whose test needs a private /dev/shm.
set -u
with_private_shm=$1
shm_binary=$2
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

if ! "$with_private_shm" true >/dev/null; then
  echo "cannot run here: no private /dev/shm to compare with (not root)"
  exit 77
fi
# A file made inside stays inside; the machine's /dev/shm never sees it.
name="kelvorande-check-private-shm.$$"
inside=$("$with_private_shm" sh -c "ls -A /dev/shm | wc -l; touch /dev/shm/$name" 2>&1)
status=$?
[ "$status" -eq 0 ] || fail "with the right, the command exits $status: $inside"
[ "$inside" = 0 ] || fail "the private /dev/shm is not fresh: $inside entries"
if [ -e "/dev/shm/$name" ]; then
  rm -f "/dev/shm/$name"
  fail "a file made in the private /dev/shm reached the machine's"
fi

# Without the right (given up where we hold it): both skip.
if setpriv --bounding-set=-sys_admin true 2>/dev/null; then
  no_mounts="setpriv --inh-caps=-sys_admin --bounding-set=-sys_admin"
  out=$(env -u KELVORANDE_REQUIRE_ALL $no_mounts "$with_private_shm" true 2>&1)
  status=$?
  [ "$status" -eq 77 ] || fail "without the right, with_private_shm exits $status, not 77: $out"
  out=$(env -u KELVORANDE_REQUIRE_ALL $no_mounts "$shm_binary" 2>&1)
  status=$?
  [ "$status" -eq 0 ] && echo "$out" | grep -q '\[  SKIPPED \]' ||
    fail "without the right, the test binary does not skip (exit $status): $out"
fi

[ "$failures" -eq 0 ] || exit 1
echo "a script and a test binary have a private /dev/shm, or skip, alike"
