#!/usr/bin/env bash
# The serial shell's "mp 1" of a 60-second MP3 in `fast` time, with its anchor from the same run:
#   mp1_cpu_s     host CPU seconds of the play (the run with it, less the same run without)
#   ffmpeg_cpu_s  the anchor: `ffmpeg -threads 1` decoding the same file to nothing
#
#   bench/sim/shell_music_bench.sh [PHONESIM]     (default build/sim/phonesim)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
phonesim=${1:-$root/build/sim/phonesim}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

ffmpeg -v error -y -f lavfi -i sine=f=440:r=44100:d=60 -ac 2 -c:a libmp3lame -b:a 128k "$work/t.mp3"
run_args=(--data "$work/data" --shell --uart0 "file:$work/uart0.txt" --uart1 none --display none --audio none)

# Host CPU seconds of one command (user + system, children included).
cpu_of() {
  local t
  t=$( { TIMEFORMAT='%U %S'; time "$@" >/dev/null 2>&1; } 2>&1 )
  awk -v t="$t" 'BEGIN { split(t, a, " "); printf "%.4f", a[1] + a[2] }'
}

script() {  # $1: the play line, or nothing
  cat <<SCRIPT
until "^===> DBG Level 1$" 10000
modem console "put $work/t.mp3 /a/t.mp3"
until "^\[modem\] put .*: ok" 60000
debug-mask 0x04001801
$1
run 62000
SCRIPT
}
script 'shell "mp 1 /a/t.mp3"' >"$work/play.script"
script '' >"$work/idle.script"
# One run to provision the data folder, so that both measured runs start alike.
"$phonesim" "${run_args[@]}" --script "$work/idle.script" --speed fast >/dev/null 2>&1 || true
with=$(cpu_of "$phonesim" "${run_args[@]}" --script "$work/play.script" --speed fast)
grep -q "MUI_SendCurrentTime 5[0-9][0-9][0-9][0-9]" "$work/uart0.txt" || { echo "the song did not play through"; exit 1; }
without=$(cpu_of "$phonesim" "${run_args[@]}" --script "$work/idle.script" --speed fast)
play=$(awk -v a="$with" -v b="$without" 'BEGIN { printf "%.3f", a - b }')
anchor=$(cpu_of ffmpeg -v error -threads 1 -i "$work/t.mp3" -f null -)

echo "mp1_cpu_s     $play"
echo "ffmpeg_cpu_s  $anchor"
echo "figure shell_mp1_cpu_s $play beside ffmpeg_decode_cpu_s $anchor"
