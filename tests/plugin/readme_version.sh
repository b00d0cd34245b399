#!/bin/sh
# SPDX-License-Identifier: ISC
# Checks that the README names the project's version, and no other, wherever it names one.
set -eu
readme=$1 version=$2
named=$(grep -oE '(version |kelvorande-lv2_)[0-9]+\.[0-9]+\.[0-9]+' "$readme" |
  sed -E 's/^(version |kelvorande-lv2_)//' | sort -u)
if [ "$named" != "$version" ]; then
  echo "FAIL: the README names version(s) $(echo "$named" | tr '\n' ' ')but the project is $version"
  exit 1
fi
echo "the README names version $version"
