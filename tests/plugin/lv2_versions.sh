#!/bin/sh
# SPDX-License-Identifier: ISC
# Puts the installed bundle on LV2_PATH beside a copy of it that claims an older version, in
# either order, and checks that lilv loads the newer one, naming both versions when it replaces
# the older.
# Exit 77 (skipped) without lilv-utils.
set -eu
if ! command -v lv2info >/dev/null 2>&1; then
  echo "skipped: lv2info not installed (Debian package lilv-utils)"
  exit 77
fi
lv2dir=$1 bundle_name=$2 minor=$3 micro=$4 work=$5
uri=urn:kelvorande-lv2:ducker
fail() {
  echo "FAIL: $*"
  exit 1
}

# The older copy: the same bundle a release before (the minor version one lower, or, at minor
# 0, a micro version one lower).
if [ "$minor" -gt 0 ]; then
  old_minor=$((minor - 1)) old_micro=$micro
else
  [ "$micro" -gt 0 ] || fail "version 0.0 has no older version"
  old_minor=$minor old_micro=$((micro - 1))
fi
rm -rf "$work"
mkdir -p "$work/new" "$work/old"
cp -R "$lv2dir/$bundle_name" "$work/new/"
cp -R "$lv2dir/$bundle_name" "$work/old/"
manifest=$work/old/$bundle_name/manifest.ttl
grep -q "lv2:minorVersion $minor ;" "$manifest" || fail "the manifest lacks lv2:minorVersion $minor"
grep -q "lv2:microVersion $micro ;" "$manifest" || fail "the manifest lacks lv2:microVersion $micro"
sed -i "s/lv2:minorVersion $minor ;/lv2:minorVersion $old_minor ;/;
  s/lv2:microVersion $micro ;/lv2:microVersion $old_micro ;/" "$manifest"

for order in "$work/new:$work/old" "$work/old:$work/new"; do
  out=$(LV2_PATH=$order lv2info "$uri" 2>&1) || fail "lv2info failed with LV2_PATH=$order: $out"
  echo "$out" | grep -E 'version|Bundle:'
  echo "$out" | grep -qE "^[[:space:]]*Bundle:[[:space:]]+file://$work/new/$bundle_name/$" ||
    fail "LV2_PATH=$order: lilv did not load the newer copy"
  # Meeting the older copy first, lilv names both versions when it replaces it.
  case $order in
    "$work/old:"*)
      echo "$out" | grep -qF "Replacing version $old_minor.$old_micro of <$uri>" &&
        echo "$out" | grep -qF "New version $minor.$micro found" ||
        fail "lilv did not replace version $old_minor.$old_micro by $minor.$micro"
      ;;
  esac
done
echo "lilv loads version $minor.$micro over $old_minor.$old_micro in either order"
