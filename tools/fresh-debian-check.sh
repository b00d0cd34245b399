#!/bin/sh
# SPDX-License-Identifier: ISC
# Tries the README's set-up as a new user would meet it: on a fresh minimal Debian root
# (debootstrap's minbase with git, ca-certificates and sudo, nothing for building), a clone of
# the repository runs the README's preview command, its test command and its .deb command as
# they stand. Check every change to the set-up (tools/install-deps.sh, tools/test.sh, .ci/) so,
# on each release the README names.
#
# Usage (as root; needs debootstrap or a root tarball, git, chroot and unshare):
#   tools/fresh-debian-check.sh [-d RELEASE] [-t ROOT.tar.gz] [-r REVISION] [-w WORKDIR] [-k]
#                               [REPOSITORY]
#     REPOSITORY  the git repository to clone (default: the one holding this script)
#     -d          the Debian release to try: bookworm (12) or trixie (13); default: this
#                 machine's own
#     -r          the revision to check out (default: main)
#     -t          a pristine root to unpack instead of running debootstrap; to make one:
#                 debootstrap --variant=minbase --include=git,ca-certificates,sudo RELEASE DIR
#                 and tar -C DIR --numeric-owner -czpf ROOT.tar.gz . (-d is then not needed)
#     -w          where the root and the logs go (default: a new directory under /var/tmp)
#     -k          keep the root after a run that passed (one that failed is always kept)
# KELVORANDE_JOBS (e.g. 6) limits the parallelism inside the root: the test command reads it,
# and "$(nproc)" in the README's commands answers the same. Tests that cannot run count as
# failures (KELVORANDE_REQUIRE_ALL=1 unless set otherwise), since a missing package is what this
# check is for.
#
# The preview runs on an X server of its own inside the root; once its window has been up for
# a few seconds it gets a window manager's close request, so the README's command ends as it
# does for a user who closes the window. Everything runs in a mount namespace of its own:
# /proc, /sys, /dev, /dev/pts and a tmpfs /dev/shm inside the root are unmounted on any exit.
set -eu
usage() {
  echo "usage: $0 [-d RELEASE] [-t ROOT.tar.gz] [-r REVISION] [-w WORKDIR] [-k] [REPOSITORY]" >&2
  exit 2
}
tarball="" revision=main work="" keep=0 release=""
while getopts d:t:r:w:k opt; do
  case $opt in
    d) release=$OPTARG ;;
    t) tarball=$(realpath "$OPTARG") ;;
    r) revision=$OPTARG ;;
    w) work=$OPTARG ;;
    k) keep=1 ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
[ $# -le 1 ] || usage
repo=$(realpath "${1:-$(dirname "$0")/..}")
[ "$(id -u)" -eq 0 ] || { echo "$0: run it as root (debootstrap, chroot, mount)" >&2; exit 2; }
commit=$(git -C "$repo" rev-parse --verify --quiet "$revision^{commit}") ||
  { echo "$0: $repo has no revision $revision" >&2; exit 2; }
[ -z "$tarball" ] || [ -f "$tarball" ] || { echo "$0: no file $tarball" >&2; exit 2; }
if [ -z "$release" ] && [ -z "$tarball" ]; then
  release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
fi
[ -n "$tarball" ] || [ -f "/usr/share/debootstrap/scripts/$release" ] ||
  { echo "$0: debootstrap knows no release '$release'" >&2; exit 2; }

# Into a mount namespace of its own: no mount made here reaches the machine's, and all of them
# go when the last process inside ends, however the run ends.
if [ -z "${KELVORANDE_FRESH_NS:-}" ]; then
  [ -n "$work" ] || work=$(mktemp -d /var/tmp/kelvorande-fresh.XXXXXX)
  mkdir -p "$work"
  args="-r $commit -w $(realpath "$work")"
  [ -z "$release" ] || args="$args -d $release"
  [ -z "$tarball" ] || args="$args -t $tarball"
  [ "$keep" -eq 0 ] || args="$args -k"
  echo "checking $repo at $revision ($commit) in $(realpath "$work")"
  # shellcheck disable=SC2086 # args holds no spaces but the ones between words
  exec env KELVORANDE_FRESH_NS=1 unshare --mount --propagation private sh "$0" $args "$repo"
fi

root=$work/root
logs=$work/logs
mkdir -p "$logs"
[ ! -e "$root" ] || { echo "$0: $root exists already; give another -w" >&2; exit 2; }
passed=0
cleanup() {
  status=$?
  trap - EXIT INT TERM HUP
  set +e
  # What the run left running inside the root (an X server, a host under test) ends first.
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/root" 2>/dev/null)" != "$root" ] || kill -9 "${p#/proc/}" 2>/dev/null
  done
  if mountpoint -q "$root" 2>/dev/null; then
    umount -R "$root" 2>/dev/null || umount -R -l "$root"
  fi
  if [ "$passed" -eq 1 ] && [ "$keep" -eq 0 ]; then
    rm -rf "$root"
  else
    echo "the root stays in $root"
  fi
  echo "logs in $logs"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

step() {
  printf '\n==== %s (%s)\n' "$1" "$(date -u +%H:%M:%S)"
}

step "a fresh Debian root${release:+ of $release}"
mkdir -p "$root"
if [ -n "$tarball" ]; then
  tar -C "$root" --numeric-owner -xzpf "$tarball"
else
  debootstrap --variant=minbase --include=git,ca-certificates,sudo "$release" "$root" \
    >"$logs/debootstrap.log" 2>&1 || { tail -n 20 "$logs/debootstrap.log"; exit 1; }
fi
# The release the root holds (a tarball's is the one it was made from).
release=$(. "$root/etc/os-release" && echo "$PRETTY_NAME")
echo "$release"
# The root is a mount point of its own, as / is on a machine, so that unshare works inside it.
mount --bind "$root" "$root"
mount -t proc proc "$root/proc"
mount -t sysfs sysfs "$root/sys"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"

step "a clone of $repo at $commit"
src=/root/kelvorande
git clone --quiet --no-hardlinks "$repo" "$root$src"
git -C "$root$src" checkout --quiet --detach "$commit"

# The README's commands, found by what they run: its two shell blocks (the preview's set-up, the
# tests'), and the one that makes and installs the .deb (inline: tools/install.sh deb).
readme=$root$src/README.md
readme_block() {
  awk -v want="$1" 'BEGIN { RS = "`" }
    NR % 2 == 0 && /^sh\n/ && index($0, want) { sub(/^sh\n/, ""); printf "%s", $0; exit }' "$readme"
}
readme_inline() {
  awk -v want="$1" 'BEGIN { RS = "`" }
    NR % 2 == 0 && !/^sh\n/ && index($0, want) { gsub(/\n/, " "); print; exit }' "$readme"
}
preview_cmd=$(readme_block kelvorande-preview)
test_cmd=$(readme_block tools/test.sh)
deb_cmd=$(readme_inline "tools/install.sh deb")
for c in preview_cmd test_cmd deb_cmd; do
  eval "[ -n \"\$$c\" ]" || { echo "FAIL: the README has no $c"; exit 1; }
done

# A display for the preview that no X server on the machine uses: abstract X sockets are seen
# across the chroot, files in /tmp are not. Runs side by side start from different numbers.
display=$((50 + $$ % 200))
while grep -q "@/tmp/.X11-unix/X$display\$" /proc/net/unix; do
  display=$((display + 1))
done

# The preview step's helper: once the set-up has installed Xvfb and a compiler (cmake has begun),
# starts the X server, then asks the first window that shows up to close, as a window manager
# does when the user closes it.
cat >"$root/root/close-preview.c" <<'EOF'
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>
/* Waits for the X server, then for a viewable top-level that takes WM_DELETE_WINDOW, keeps it up for argv[1] seconds,
   then sends it the close request. */
static Window closable(Display* d, Atom del)
{
  Window root = DefaultRootWindow(d), r, p, *kids = NULL, found = 0;
  unsigned n = 0;
  if (!XQueryTree(d, root, &r, &p, &kids, &n)) return 0;
  for (unsigned i = 0; i < n && !found; i++) {
    XWindowAttributes a;
    Atom* protocols = NULL;
    int count = 0;
    if (!XGetWindowAttributes(d, kids[i], &a) || a.map_state != IsViewable) continue;
    if (XGetWMProtocols(d, kids[i], &protocols, &count)) {
      for (int j = 0; j < count; j++) if (protocols[j] == del) found = kids[i];
      XFree(protocols);
    }
  }
  if (kids) XFree(kids);
  return found;
}
int main(int argc, char** argv)
{
  Display* d = NULL;
  for (int tries = 0; !d && tries < 60; tries++) {
    if (!(d = XOpenDisplay(NULL))) sleep(1); /* the X server may still be starting */
  }
  if (!d || argc != 2) {
    fputs("close-preview: no X server\n", stderr);
    return 2;
  }
  Atom del = XInternAtom(d, "WM_DELETE_WINDOW", False);
  Window w;
  while (!(w = closable(d, del))) sleep(1);
  sleep((unsigned)atoi(argv[1]));
  XEvent e = { 0 };
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = (long)del;
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, w, False, NoEventMask, &e);
  XCloseDisplay(d);
  printf("close-preview: asked window 0x%lx to close\n", w);
  return 0;
}
EOF
cat >"$root/root/preview-closer.sh" <<EOF
export DISPLAY=:$display
until [ -f $src/build/CMakeCache.txt ] && command -v Xvfb cc >/dev/null; do sleep 2; done
cc -o /root/close-preview /root/close-preview.c -lX11 || exit 1
Xvfb :$display -nolisten tcp -screen 0 1920x1080x24 >/root/xvfb.log 2>&1 &
echo \$! >/root/xvfb.pid
exec /root/close-preview 5
EOF

# The user's environment inside the root: root's login, nothing of this machine's.
jobs=${KELVORANDE_JOBS:-}
in_root() {
  chroot "$root" env -i HOME=/root USER=root LOGNAME=root SHELL=/bin/sh TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    KELVORANDE_REQUIRE_ALL="${KELVORANDE_REQUIRE_ALL:-1}" \
    ${jobs:+KELVORANDE_JOBS=$jobs OMP_NUM_THREADS=$jobs} "$@"
}

failed=""
run_step() { # NAME COMMAND: at most three hours, which a hung step would otherwise not end
  step "$1: $2"
  started=$(date +%s)
  # In the background, so that a signal to this script is handled at once, not after the step.
  in_root timeout 3h sh -c "cd $src && $2" </dev/null >"$logs/$1.log" 2>&1 &
  if wait $!; then
    echo "passed in $(($(date +%s) - started)) s"
  else
    echo "FAILED (exit $?) after $(($(date +%s) - started)) s; the end of $logs/$1.log:"
    tail -n 40 "$logs/$1.log"
    failed="$failed $1"
  fi
}

in_root sh /root/preview-closer.sh >"$logs/preview-closer.log" 2>&1 &
closer=$!
# DISPLAY is the one thing the preview step adds: the README's preview opens a window.
run_step preview "export DISPLAY=:$display && $preview_cmd"
kill "$closer" "$(cat "$root/root/xvfb.pid" 2>/dev/null)" 2>/dev/null || true
cat "$logs/preview-closer.log"
grep -q "window closed" "$logs/preview.log" ||
  { echo "FAIL: the preview did not end by its window's close"; failed="$failed preview-close"; }
run_step tests "$test_cmd"
# apt asks before it installs more than it was asked to; the user says yes.
run_step deb "yes | { $deb_cmd; }"
# The package put the bundle where every host looks: lilv lists the effect with no path of ours.
if in_root lv2ls 2>/dev/null | grep -qx urn:kelvorande-lv2:ducker; then
  echo "lv2ls lists the installed effect"
else
  echo "FAIL: lv2ls does not list urn:kelvorande-lv2:ducker after the .deb command"
  failed="$failed deb-lv2ls"
fi

if [ -n "$failed" ]; then
  echo "FAILED:$failed"
  exit 1
fi
passed=1
echo "the README's preview, test and .deb commands pass on a fresh root of $release"
