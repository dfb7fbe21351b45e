#!/usr/bin/env bash
# Build ZenTory when needed and run it on the data in the current directory.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/scripts/setup.sh"
zentory_ensure_packages "${zentory_packages[@]}"
# ZENTORY_BUILD_DIR picks another build tree (the tests use their own tier's).
build="${ZENTORY_BUILD_DIR:-$here/build}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  echo "Building ZenTory (first run only)..."
  cmake -S "$here" -B "$build" -DZENTORY_TESTS=OFF -DZENTORY_BENCH=OFF >/dev/null
  # The first build takes a while: its progress shows, errors and all.
  cmake --build "$build" --target zentory -j "$(zentory_jobs)"
else
  # Later builds are quiet unless something fails, when the build's output is shown.
  if ! log="$(cmake --build "$build" --target zentory -j "$(zentory_jobs)" 2>&1)"; then
    printf '%s\n' "$log" >&2
    exit 1
  fi
fi
exec "$build/bin/zentory" "$@"
