#!/bin/sh
# SPDX-License-Identifier: ISC
# Installs the build into a fresh root, as a user or a package would, and checks that the bundle
# arrived whole. An absolute LV2_INSTALL_DIR is staged under DESTDIR instead of the prefix.
set -eu
cmake=$1 build=$2 root=$3 lv2dir=$4 bundle_name=$5
rm -rf "$root"
case $lv2dir in
  /*) DESTDIR=$root "$cmake" --install "$build" >/dev/null; bundle=$root$lv2dir/$bundle_name ;;
  *) "$cmake" --install "$build" --prefix "$root" >/dev/null; bundle=$root/$lv2dir/$bundle_name ;;
esac
for f in manifest.ttl ducker.ttl ui.ttl presets.ttl kelvorande_ducker.so kelvorande_ui.so; do
  if [ ! -f "$bundle/$f" ]; then
    echo "installed bundle $bundle lacks $f"
    exit 1
  fi
done
echo "installed $bundle"
