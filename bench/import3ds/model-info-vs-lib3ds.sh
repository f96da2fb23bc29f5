#!/usr/bin/env bash
# Whole-process import: ukhabitsa-model-info against lib3ds-model-info (a lib3ds program that
# loads the file, computes the vertex normals and prints the counts), each started afresh per
# run, on the largest models of the test corpus.
#   bash bench/import3ds/model-info-vs-lib3ds.sh [BUILD_DIR] [FILE.3ds ...]
# BUILD_DIR defaults to build/release; UKH_RUNS (default 60) runs per program and file.
# Times come from hyperfine, the two programs alternating within its runs of one file (the
# median of the wall times, and the mean user + system time); peak memory is GNU time's
# maximum resident size, less that of the same program started without a file (its usage
# message), against the file's size.
set -euo pipefail

root=$(realpath -e -- "$(dirname "$0")/../..")
build=$(realpath -e -- "${1:-$root/build/release}")
shift || true
files=("$@")
[ ${#files[@]} -eq 0 ] && files=(/usr/share/glmark2/models/{asteroid-high,cat,horse}.3ds)
runs=${UKH_RUNS:-60}
ours=$build/bin/ukhabitsa-model-info
peer=$build/bin/lib3ds-model-info
for tool in hyperfine /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/deps.sh --test" >&2; exit 2; }
done
for exe in "$ours" "$peer"; do
  [ -x "$exe" ] || { echo "$exe is not built (targets ukhabitsa-model-info, lib3ds-model-info)" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Peak resident KB of one run (the most of three, as the first may find the file uncached).
peak() {
  local most=0 kb
  for _ in 1 2 3; do
    /usr/bin/time -f %M -o "$work/rss" "$@" >/dev/null 2>&1 || true
    kb=$(cat "$work/rss" | tail -n 1)
    [ "$kb" -gt "$most" ] && most=$kb
  done
  echo "$most"
}
empty_ours=$(peak "$ours")
empty_peer=$(peak "$peer")

echo "load: $(uptime | sed 's/.*load average: //')"
printf '%-20s %8s | %9s %9s %6s | %9s %9s | %10s %6s %10s\n' file size_KB \
  ours_ms lib3ds_ms ratio ours_cpu lib3ds_cpu ours_peak xfile lib3ds_peak
for f in "${files[@]}"; do
  hyperfine -N --style none --warmup 5 --runs "$runs" --export-csv "$work/t.csv" \
    "$ours $f" "$peer $f" >/dev/null
  size=$(stat -c %s "$f")
  po=$(($(peak "$ours" "$f") - empty_ours))
  pp=$(($(peak "$peer" "$f") - empty_peer))
  # command,mean,stddev,median,user,system,min,max: ours on line 2, the peer on line 3
  awk -F, -v name="$(basename "$f")" -v size="$size" -v po="$po" -v pp="$pp" '
    NR == 2 { om = $4 * 1000; oc = ($5 + $6) * 1000 }
    NR == 3 { pm = $4 * 1000; pc = ($5 + $6) * 1000 }
    END {
      printf "%-20s %8.0f | %9.2f %9.2f %6.2f | %9.2f %9.2f | %10d %6.2f %10d\n",
        name, size / 1024, om, pm, pm / om, oc, pc, po, po * 1024 / size, pp }' "$work/t.csv"
done
echo "times in ms: medians of the wall time, means of user + system (cpu); peaks in KB above"
echo "each program's own run without a file; xfile: our peak over the file's size"
