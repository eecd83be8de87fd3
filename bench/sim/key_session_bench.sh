#!/usr/bin/env bash
# phonesim's own cost in a session of touches on the main menu, in `fast` time:
#   keys_cpu_s_per_s    CPU seconds (user + system) per simulated second over 150 s of sweeps
#                       along the top strip and taps on the left point   (goal: under 0.05)
#   keys_kernel_percent the host kernel's share of that CPU (page faults, protection changes)
#                                                                         (goal: under 25)
#   idle_cpu_s_per_s, idle_kernel_percent
#                       the anchor, same run: the same simulated time with no touch at all
#
#   bench/sim/key_session_bench.sh [PHONESIM]     (default build/sim/phonesim)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
phonesim=${1:-$root/build/sim/phonesim}
. "$root/bench/sim/headless.sh"
run_args=("${headless[@]}" --speed fast)

# The data folder is made once, so neither measured run formats the flash.
printf 'run 100\n' >"$work/warm.script"
"$phonesim" "${run_args[@]}" --script "$work/warm.script" >/dev/null

boot='debug-mask 0x0C000801
until "^\[INIT\] T_INIT done$" 3000
until "^LCD is on$" 1000
run 1500
'
# 60 rounds of 2.5 s: a 300 ms sweep to the right, then a tap.
{
  printf '%s' "$boot"
  for _ in $(seq 60); do
    printf 'touch sweep nw ne 300\nrun 500\ntouch up\nrun 700\n'
    printf 'touch down left\nrun 150\ntouch up\nrun 1150\n'
  done
} >"$work/keys.script"
{ printf '%s' "$boot"; printf 'run 150000\n'; } >"$work/idle.script"

# Sets `cpu` (CPU seconds) and `sys` (system seconds) of one run of script $1.
measure() {
  /usr/bin/time -f '%U %S' -o "$work/time" "$phonesim" "${run_args[@]}" --script "$1" >/dev/null
  read -r user sys <"$work/time"
  cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.3f", u + s }')
}
# The simulated seconds both scripts cover: about 3 s of boot, 1.5 s, then 150 s.
simulated=154.5
figures() {  # name cpu sys
  awk -v n="$1" -v c="$2" -v s="$3" -v t="$simulated" \
    'BEGIN { printf "%s_cpu_s_per_s=%.4f %s_kernel_percent=%.1f", n, c / t, n, (c > 0 ? 100 * s / c : 0) }'
}
measure "$work/keys.script"
grep -q 'SWEEP | speed' "$work/uart0.txt" || { echo "key_session_bench: no sweep reached the menu"; exit 1; }
keys=$(figures keys "$cpu" "$sys")
measure "$work/idle.script"
idle=$(figures idle "$cpu" "$sys")
echo "figure key_session: $keys beside $idle (goal: under 0.05 CPU-s per s, kernel under 25 %)"
