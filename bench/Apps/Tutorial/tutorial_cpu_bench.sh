#!/usr/bin/env bash
# The tutorial's content-sweep page animating (its base page rebuilt every 150 ms) beside the
# idle main menu, measured on this machine in the same run, each as host CPU milliseconds per
# simulated second in `fast` speed: a run that ends on the page (or the menu) is timed with and
# without 20 simulated seconds more, and the difference is divided by 20.
#   sweep_cpu_ms_per_s   the tutorial's fifth scene, its base page animating
#   idle_cpu_ms_per_s    the main menu standing idle (the anchor)
#
#   bench/Apps/Tutorial/tutorial_cpu_bench.sh [PHONESIM]     (default build/sim/phonesim)
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
phonesim=${1:-$root/build/sim/phonesim}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
run_args=(--data "$work/data" --uart0 "file:$work/uart0.txt" --uart1 none --display none
          --audio none --shell)

cat >"$work/menu.script" <<'SCRIPT'
until "^===> DBG Level 1$" 10000
until "^LCD is on$" 10000
run 3000
shell "lcdntime 120000"
run 200
SCRIPT
# To the content-sweep scene: the settings, their OK key, "Yes", then each scene skipped.
cp "$work/menu.script" "$work/sweep.script"
cat >>"$work/sweep.script" <<'SCRIPT'
shell "sweep hur"
run 2000
shell "click ok"
run 500
shell "click ok"
run 1000
shell "click left"
run 500
shell "click left"
run 1600
shell "click left"
run 500
shell "click left"
run 1600
shell "click right"
run 2600
shell "click left"
run 1600
shell "click left"
run 500
SCRIPT
"$phonesim" "${run_args[@]}" --script "$work/menu.script" --speed fast >/dev/null

cpu_seconds() {
  local TIMEFORMAT='%U %S'
  { time "$phonesim" "${run_args[@]}" --script "$1" --speed fast >/dev/null 2>&1; } 2>&1 |
    awk '{ print $1 + $2 }'
}
per_second() {
  cp "$work/$1.script" "$work/$1-long.script"
  echo "run 20000" >>"$work/$1-long.script"
  local short long
  short=$(cpu_seconds "$work/$1.script")
  long=$(cpu_seconds "$work/$1-long.script")
  awk -v s="$short" -v l="$long" 'BEGIN { printf "%.2f", (l - s) * 1000 / 20 }'
}
idle=$(per_second menu)
sweep=$(per_second sweep)
echo "sweep_cpu_ms_per_s  $sweep"
echo "idle_cpu_ms_per_s   $idle   (anchor)"
