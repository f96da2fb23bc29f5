#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the game and the tests need (only the missing ones).
# With --list, prints every package it may install (the --test ones too), one a line, and installs nothing.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
  # toolkit, GL, sound, pictures
  libfltk1.3-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri libegl-dev libegl-mesa0
  libsdl2-mixer-dev libpng-dev zlib1g-dev
  # the faces the game's windows map their fonts to
  fonts-urw-base35 fonts-dejavu-core
)
if [ "${1:-}" = "--test" ] || [ "${1:-}" = "--list" ]; then
  packages+=(
    # real windows, keys, screenshots and the text in them in the end-to-end tests
    xvfb xdotool imagemagick tesseract-ocr tesseract-ocr-eng
    # scripts/check-packages.sh traces the configure step with it
    strace
    # the Debian package: CPack's dependency list runs `file`; lintian,
    # desktop-file-validate and appstreamcli judge the result
    file lintian desktop-file-utils appstream
    # 3DS test oracles, benchmark peers and real model files
    lib3ds-dev libassimp-dev assimp-utils assimp-testmodels glmark2-data
    # the collision benchmark's peer; whole-process timings of the import
    libbullet-dev hyperfine
    # fuzzing
    clang-14 libclang-rt-14-dev
    # a comma-decimal locale for the number-text tests (generated below)
    locales
  )
fi
if [ "${1:-}" = "--list" ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
if [ ${#missing[@]} -ne 0 ]; then
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ "${1:-}" = "--test" ] && ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  echo "Generating the de_DE.UTF-8 locale"
  grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null ||
    echo "de_DE.UTF-8 UTF-8" | $sudo tee -a /etc/locale.gen >/dev/null
  $sudo locale-gen >/dev/null
fi
