#!/usr/bin/env bash
# The booted phone's main menu, measured on this machine:
#   boot_to_menu_s     wall seconds from phonesim's start in `fast` speed until the menu has
#                      drawn its first frame with its titles (goal: < 1)
#   fast_run_100ms_s   wall seconds of a bare `run 100` in `fast` (the anchor, same run)
#   idle_cpu_percent   CPU share of one core while the menu stands idle for 20 s in `realtime`
#                      (goal: < 2; the menu renders only while it moves)
#
#   bench/Apps/MainMenu/mainmenu_bench.sh [PHONESIM]     (default build/sim/phonesim)
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
phonesim=${1:-$root/build/sim/phonesim}
work=$(mktemp -d)
trap 'kill "${sim:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
run_args=(--data "$work/data" --uart0 "file:$work/uart0.txt" --uart1 none --display none
          --audio none)
. "$root/bench/sim/realtime_cpu.sh"

# The data folder is made once, so no measured run formats the flash.
printf 'run 100\n' >"$work/anchor.script"
"$phonesim" "${run_args[@]}" --script "$work/anchor.script" --speed fast >/dev/null

seconds() {
  local s e
  s=$(date +%s.%N)
  "$phonesim" "${run_args[@]}" --script "$1" --speed fast >/dev/null
  e=$(date +%s.%N)
  awk -v s="$s" -v e="$e" 'BEGIN { printf "%.3f", e - s }'
}
anchor=$(seconds "$work/anchor.script")
printf 'debug-mask 0x04000841\nuntil "^\\[TAT\\] KHI_LoadFont" 10000\n' >"$work/boot.script"
boot=$(seconds "$work/boot.script")

# Idle in realtime: 6 s to boot and settle, then 20 s measured.
printf 'run 40000\n' >"$work/idle.script"
realtime_cpu_percent "$work/idle.script" 6
idle=$cpu_percent

echo "boot_to_menu_s    $boot   (goal < 1)"
echo "fast_run_100ms_s  $anchor   (anchor)"
echo "idle_cpu_percent  $idle   (goal < 2)"
