#!/usr/bin/env bash
# What one ctest entry costs the host beside the same cases in one process (the anchor), from
# the same run: the list-box cases, run as ctest runs them (one process a
# case, address randomisation already off) and all in one process.
#   entry_cpu_s        CPU seconds per case, one process each         (goal: <= 0.3)
#   one_process_cpu_s  CPU seconds per case, all cases in one process (the anchor)
#
#   bench/tests/test_start_bench.sh [BUILD_DIR]     (default build)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
program=$build/tests/Apps/Common/ListBox/list_box_tests
norandom=(setarch "$(uname -m)" -R)
"${norandom[@]}" true 2>/dev/null || norandom=()
cd "$(dirname "$program")"

mapfile -t cases < <("$program" --gtest_list_tests --gtest_filter='ListBox*' |
                     awk '/^[^ ]/ { suite = $1 } /^  / { print suite $1 }')
n=${#cases[@]}
[ "$n" -gt 0 ] || { echo "no list-box cases in $program" >&2; exit 1; }

one_each() {
  for c in "${cases[@]}"; do "${norandom[@]}" "$program" --gtest_filter="$c" >/dev/null 2>&1; done
}
all_in_one() { "${norandom[@]}" "$program" --gtest_filter='ListBox*' >/dev/null 2>&1; }

TIMEFORMAT='%U %S'
cpu_of() { { time "$@"; } 2>&1 | awk '{ printf "%.3f", $1 + $2 }'; }
each=$(cpu_of one_each)
one=$(cpu_of all_in_one)
awk -v e="$each" -v o="$one" -v n="$n" \
  'BEGIN { printf "figure test_start: cases=%d entry_cpu_s=%.3f one_process_cpu_s=%.3f (goal: entry <= 0.3)\n", n, e / n, o / n }'
