#!/bin/sh
# Runs a key input fuzzer for ZENTORY_FUZZ_SECONDS (default: the first argument) from
# the committed seeds, in a work directory that keeps what it finds.
# Usage: run_fuzz.sh <seconds> <fuzzer> <committed corpus> <work directory>
set -eu
seconds="${ZENTORY_FUZZ_SECONDS:-$1}"
fuzzer="$2"; corpus="$3"; work="$4"
mkdir -p "$work/corpus" "$work/findings"
exec "$fuzzer" -max_total_time="$seconds" -timeout=10 -max_len=4096 -rss_limit_mb=1024 \
  -print_final_stats=1 -artifact_prefix="$work/findings/" "$work/corpus" "$corpus"
