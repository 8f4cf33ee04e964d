#!/usr/bin/env bash
# fuzz.sh [SECONDS]: builds the dispatcher's fuzz target with clang's
# libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer (in build-fuzz/)
# and runs it for SECONDS (default 60), starting from the seed corpus in
# tests/fuzz/corpus.  Any finding fails the run; its input is left in
# build-fuzz/findings/ (copy it to tests/fuzz/crashes/ once mended).  An
# input may take 5 s at most, sanitizers and all: one record that holds the
# server longer is a finding (a client would wait on it), not a pass.  The
# last line gives the inputs run and the records they held (the harness
# counts them), so a long campaign can be summed in records.
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${1:-60}
dir=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$dir" -DPV5_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$dir" -j"$(nproc)" --target dispatch_fuzz
mkdir -p "$dir/corpus" "$dir/findings"
log="$dir/fuzz.log"
status=0
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp":print_suppressions=0 \
  "$dir/tests/fuzz/dispatch_fuzz" -max_total_time="$secs" -max_len=8192 -timeout=5 \
  -rss_limit_mb=3072 -print_final_stats=1 -artifact_prefix="$dir/findings/" \
  "$dir/corpus" tests/fuzz/corpus >"$log" 2>&1 || status=$?
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
records=$(sed -n 's/^dispatch_fuzz: \([0-9]*\) records run$/\1/p' "$log" | tail -1)
if [ "$status" -ne 0 ]; then
  tail -60 "$log"
  echo "fuzz: FINDING after ${runs:-?} executions (${records:-?} records); inputs in $dir/findings/" >&2
  exit 1
fi
echo "fuzz: ${runs:-?} executions, ${records:-?} records in ${secs} s, no finding"
