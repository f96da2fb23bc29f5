#!/usr/bin/env bash
# The engine as another project sees it. Installs the dev build's "dev" component into a
# temporary prefix (or takes the installed prefix given, e.g. an unpacked ukhabitsa-dev
# package's usr/), then: compiles every installed header in one file against the installed
# tree alone, builds examples/spinning-model (the installed copy) with CMake in a build tree
# of its own and once more with pkg-config's flags, and runs it for 30 frames on a private X
# server. Needs the dev build (scripts/test.sh runs this after building and testing it).
set -euo pipefail
cd "$(dirname "$0")/.."
model=${UKH_SDK_MODEL:-$PWD/build/dev/bin/Car_02.3ds}

work=$(mktemp -d)
xvfb=""
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

prefix=${1:-}
if [ -z "$prefix" ]; then
  prefix=$work/prefix
  cmake --install build/dev --component dev --prefix "$prefix" >/dev/null
fi
prefix=$(cd "$prefix" && pwd)
example=$prefix/share/doc/ukhabitsa-dev/examples/spinning-model
echo "Engine installed in $prefix"

(cd "$prefix/include/ukhabitsa" && find . -name '*.h' | sort | sed 's|^\./\(.*\)|#include "\1"|') \
  >"$work/headers.cpp"
c++ -std=c++20 -fsyntax-only -I"$prefix/include/ukhabitsa" "$work/headers.cpp"
echo "headers: $(wc -l <"$work/headers.cpp") compile on the installed tree alone"

cmake -S "$example" -B "$work/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/build" >/dev/null
echo "example: built with find_package(Ukhabitsa)"
pcdir=$(dirname "$(find "$prefix/lib" -name ukhabitsa.pc -path '*/pkgconfig/*')")
# shellcheck disable=SC2046 # the flags are words
c++ -std=c++20 "$example/main.cpp" -o "$work/spinning-model-pc" \
  $(PKG_CONFIG_PATH="$pcdir" pkg-config --cflags --libs ukhabitsa-fltk)
echo "example: built with pkg-config ukhabitsa-fltk"

# A private X server; it writes its display number once it listens.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
for program in "$work/build/spinning-model" "$work/spinning-model-pc"; do
  out=$(DISPLAY=":$(cat "$work/display")" timeout 60 "$program" "$model" --frames 30 2>&1)
  echo "$out" | grep -qx "30 frames drawn" || { echo "$program: $out" >&2; exit 1; }
done
echo "example: 30 frames of $(basename "$model") drawn, both builds"
