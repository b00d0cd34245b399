#!/bin/sh
# Fails when clang-format (with the repository's .clang-format) would change any tracked C++
# file, and shows what it would change. To fix: clang-format -i on the files it names.
set -eu
cd "$(dirname "$0")/.."
clang_format=${CLANG_FORMAT:-clang-format}
if ! command -v "$clang_format" >/dev/null 2>&1; then
  echo "FAIL: $clang_format not found (Debian package clang-format)"
  exit 1
fi
files=$(git ls-files -- '*.cpp' '*.hpp' '*.h' '*.c')
[ -n "$files" ] || { echo "FAIL: no tracked C++ files (not a git checkout?)"; exit 1; }
if ! git ls-files -z -- '*.cpp' '*.hpp' '*.h' '*.c' | xargs -0 "$clang_format" --dry-run -Werror; then
  echo "FAIL: clang-format would change the files above (clang-format -i FILE...)"
  exit 1
fi
echo "$(echo "$files" | wc -l) files formatted as .clang-format says ($("$clang_format" --version))"
