#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: unit tests (also
# under AddressSanitizer and UndefinedBehaviorSanitizer), the fuzz targets for
# a bounded time, the page's own tests, and the desktop tests in a private
# desktop. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)

tools/install-deps

jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUENDLE_SANITIZE=ON -DQUENDLE_UNIT_ONLY=ON >/dev/null
cmake --build build-sanitize -j "$jobs" --target unit_tests

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DQUENDLE_FUZZ=ON >/dev/null
cmake --build build-fuzz -j "$jobs"

status=0
echo "== unit tests under sanitizers"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 build-sanitize/tests/unit_tests --gtest_brief=1 || status=1

# A few seconds per target: enough to replay every seed and regression case
# and to catch a shallow fault; long runs are for fuzz/run.sh by hand.
echo "== fuzz targets, ${QUENDLE_FUZZ_SECONDS:-10} s each"
fuzz/run.sh build-fuzz || status=1

if [ -d tests/web ] && ls tests/web/*.test.js >/dev/null 2>&1; then
  echo "== page tests"
  node --test tests/web/ || status=1
fi

echo "== all tests but the desktop ones"
ctest --test-dir build --output-on-failure -j "$jobs" -LE desktop || status=1

# One at a time: the desktop tests share the private desktop's clipboard,
# focus and windows.
echo "== desktop tests in a private desktop"
tests/desktop/private-desktop.sh ctest --test-dir build -L desktop --output-on-failure || status=1

exit $status
