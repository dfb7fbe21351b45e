#!/usr/bin/env bash
# Build and run every test tier twice: a normal build, then one with AddressSanitizer and
# UndefinedBehaviorSanitizer. Exits non-zero on any failure.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/scripts/setup.sh"
zentory_ensure_packages "${zentory_packages[@]}" "${zentory_test_packages[@]}" || exit 1
jobs="$(zentory_jobs)"
status=0

run_tier() {  # <build dir> <cmake args...>
  local build="$1"; shift
  echo "=== $(basename "$build"): configure and build"
  cmake -S "$here" -B "$build" "$@" >/dev/null || return 1
  cmake --build "$build" -j "$jobs" >"$build/build.log" 2>&1 || { tail -n 60 "$build/build.log"; return 1; }
  echo "=== $(basename "$build"): tests"
  (cd "$build" && ctest --output-on-failure -j "$jobs" --timeout 900)
}

run_tier "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo || status=1
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
run_tier "$here/build-asan" -DCMAKE_BUILD_TYPE=Debug -DZENTORY_SANITIZE=ON -DZENTORY_BENCH=OFF \
  || status=1

if [ "$status" -eq 0 ]; then echo "ALL TESTS PASSED"; else echo "TESTS FAILED"; fi
exit "$status"
