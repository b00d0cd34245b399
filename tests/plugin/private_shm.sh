#!/bin/sh
# SPDX-License-Identifier: ISC
# Runs a command in a mount namespace of its own with a fresh tmpfs on /dev/shm, so the effect's
# meter file never meets the machine's (or a parallel test's). Exit 77 (skipped) where that is
# not permitted.
if ! why=$(unshare --mount sh -c 'mount -t tmpfs tmpfs /dev/shm' 2>&1); then
  echo "skipped: needs unshare --mount and a tmpfs on /dev/shm (root): $why"
  exit 77
fi
exec unshare --mount sh -c 'mount -t tmpfs tmpfs /dev/shm && exec "$@"' sh "$@"
