#!/usr/bin/env bash
# phonesim as a person and a script see it, with the machine's host load beside it:
#   idle_cpu_percent  CPU share of one core while the booted phone stands idle in `realtime`,
#                     its menu lit (goal: < 1)
#   idle_off_cpu_percent  the same later, the panel off                           (goal: < 1)
#   waker_cpu_percent the anchor, same run: a process that only wakes every 10 ms, for 20 s
#   fast_alone_s      wall seconds of a 30 s `fast` run on its own (the anchor, same run)
#   fast_loaded_s     the same run beside eight busy host processes at normal priority
#   loaded_x          fast_loaded_s / fast_alone_s                                 (goal: < 2)
#   cpu_loop_x        the anchor for loaded_x, same run: the same ratio for a process that only
#                     computes (no start-up, page faults or protection changes), i.e. what
#                     sharing the processors costs right now
#
#   bench/sim/phonesim_bench.sh [PHONESIM]     (default build/sim/phonesim)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
phonesim=${1:-$root/build/sim/phonesim}
work=$(mktemp -d)
busy=()
cleanup() {
  for p in "${busy[@]}"; do kill "$p" 2>/dev/null || true; done
  [ -n "${sim:-}" ] && kill "$sim" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

. "$root/bench/sim/headless.sh"
run_args=("${headless[@]}")

# The data folder is made once, so neither run below formats the flash.
printf 'run 100\n' >"$work/warm.script"
"$phonesim" "${run_args[@]}" --script "$work/warm.script" --speed fast >/dev/null

. "$root/bench/sim/realtime_cpu.sh"

# Idle in realtime, in one run: 3 s to boot, then 10 s measured with the menu lit, and 20 s
# from 70 s on, long after the backlight went off.
printf 'run 200000\n' >"$work/idle.script"
"$phonesim" "${run_args[@]}" --script "$work/idle.script" --speed realtime >/dev/null &
sim=$!
hz=$(getconf CLK_TCK)
share_of() {  # ticks, seconds
  awk -v d="$1" -v hz="$hz" -v s="$2" 'BEGIN { printf "%.2f", 100 * d / hz / s }'
}
sleep 3
t0=$(cpu_ticks "$sim")
sleep 10
t1=$(cpu_ticks "$sim")
idle=$(share_of $((t1 - t0)) 10)
sleep 57
t0=$(cpu_ticks "$sim")
sleep 20
t1=$(cpu_ticks "$sim")
idle_off=$(share_of $((t1 - t0)) 20)
kill "$sim"
wait "$sim" 2>/dev/null || true
sim=

# The anchor: what waking every 10 ms costs on this machine right now.
perl -e 'select(undef, undef, undef, 0.01) while 1' &
waker=$!
busy+=("$waker")
sleep 1
w0=$(cpu_ticks "$waker")
sleep 20
w1=$(cpu_ticks "$waker")
kill "$waker"
busy=()
waker_pct=$(awk -v d=$((w1 - w0)) -v hz="$hz" 'BEGIN { printf "%.2f", 100 * d / hz / 20 }')

# 30 s of simulated time in fast, alone and beside eight busy processes.
printf 'run 30000\n' >"$work/fast.script"
fast_run() {
  local s e
  s=$(date +%s.%N)
  "$phonesim" "${run_args[@]}" --script "$work/fast.script" --speed fast >/dev/null
  e=$(date +%s.%N)
  awk -v s="$s" -v e="$e" 'BEGIN { printf "%.3f", e - s }'
}
cpu_loop() {
  local s e
  s=$(date +%s.%N)
  perl -e '$x = 0; $x++ for 1 .. 30_000_000'
  e=$(date +%s.%N)
  awk -v s="$s" -v e="$e" 'BEGIN { printf "%.3f", e - s }'
}
alone=$(fast_run)
loop_alone=$(cpu_loop)
for _ in 1 2 3 4 5 6 7 8; do
  ( while :; do :; done ) &
  busy+=($!)
done
loaded=$(fast_run)
loop_loaded=$(cpu_loop)
for p in "${busy[@]}"; do kill "$p"; done
busy=()
x=$(awk -v a="$alone" -v l="$loaded" 'BEGIN { printf "%.2f", l / a }')
loop_x=$(awk -v a="$loop_alone" -v l="$loop_loaded" 'BEGIN { printf "%.2f", l / a }')

echo "figure idle: idle_cpu_percent=$idle idle_off_cpu_percent=$idle_off waker_cpu_percent=$waker_pct (goal: under 1 in both)"
echo "figure busy_host: fast_alone_s=$alone fast_loaded_s=$loaded loaded_x=$x cpu_loop_x=$loop_x (goal: under 2)"
