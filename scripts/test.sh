#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite: the tests, the
# check that the build used only packages scripts/deps.sh installs, the engine installed and
# used by the example as another project would (scripts/check-sdk.sh), and the Debian
# packages built, judged and used unpacked (scripts/package.sh).
# With --asan, the tests run under AddressSanitizer and UndefinedBehaviorSanitizer instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --test
preset=dev
[ "${1:-}" = "--asan" ] && preset=asan
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset"
if [ "$preset" = dev ]; then
  bash scripts/check-packages.sh build/dev
  bash scripts/check-sdk.sh
  bash scripts/package.sh
fi
