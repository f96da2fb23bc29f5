#!/usr/bin/env bash
# Builds the Debian packages in the release tree (ukhabitsa, the game, and ukhabitsa-dev, the
# engine for other programs), judges them as Debian does (lintian on both,
# desktop-file-validate, appstreamcli), plays the unpacked game and runs the unpacked model
# viewer in the end-to-end tests, started from a working directory that holds no assets, and
# builds and runs the example on the unpacked engine (scripts/check-sdk.sh).
# Needs the packages of `scripts/deps.sh --test` and the dev build's test_e2e
# (scripts/test.sh runs this after building and testing the dev preset).
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset release >/dev/null
cmake --build --preset release
rm -f build/release/ukhabitsa_*.deb build/release/ukhabitsa-dev_*.deb
(cd build/release && cpack -G DEB >/dev/null)
deb=$(ls build/release/ukhabitsa_*.deb)
dev=$(ls build/release/ukhabitsa-dev_*.deb)
for package in "$deb" "$dev"; do
  echo "Built $package:"
  dpkg-deb --field "$package" Package Version Depends
done

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
dpkg-deb -x "$dev" "$root"
desktop-file-validate "$root"/usr/share/applications/*.desktop
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml
# Errors fail; warnings are printed (README's packaging notes say which remain and why).
lintian --fail-on error --tag-display-limit 0 "$deb" "$dev" 2> >(grep -v "running with root privileges" >&2)
echo "lintian: no errors"

UKH_E2E_GAME="$root/usr/bin/ukhabitsa" UKH_E2E_VIEWER="$root/usr/bin/ukhabitsa-view" \
  build/dev/bin/test_e2e --gtest_brief=1
UKH_SDK_MODEL="$root/usr/share/ukhabitsa/Car_02.3ds" bash scripts/check-sdk.sh "$root/usr"
