#!/usr/bin/env bash
# Builds the application (installing what is missing) and starts it. With no
# display, it runs the self-tests in a private desktop and prints their
# reports instead; the exit status is 0 only when all of them passed.
set -euo pipefail
cd "$(dirname "$0")"

tools/install-deps
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"

app=build/src/quendle-redidu
if [ -n "${DISPLAY:-}" ]; then
  exec "$app" "$@"
fi

echo "No display: running the self-tests in a private desktop."
status=0
tests/desktop/private-desktop.sh "$app" --clipboard-self-test || status=1
# The import self-test writes its report to both streams; one copy is enough
# here.
tests/desktop/private-desktop.sh sh -c 'exec "$0" --self-test 2>/dev/null' "$app" || status=1
exit $status
