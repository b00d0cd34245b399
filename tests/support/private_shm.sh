#!/bin/sh
# SPDX-License-Identifier: ISC
# Runs a command in a mount namespace of its own with a fresh tmpfs on /dev/shm, so the effect's
# meter file never meets the machine's (or a parallel test's): as root directly, else as a mapped
# root in a user namespace. Exit 77 (skipped) where neither is permitted.
mounted='mount -t tmpfs -o mode=1777 tmpfs /dev/shm'
for namespace in "--mount" "--user --map-root-user --mount"; do
  # shellcheck disable=SC2086 # the options are several words on purpose
  if unshare $namespace --propagation private sh -c "$mounted" 2>/dev/null; then
    # shellcheck disable=SC2086
    exec unshare $namespace --propagation private sh -c "$mounted && exec \"\$@\"" sh "$@"
  fi
done
echo "skipped: no mount namespace with its own /dev/shm can be made here (needs root or" \
  "unprivileged user namespaces)"
exit 77
