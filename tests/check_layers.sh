#!/bin/sh
# SPDX-License-Identifier: ISC
# Tests that every folder of src/ (the first argument) includes only itself and the folders its row
# of the layer table (the second) names, so that no arrow climbs back up. A folder without a row,
# or an include found in no folder, fails.
set -eu
src=$1
rows=$(grep -v '^#' "$2")

# Every quoted include as "folder file line path"; an unprefixed one is the contract's (both sides
# include its headers by name) or the folder's own, whichever holds the file.
includes=$(cd "$src" && grep -Hn '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' */*.hpp */*.cpp |
  sed 's/^\([^/]*\)\/\([^:]*\):\([0-9]*\):.*include[[:space:]]*"\([^"]*\)".*/\1 \2 \3 \4/')
folders=$(cd "$src" && ls -d */ | tr -d /)

failures=$(printf '%s\n' "$includes" | while read -r folder file line path; do
  case $path in
    */*) to=${path%%/*} ;;
    *) if [ -e "$src/contract/$path" ]; then to=contract
       elif [ -e "$src/$folder/$path" ]; then to=$folder
       else to="(nowhere)"; fi ;;
  esac
  row=" $(printf '%s\n' "$rows" | sed -n "s/^$folder:\(.*\)$/\1/p") "
  if [ "$to" != "$folder" ] && [ "${row#* "$to" }" = "$row" ]; then
    echo "src/$folder/$file:$line: includes \"$path\" of $to; $folder may include:$row"
  fi
done)
for folder in $folders; do
  printf '%s\n' "$rows" | grep -q "^$folder:" ||
    failures="$failures
src/$folder: no row in the layer table"
done

if [ -n "$failures" ]; then
  printf '%s\n' "$failures" | sed '/^$/d'
  exit 1
fi
echo "every folder of src/ includes only itself and the folders of its row"
