#!/bin/sh
# SPDX-License-Identifier: ISC
# Makes the Debian package from the build tree with cpack and checks it as an installer would
# meet it: the bundle under /usr/<lv2 dir>, Depends on the libraries the modules link, a
# changelog of the package's version, and, once unpacked into a fresh root that is put on
# LV2_PATH, an effect that lilv finds. Then Debian's linters: lintian finds no error or warning
# but the Maintainer without an address that an unset KELVORANDE_MAINTAINER leaves, and
# hardening-check finds both modules hardened (in an optimised build).
# Exit 77 (skipped) without dpkg-deb, dpkg-shlibdeps or lv2ls, for a bundle that is not installed
# under the prefix, and for a sanitized build, which is no package; without lintian or
# hardening-check, after every other check has passed.
set -eu
cpack=$1 build=$2 work=$3 lv2dir=$4 bundle_name=$5 build_type=$6 sanitize=${7:-}
for tool in dpkg-deb dpkg-shlibdeps lv2ls; do
  if ! command -v $tool >/dev/null 2>&1; then
    echo "skipped: $tool not installed (Debian packages dpkg-dev, lilv-utils)"
    exit 77
  fi
done
case $lv2dir in
  /*)
    echo "skipped: LV2_INSTALL_DIR $lv2dir is outside the prefix"
    exit 77
    ;;
esac
if [ -n "$sanitize" ]; then
  echo "skipped: a build with $sanitize sanitizers is not packaged"
  exit 77
fi
fail() {
  echo "FAIL: $*"
  exit 1
}

rm -rf "$work"
mkdir -p "$work"
(cd "$work" && "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work") >"$work/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$work/cpack.log")"
set -- "$work"/*.deb
[ $# -eq 1 ] && [ -f "$1" ] || fail "cpack made no single .deb: $*"
deb=$1
echo "made $deb"

contents=$(dpkg-deb -c "$deb") || fail "dpkg-deb cannot list $deb"
echo "$contents"
bundle=./usr/$lv2dir/$bundle_name
for f in manifest.ttl ducker.ttl ui.ttl presets.ttl kelvorande_ducker.so kelvorande_ui.so; do
  echo "$contents" | grep -qE "[[:space:]]$bundle/$f$" || fail "the package lacks $bundle/$f"
done
for f in copyright changelog.gz; do
  echo "$contents" | grep -qE "[[:space:]]\./usr/share/doc/kelvorande-lv2/$f$" ||
    fail "the package lacks its $f"
done

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libc6 libcairo2 libx11-6 libstdc++6; do
  case ", $depends," in
    *", $lib "* | *", $lib,"*) ;;
    *) fail "Depends lacks $lib" ;;
  esac
done

dpkg-deb -x "$deb" "$work/root"
LV2_PATH=$work/root/usr/$lv2dir lv2ls | grep -qx urn:kelvorande-lv2:ducker ||
  fail "lv2ls does not find the effect in the unpacked package"
echo "the package installs the bundle into /usr/$lv2dir, where lilv finds the effect"

version=$(dpkg-deb -f "$deb" Version)
gzip -dc "$work/root/usr/share/doc/kelvorande-lv2/changelog.gz" >"$work/changelog"
latest=$(dpkg-parsechangelog -l "$work/changelog" -S Version) ||
  fail "dpkg-parsechangelog cannot read the changelog"
[ "$latest" = "$version" ] ||
  fail "the changelog's latest entry is $latest, the package is $version (NEWS and project())"

for tool in lintian hardening-check; do
  if ! command -v $tool >/dev/null 2>&1; then
    echo "skipped: $tool not installed (Debian packages lintian, devscripts)"
    exit 77
  fi
done
# Every error and warning, less the one an unset Maintainer gives (a name without an address).
findings=$(lintian --fail-on none "$deb" 2>&1 | grep -E '^[EW]: ' || true)
echo "lintian:"
echo "${findings:-  (no error or warning)}"
case $(dpkg-deb -f "$deb" Maintainer) in
  *"<"*) unset_maintainer='^$' ;;
  *) unset_maintainer='^E: kelvorande-lv2: malformed-contact Maintainer ' ;;
esac
left=$(echo "$findings" | grep -v -e "$unset_maintainer" -e '^$' || true)
[ -z "$left" ] || fail "lintian reports: $left"

# Only an optimised build is hardened. Control-flow protection is compiled in but cannot be
# marked on the module while the C library's start files (crti.o, crtn.o) are not marked, as
# on Debian 12, so hardening-check does not ask for it.
if [ "$build_type" = Debug ]; then
  echo "hardening-check: a Debug build is not hardened; not checked"
  exit 0
fi
# hardening-check of Debian 13 asks every object for AArch64's branch protection, which no amd64
# object has (the release's own libraries fail it too); Debian 12's knows no such check.
arch_skip=""
if hardening-check --help 2>&1 | grep -q -e --nobranchprotection; then
  arch_skip=--nobranchprotection
fi
# The effect's only fortifiable calls copy into memory whose size the compiler cannot know (a
# member array reached through the instance), so they stay plain memcpy and memmove and
# hardening-check would call it unfortified; both modules are built with the same flags, and the
# UI's fortified calls show that they take effect.
for module in kelvorande_ui kelvorande_ducker; do
  skip="--nocfprotection $arch_skip"
  [ "$module" = kelvorande_ui ] || skip="$skip --nofortify"
  hardening-check $skip "$work/root/usr/$lv2dir/$bundle_name/$module.so" ||
    fail "hardening-check finds $module.so not hardened"
done
