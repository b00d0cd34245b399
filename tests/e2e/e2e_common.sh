# SPDX-License-Identifier: ISC
# What the real-host tests share; each sources it first thing. It reads the common arguments and
# offers: "cannot run here" (exit 77), the private mount namespace with its own /dev/shm, the
# processes a test starts (every one stopped by PID at the end, also when the test is killed), an
# Xvfb of its own, the checks' bookkeeping, the bundle installed into a temporary prefix, the UI's
# palette as the checks read it back, and the pixel checks. A script sets probe (by --probe) and
# SCALE, and defines on_failure (what to keep and show when a check failed) before its first check.

usage() {
  echo "usage: $0 --build-dir DIR --cmake CMAKE --lv2-dir LV2_INSTALL_DIR --probe XPROBE" \
    "--with-private-shm WITH_PRIVATE_SHM --palette PALETTE.sh [--artifacts DIR]" \
    "[--sanitized SANITIZERS]" >&2
  exit 2
}

build_dir="" cmake="" lv2_dir="" probe="" with_private_shm="" palette="" artifacts="" sanitized=""
args=("$@")
while [ $# -gt 0 ]; do
  [ $# -ge 2 ] || usage
  case "$1" in
    --build-dir) build_dir=$2 ;;
    --cmake) cmake=$2 ;;
    --lv2-dir) lv2_dir=$2 ;;
    --probe) probe=$2 ;;
    --with-private-shm) with_private_shm=$2 ;;
    --palette) palette=$2 ;;
    --artifacts) artifacts=$2 ;;
    --sanitized) sanitized=$2 ;;
    *) usage ;;
  esac
  shift 2
done
if [ -z "$build_dir" ] || [ -z "$cmake" ] || [ -z "$lv2_dir" ] || [ -z "$probe" ] ||
  [ -z "$with_private_shm" ] || [ -z "$palette" ]; then
  usage
fi

skip() {
  echo "SKIP: $*"
  exit 77
}

# require_tools PACKAGES TOOL...: each tool on PATH, else skipped naming the Debian packages.
require_tools() {
  local packages=$1 tool
  shift
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 ||
      skip "$tool is not installed (Debian packages: $packages)"
  done
}

# enter_private_namespace NAME: the script runs again in a mount namespace of its own with a
# private /dev/shm (through with_private_shm, which skips where none can be made, as the test
# binaries do), and a temporary folder $tmp named after NAME.
enter_private_namespace() {
  if [ -z "${KELVORANDE_E2E_IN_NAMESPACE:-}" ]; then
    export KELVORANDE_E2E_IN_NAMESPACE=1
    exec "$with_private_shm" "$0" "${args[@]}"
  fi
  tmp=$(mktemp -d "${TMPDIR:-/tmp}/kelvorande-$1.XXXXXX") || skip "no temporary directory"
  trap on_exit EXIT
  trap 'exit 1' INT TERM HUP
}

# ---- bookkeeping: started processes, checks, clean-up ------------------------------------------

# The UI's palette, as the checks read it back: generated from the canvas's colour table.
# shellcheck source=/dev/null
. "$palette"

tmp=""
pids=()
passed=0
failed=0

start() { # start LOG CMD...: in the background, ended with us even if we are killed
  local log=$1
  shift
  setpriv --pdeathsig TERM "$@" </dev/null >"$log" 2>&1 &
  pids+=("$!")
}

stop_all() {
  local i pid n
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    pid=${pids[i]}
    kill -TERM "$pid" 2>/dev/null || continue
    for ((n = 0; n < 50; n++)); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  pids=()
}

on_exit() {
  local rc=$?
  if [ "$failed" -ne 0 ] && declare -F on_failure >/dev/null; then
    on_failure
  fi
  stop_all
  [ -z "$tmp" ] || rm -rf "$tmp"
  exit "$rc"
}

# gone PID: the process has ended.
gone() { ! kill -0 "$1" 2>/dev/null; }

# start_xvfb LOG DISPLAYFILE GEOMETRY: an Xvfb as it comes (GLX on) with one screen of GEOMETRY
# (WIDTHxHEIGHTxDEPTH), started as start does; waits up to 15 s for it to write its display number
# to DISPLAYFILE, then sets xvfb_display (":N"). Fails if it did not.
start_xvfb() {
  start "$1" Xvfb -displayfd 3 -nolisten tcp -screen 0 "$3" 3>"$2"
  display_named() { [ "$(wc -l <"$1")" -ge 1 ]; }
  wait_for 15 display_named "$2" || return 1
  xvfb_display=":$(head -n 1 "$2")"
}

ok() {
  passed=$((passed + 1))
  echo "ok - $*"
}

fail() {
  failed=1
  echo "FAIL: $*"
  exit 1
}

# wait_for SECONDS CMD...: polls CMD every 0.1 s until it succeeds or the time is up.
wait_for() {
  local end=$((SECONDS + $1))
  shift
  while ! "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}

# install_bundle: the build tree installed into a temporary prefix; sets lv2_path. An absolute
# LV2_INSTALL_DIR (a user's ~/.lv2, say) lands under DESTDIR.
install_bundle() {
  case "$lv2_dir" in
    /*)
      lv2_path="$tmp/destdir$lv2_dir"
      DESTDIR="$tmp/destdir" "$cmake" --install "$build_dir" --prefix /usr/local >"$tmp/install.log" 2>&1
      ;;
    *)
      lv2_path="$tmp/prefix/$lv2_dir"
      "$cmake" --install "$build_dir" --prefix "$tmp/prefix" >"$tmp/install.log" 2>&1
      ;;
  esac || fail "cmake --install of the build tree: $(tail -n 5 "$tmp/install.log")"
  [ -f "$lv2_path/kelvorande.lv2/manifest.ttl" ] || fail "the install has no $lv2_path/kelvorande.lv2"
  ok "bundle installed into a temporary prefix"
}

# ---- the windows' pixels ----------------------------------------------------------------------

expect_pixel() { # expect_pixel WIN X Y "R G B" WHAT  (logical units; waits up to 5 s)
  local why
  # shellcheck disable=SC2086 # the colour is three words on purpose
  if why=$("$probe" expect "$1" "$SCALE" "$2" "$3" $4 5 2>&1); then
    ok "$5"
  else
    fail "$5: $why"
  fi
}

hold_pixel() { # hold_pixel WIN X Y "R G B" SECONDS: the pixel keeps the colour all the time
  # shellcheck disable=SC2086 # the colour is three words on purpose
  "$probe" hold "$1" "$SCALE" "$2" "$3" $4 "$5" 2>&1
}

# ended_cleanly WHAT SECONDS PATTERN PID LOG...: the host process PID, asked to quit, is gone within
# SECONDS with status 0, and no line of its LOGs matches PATTERN (X errors, crashes, failed UIs).
ended_cleanly() {
  local what=$1 seconds=$2 pattern=$3 pid=$4 rc
  shift 4
  wait_for "$seconds" gone "$pid" || fail "$what still runs $seconds s after it was asked to quit"
  wait "$pid"
  rc=$?
  [ "$rc" -eq 0 ] || fail "$what exited with status $rc"
  if grep -Ein "$pattern" "$@" >"$tmp/errors.log"; then
    fail "$what's output reports errors: $(head -n 5 "$tmp/errors.log")"
  fi
}
