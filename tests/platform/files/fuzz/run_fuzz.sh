#!/bin/sh
# Runs the keyed-file fuzzer for ZENTORY_FUZZ_SECONDS (default: the first argument)
# from the committed seeds plus fresh ones, in a work directory that keeps what it finds.
# Usage: run_fuzz.sh <seconds> <fuzzer> <seed maker> <committed corpus> <work directory>
set -eu
seconds="${ZENTORY_FUZZ_SECONDS:-$1}"
fuzzer="$2"; seeds="$3"; corpus="$4"; work="$5"
mkdir -p "$work/corpus" "$work/fresh" "$work/findings"
"$seeds" "$work/fresh"
exec "$fuzzer" -max_total_time="$seconds" -timeout=10 -max_len=65536 -rss_limit_mb=1024 \
  -print_final_stats=1 -artifact_prefix="$work/findings/" "$work/corpus" "$corpus" "$work/fresh"
