#!/bin/sh
# SPDX-License-Identifier: ISC
# Tests that KELVORANDE_REQUIRE_ALL turns "cannot run here" into a failure that ctest cannot take
# for a skip: for a test binary whose Xvfb cannot start, for a test that cannot have its private
# /dev/shm, and for a command that exits 77.
# Arguments: a test binary that starts its own Xvfb, one whose test needs a private /dev/shm,
# the wrapper of commands that may skip.
set -u
binary=$1
shm_binary=$2
wrapper=$3
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
skip_marker='\[  SKIPPED \]' # what ctest's skip expression looks for

# No Xvfb on the path: the binary exits 77 (skipped; gtest itself would call its tests passed),
# or under the switch fails without the skip marker.
out=$(env -u KELVORANDE_REQUIRE_ALL PATH=/nonexistent "$binary" 2>&1)
status=$?
[ "$status" -eq 77 ] || fail "without the switch, a missing Xvfb exits $status, not 77: $out"
out=$(KELVORANDE_REQUIRE_ALL=1 PATH=/nonexistent "$binary" 2>&1)
status=$?
[ "$status" -ne 0 ] && [ "$status" -ne 77 ] || fail "with the switch, a missing Xvfb exits $status"
if echo "$out" | grep -q "$skip_marker"; then
  fail "with the switch, the output still reads as a skip: $out"
fi

# Without the right to make a mount namespace (where we have it to give up): the test skips, or
# fails without the skip marker.
if setpriv --bounding-set=-sys_admin true 2>/dev/null; then
  no_mounts="setpriv --inh-caps=-sys_admin --bounding-set=-sys_admin"
  out=$(env -u KELVORANDE_REQUIRE_ALL $no_mounts "$shm_binary" 2>&1)
  status=$?
  [ "$status" -eq 0 ] && echo "$out" | grep -q "$skip_marker" ||
    fail "without the switch, no private /dev/shm does not skip (exit $status): $out"
  out=$(KELVORANDE_REQUIRE_ALL=1 $no_mounts "$shm_binary" 2>&1)
  status=$?
  [ "$status" -ne 0 ] || fail "with the switch, no private /dev/shm exits 0"
  if echo "$out" | grep -q "$skip_marker"; then
    fail "with the switch, no private /dev/shm still reads as a skip: $out"
  fi
fi

# The wrapper: 77 stays a skip without the switch and fails with it; other statuses pass through.
for row in "unset 77 77" "0 77 77" "1 77 1" "yes 77 1" "1 0 0" "1 3 3" "unset 3 3"; do
  set -- $row
  if [ "$1" = unset ]; then
    env -u KELVORANDE_REQUIRE_ALL sh "$wrapper" sh -c "exit $2" >/dev/null
  else
    KELVORANDE_REQUIRE_ALL=$1 sh "$wrapper" sh -c "exit $2" >/dev/null
  fi
  status=$?
  [ "$status" -eq "$3" ] || fail "switch $1, command exits $2: wrapper exits $status, want $3"
done

[ "$failures" -eq 0 ] || exit 1
echo "KELVORANDE_REQUIRE_ALL turns every cannot-run-here into a failure"
