#!/usr/bin/env bash
# Builds the Debian package in the release tree, judges it as Debian does (lintian,
# desktop-file-validate, appstreamcli) and plays the unpacked copy in the end-to-end tests,
# started from a working directory that holds no assets.
# Needs the packages of `scripts/deps.sh --test` and the dev build's test_e2e
# (scripts/test.sh runs this after building and testing the dev preset).
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset release >/dev/null
cmake --build --preset release
rm -f build/release/ukhabitsa_*.deb
(cd build/release && cpack -G DEB >/dev/null)
deb=$(ls build/release/ukhabitsa_*.deb)
echo "Built $deb:"
dpkg-deb --field "$deb" Package Version Depends

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
desktop-file-validate "$root"/usr/share/applications/*.desktop
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml
# Errors fail; warnings are printed (README's packaging notes say which remain and why).
lintian --fail-on error --tag-display-limit 0 "$deb" 2> >(grep -v "running with root privileges" >&2)
echo "lintian: no errors"

UKH_E2E_GAME="$root/usr/bin/ukhabitsa" build/dev/bin/test_e2e --gtest_brief=1
