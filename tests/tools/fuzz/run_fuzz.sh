#!/bin/sh
# Runs the CSV import fuzzer for ZENTORY_FUZZ_SECONDS (default: the first argument) from
# the committed seeds and the column names' dictionary, in a work directory that keeps
# what it finds.
# Usage: run_fuzz.sh <seconds> <fuzzer> <committed corpus> <dictionary> <work directory>
set -eu
seconds="${ZENTORY_FUZZ_SECONDS:-$1}"
fuzzer="$2"; corpus="$3"; dictionary="$4"; work="$5"
mkdir -p "$work/corpus" "$work/findings"
exec "$fuzzer" -max_total_time="$seconds" -timeout=10 -max_len=4096 -rss_limit_mb=1024 \
  -dict="$dictionary" -print_final_stats=1 -artifact_prefix="$work/findings/" \
  "$work/corpus" "$corpus"
