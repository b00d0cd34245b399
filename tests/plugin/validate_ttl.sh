#!/bin/sh
# SPDX-License-Identifier: ISC
# Validates the bundle's Turtle against the installed LV2 specifications.
# Exit 77 (skipped) without lv2_validate (lv2-dev) and sord_validate (sordi).
set -eu
for tool in lv2_validate sord_validate; do
  if ! command -v $tool >/dev/null 2>&1; then
    echo "skipped: $tool not installed (Debian packages lv2-dev, sordi)"
    exit 77
  fi
done
bundle=$1
lv2_validate "$bundle"/*.ttl
