#!/usr/bin/env bash
# Clip recording from the serial shell (the camera set up by the test node, "csta", 10 s, "csto":
# QVGA MPEG-4 at 15 frames a second and AMR-NB of the board's tone), with its anchor from the
# same run:
#   record_cpu_ms_per_s   host CPU ms per recorded second in `fast` time, the camera's preview
#                         and the saving included: phonesim's own CPU from "csta" to 3 s after
#                         "csto", read from /proc with the phone stopped
#   ffmpeg_cpu_ms_per_s   the anchor: `ffmpeg -threads 1` encoding the recorded clip's own frames
#                         to MPEG-4 at 348 kbit/s, and SoX the same seconds of tone to AMR-NB
#                         12.2 kbit/s, host CPU ms per second of clip
#
#   bench/sim/clip_record_bench.sh [PHONESIM]     (default build/sim/phonesim)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
phonesim=${1:-$root/build/sim/phonesim}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
seconds=10

run_args=(--data "$work/data" --shell --uart0 "file:$work/uart0.txt" --uart1 none --display none --audio none)

# Host CPU seconds of one command (user + system, children included): the anchor.
cpu_of() {
  local t
  t=$( { TIMEFORMAT='%U %S'; time "$@" >/dev/null 2>&1; } 2>&1 )
  awk -v t="$t" 'BEGIN { split(t, a, " "); printf "%.4f", a[1] + a[2] }'
}

# phonesim's CPU ticks (user + system, all threads) into a file, with the phone stopped.
ticks() { printf 'host "awk '"'"'{ print $14 + $15 }'"'"' /proc/$PPID/stat > %s"\n' "$1"; }
{
  cat <<SCRIPT
until "^===> DBG Level 1$" 10000
run 500
debug-mask 0x04000809
SCRIPT
  printf '%s\n' 'shell "camera poweron"' 'run 200' 'shell "camera restart"' 'run 500' \
    'shell "ci_control cammode 1"' 'shell "ci_control size 0"' 'run 500'
  ticks "$work/cpu-before"
  printf '%s\n' 'shell "csta"' "run $((seconds * 1000))" 'shell "csto"' 'run 3000'
  ticks "$work/cpu-after"
  printf '%s\n' 'shell "camera poweroff"'
} >"$work/record.script"
"$phonesim" "${run_args[@]}" --script "$work/record.script" --speed fast >"$work/phonesim.out" 2>&1 ||
  { echo "phonesim failed:"; tail -20 "$work/phonesim.out"; exit 1; }
grep -q "Cam_Stop :: Time" "$work/uart0.txt" || { echo "the recording did not run"; exit 1; }
MTOOLS_SKIP_CHECK=1 mcopy -n -i "$work/data/flash.img@@62915072" ::/a.mp4 "$work/a.mp4"
clip_s=$(ffprobe -v error -select_streams v:0 -show_entries stream=duration -of csv=p=0 "$work/a.mp4")
per=$(awk -v a="$(cat "$work/cpu-before")" -v b="$(cat "$work/cpu-after")" -v t="$(getconf CLK_TCK)" \
  -v s="$clip_s" 'BEGIN { printf "%.1f", 1000 * (b - a) / t / s }')

# The anchor encodes the very frames the phone encoded, taken out of its clip beforehand.
ffmpeg -nostdin -v error -y -i "$work/a.mp4" -f rawvideo -pix_fmt yuv420p "$work/frames.yuv"
sox -n -r 8000 -c 1 -b 16 "$work/tone.wav" synth "$clip_s" sine 1000 vol 0.25
anchor=$(cpu_of sh -c "ffmpeg -nostdin -v error -y -threads 1 -f rawvideo -pix_fmt yuv420p -s 320x240 -r 15 \
  -i '$work/frames.yuv' -c:v mpeg4 -b:v 348k -threads 1 '$work/anchor.mp4' && \
  sox '$work/tone.wav' -t amr-nb -C 7 '$work/anchor.amr'")
anchor_per=$(awk -v a="$anchor" -v s="$clip_s" 'BEGIN { printf "%.1f", 1000 * a / s }')

echo "clip_seconds         $clip_s"
echo "record_cpu_ms_per_s  $per"
echo "ffmpeg_cpu_ms_per_s  $anchor_per"
echo "figure clip_record_cpu_ms_per_s $per beside ffmpeg_threads1_mpeg4_amr_cpu_ms_per_s $anchor_per"
