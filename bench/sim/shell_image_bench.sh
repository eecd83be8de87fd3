#!/usr/bin/env bash
# The serial shell's "image decode" of a 1600 x 1200 JPEG (decoded and fitted into 320 x 240,
# turned and shown), with its anchor from the same run:
#   decode_cpu_ms        host CPU ms per decode in `fast` time (20 decodes, less the same run
#                        without them)
#   djpeg_quarter_cpu_ms the anchor: `djpeg -scale 1/4` of the same file, host CPU ms per decode
#
#   bench/sim/shell_image_bench.sh [PHONESIM]     (default build/sim/phonesim)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
phonesim=${1:-$root/build/sim/phonesim}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
count=20

/usr/bin/convert -size 1600x1200 -seed 7 plasma:fractal -quality 85 "$work/big.jpg"
run_args=(--data "$work/data" --shell --uart0 "file:$work/uart0.txt" --uart1 none --display none --audio none)

# Host CPU seconds of one command (user + system, children included).
cpu_of() {
  local t
  t=$( { TIMEFORMAT='%U %S'; time "$@" >/dev/null 2>&1; } 2>&1 )
  awk -v t="$t" 'BEGIN { split(t, a, " "); printf "%.4f", a[1] + a[2] }'
}

script() {  # $1: the decode line, or nothing
  cat <<SCRIPT
until "^===> DBG Level 1$" 10000
modem console "put $work/big.jpg /a/big.jpg"
until "^\[modem\] put .*: ok" 60000
debug-mask 0x04000801
SCRIPT
  for _ in $(seq "$count"); do
    [ -n "$1" ] && echo "$1"
    echo "run 1000"
  done
}
script 'shell "image decode /a/big.jpg 320 240"' >"$work/decode.script"
script '' >"$work/idle.script"
"$phonesim" "${run_args[@]}" --script "$work/idle.script" --speed fast >/dev/null 2>&1 || true
with=$(cpu_of "$phonesim" "${run_args[@]}" --script "$work/decode.script" --speed fast)
[ "$(grep -c 'Data Addr : Src' "$work/uart0.txt")" -eq "$count" ] || { echo "not every decode ran"; exit 1; }
! grep -q "decoding fail" "$work/uart0.txt" || { echo "a decode failed"; exit 1; }
without=$(cpu_of "$phonesim" "${run_args[@]}" --script "$work/idle.script" --speed fast)
per=$(awk -v a="$with" -v b="$without" -v n="$count" 'BEGIN { printf "%.2f", 1000 * (a - b) / n }')
anchor=$(cpu_of sh -c "for i in \$(seq $count); do djpeg -scale 1/4 '$work/big.jpg' > /dev/null; done")
anchor_per=$(awk -v a="$anchor" -v n="$count" 'BEGIN { printf "%.2f", 1000 * a / n }')

echo "decode_cpu_ms        $per"
echo "djpeg_quarter_cpu_ms $anchor_per"
echo "figure shell_image_decode_cpu_ms $per beside djpeg_scale_quarter_cpu_ms $anchor_per"
