#!/bin/sh
# SPDX-License-Identifier: ISC
# Tests that a module's dynamic export table holds exactly the named symbols.
set -eu
lib=$1
shift
expected=$(printf '%s\n' "$@" | sort)
actual=$(nm -D --defined-only "$lib" | awk '{print $3}' | sort)
if [ "$actual" != "$expected" ]; then
  echo "exports of $lib:"; echo "$actual"; echo "expected:"; echo "$expected"
  exit 1
fi
echo "exports of $(basename "$lib"): $actual"
