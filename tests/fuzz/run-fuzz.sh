#!/usr/bin/env bash
# One fuzz target's timed run: run-fuzz.sh <target> <seconds> <findings dir> <input dirs...>
# New inputs go to a scratch corpus beside the findings; the seed and regression folders are
# only read. Prints the target's executions per second and its findings (a crash, a leak, an
# input over 2 s or 256 MB); fails when there is any.
set -uo pipefail
target=$1 seconds=$2 findings=$3
shift 3
name=$(basename "$target")
work="$findings/$name-corpus"
mkdir -p "$work" "$findings"
# Findings of an earlier run were reported then (and belong in regression/ once fixed).
find "$findings" -maxdepth 1 -name "$name-*" -type f -delete
inputs=()
for d in "$@"; do [ -d "$d" ] && inputs+=("$d"); done
log="$findings/$name.log"
# AddressSanitizer keeps freed memory in a quarantine of 256 MB by default, which alone would
# reach the RSS limit after enough runs; a small one still catches use after free.
export ASAN_OPTIONS="${ASAN_OPTIONS:-quarantine_size_mb=16}"
"$target" -max_total_time="$seconds" -rss_limit_mb=256 -timeout=2 -print_final_stats=1 \
  -artifact_prefix="$findings/$name-" "$work" "${inputs[@]}" >"$log" 2>&1
status=$?
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
found=$(find "$findings" -maxdepth 1 -name "$name-*" -type f ! -name "*.log" | wc -l)
echo "$name: ${runs:-0} runs in ${seconds} s, ${speed:-0} exec/s, $found findings"
if [ "$status" -ne 0 ] || [ "$found" -ne 0 ]; then
  tail -40 "$log"
  find "$findings" -maxdepth 1 -name "$name-*" -type f ! -name "*.log"
  exit 1
fi
