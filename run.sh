#!/usr/bin/env bash
# Build ZenTory when needed and run it on the data in the current directory.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/scripts/setup.sh"
zentory_ensure_packages "${zentory_packages[@]}"
# ZENTORY_BUILD_DIR picks another build tree (the tests use their own tier's).
build="${ZENTORY_BUILD_DIR:-$here/build}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$build" -DZENTORY_TESTS=OFF -DZENTORY_BENCH=OFF >/dev/null
fi
cmake --build "$build" --target zentory -j "$(zentory_jobs)" >/dev/null
exec "$build/bin/zentory" "$@"
