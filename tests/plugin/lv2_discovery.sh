#!/bin/sh
# Checks that lilv finds the installed effect, its 14 ports and its X11 UI, from that bundle.
# Exit 77 (skipped) without lilv-utils.
set -eu
for tool in lv2ls lv2info; do
  if ! command -v $tool >/dev/null 2>&1; then
    echo "skipped: $tool not installed (Debian package lilv-utils)"
    exit 77
  fi
done
LV2_PATH=$1
export LV2_PATH
uri=urn:kelvorande-lv2:ducker
fail() {
  echo "FAIL: $*"
  exit 1
}

lv2ls | grep -qx "$uri" || fail "lv2ls does not list $uri"
info=$(lv2info "$uri") || fail "lv2info $uri failed"
echo "$info"
ports=$(echo "$info" | grep -cE '^[[:space:]]*Port [0-9]+:$') || true
[ "$ports" -eq 14 ] || fail "$ports ports, want 14"
echo "$info" | grep -qE '^[[:space:]]*Port 13:$' || fail "no port 13"
echo "$info" | grep -qE '^[[:space:]]*urn:kelvorande-lv2:ui$' || fail "UI urn:kelvorande-lv2:ui not listed"
echo "$info" | grep -qE 'Class:[[:space:]]+http://lv2plug.in/ns/extensions/ui#X11UI$' ||
  fail "the UI is not an X11UI"
echo "$info" | grep -qE "Binary:[[:space:]]+file://$LV2_PATH/.*/kelvorande_ui.so$" ||
  fail "the UI binary is not the installed kelvorande_ui.so"
echo "$info" | grep -qE "Binary:[[:space:]]+file://$LV2_PATH/.*/kelvorande_ducker.so$" ||
  fail "the effect binary is not the installed kelvorande_ducker.so"
echo "found $uri with 14 ports and its X11 UI"
