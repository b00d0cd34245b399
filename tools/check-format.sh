#!/bin/sh
# SPDX-License-Identifier: ISC
# Fails when clang-format 19 (with the repository's .clang-format) would change any tracked C++
# file, and shows what it would change. To fix: clang-format-19 -i on the files it names. Also
# fails when a tracked source file lacks its licence line near the top.
#
# One version, since no options make clang-format 14 and 19 agree on all of our code (a braced
# initialiser after an elaborated type, pointers to members, rows continued after an aligned
# "="); Debian 12 and 13 both have clang-format-19.
set -eu
cd "$(dirname "$0")/.."
clang_format=${CLANG_FORMAT:-clang-format-19}
if ! command -v "$clang_format" >/dev/null 2>&1; then
  echo "FAIL: $clang_format not found (Debian package clang-format-19)"
  exit 1
fi
files=$(git ls-files -- '*.cpp' '*.hpp' '*.h' '*.c')
[ -n "$files" ] || { echo "FAIL: no tracked C++ files (not a git checkout?)"; exit 1; }
# Tracked names here hold no newline, so the list goes to clang-format as it is.
if ! echo "$files" | tr '\n' '\0' | xargs -0 "$clang_format" --dry-run -Werror; then
  echo "FAIL: $clang_format would change the files above ($clang_format -i FILE...)"
  exit 1
fi
echo "$(echo "$files" | wc -l) files formatted as .clang-format says ($("$clang_format" --version))"
unlicensed=$(git ls-files -- '*.cpp' '*.hpp' '*.h' '*.c' '*.sh' '*.lua' '*.ttl' '*.ttl.in' '*.map' \
  '*.cmake' '*CMakeLists.txt' '*.supp' .ci/run | while read -r f; do
  head -n 3 "$f" | grep -q 'SPDX-License-Identifier: ISC' || echo "$f"
done)
if [ -n "$unlicensed" ]; then
  echo "FAIL: no 'SPDX-License-Identifier: ISC' line in the first three lines of:"
  echo "$unlicensed"
  exit 1
fi
echo "every tracked source file carries its licence line"
