#!/usr/bin/env bash
# Build and run every test tier three times: a normal build, the same built with clang
# (benchmarks included, so that neither compiler's warnings go unseen), then one with
# AddressSanitizer and UndefinedBehaviorSanitizer. Exits non-zero on any failure, and ends
# with a summary of each tier, so that the last lines of a long log say what failed and
# where.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/scripts/setup.sh"
zentory_ensure_packages "${zentory_packages[@]}" "${zentory_test_packages[@]}" || exit 1
jobs="$(zentory_jobs)"
# Some tests crash a program on purpose; their core files would only litter the build tree.
ulimit -c 0
status=0
summary=()
failed_tiers=()

run_tier() {  # <build dir> <cmake args...>
  local build="$1"; shift
  local name; name="$(basename "$build")"
  echo "=== $name: configure and build"
  if ! cmake -S "$here" -B "$build" "$@" >/dev/null; then
    summary+=("$name: configure failed"); return 1
  fi
  if ! cmake --build "$build" -j "$jobs" >"$build/build.log" 2>&1; then
    tail -n 60 "$build/build.log"
    summary+=("$name: build failed (the log's end is above; all of it in $build/build.log)")
    return 1
  fi
  echo "=== $name: tests"
  rm -f "$build/Testing/Temporary/LastTestsFailed.log"
  if (cd "$build" && ctest --output-on-failure -j "$jobs" --timeout 900); then
    summary+=("$name: all tests passed"); return 0
  fi
  local failed="$build/Testing/Temporary/LastTestsFailed.log"
  summary+=("$name: tests failed: $( [ -f "$failed" ] && tr '\n' ' ' <"$failed")")
  failed_tiers+=("$build")
  return 1
}

run_tier "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo || status=1
run_tier "$here/build-clang" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ || status=1
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
run_tier "$here/build-asan" -DCMAKE_BUILD_TYPE=Debug -DZENTORY_SANITIZE=ON -DZENTORY_BENCH=OFF \
  || status=1

# The failed tests' output once more, here at the end where a log's reader looks first; a
# test that passes now failed only some of the time. Either way the run stays failed.
for build in "${failed_tiers[@]}"; do
  echo "=== $(basename "$build"): the failed tests once more, for their output"
  (cd "$build" && ctest --rerun-failed --output-on-failure -j "$jobs" --timeout 900)
done

echo "=== summary"
printf '%s\n' "${summary[@]}"
if [ "$status" -eq 0 ]; then echo "ALL TESTS PASSED"; else echo "TESTS FAILED"; fi
exit "$status"
