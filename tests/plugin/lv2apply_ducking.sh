#!/bin/sh
# SPDX-License-Identifier: ISC
# Runs the installed effect offline through lv2apply on a programme with a key burst and checks
# the burst lowers the output by the set amount. Exit 77 (skipped) without lilv-utils.
set -eu
if ! command -v lv2apply >/dev/null 2>&1; then
  echo "skipped: lv2apply not installed (Debian package lilv-utils)"
  exit 77
fi
probe=$1 work=$3
LV2_PATH=$2
export LV2_PATH
amount=20
rm -rf "$work"
mkdir -p "$work"
"$probe" generate "$work/in.wav"
# In a sanitizer build the host needs the sanitizer's runtime loaded before the module.
LD_PRELOAD=${KELVORANDE_HOST_PRELOAD:-} lv2apply -i "$work/in.wav" -o "$work/out.wav" -c threshold -30 -c amount $amount \
  urn:kelvorande-lv2:ducker
"$probe" check "$work/in.wav" "$work/out.wav" $amount

# The effect opened its meter file for the UI (in this test's own /dev/shm).
meters=/dev/shm/lv2-kelvorande-meters.dat
size=$(stat -c %s "$meters" 2>/dev/null || echo missing)
if [ "$size" != 16 ]; then
  echo "FAIL: meter file $meters: $size"
  exit 1
fi
