# Sourced by the phonesim benchmarks: the CPU share phonesim takes in `realtime`. Expects
# `phonesim` and `run_args`; while a run is measured, `sim` holds its pid, so that the caller's
# cleanup can end it when the benchmark is stopped half way.

# CPU ticks (user + system) the process $1 has used so far.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# Runs the script $1 in `realtime`, lets it boot for $2 seconds, then measures 20 s: sets
# `cpu_percent` to the share of one core it took.
realtime_cpu_percent() {
  local t0 t1
  "$phonesim" "${run_args[@]}" --script "$1" --speed realtime >/dev/null &
  sim=$!
  sleep "$2"
  t0=$(cpu_ticks "$sim")
  sleep 20
  t1=$(cpu_ticks "$sim")
  kill "$sim"
  wait "$sim" 2>/dev/null || true
  sim=
  cpu_percent=$(awk -v d=$((t1 - t0)) -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.2f", 100 * d / hz / 20 }')
}
