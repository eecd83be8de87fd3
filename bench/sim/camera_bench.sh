#!/usr/bin/env bash
# The camera preview's host cost, with its anchor from the same run:
#   ms_cpu_per_frame     host CPU ms per preview frame: the sensor's picture, the camera input,
#                        the ISP's scaling and the turn, in `fast` time (the video call's
#                        preview, 15 frames a second, less the same run without it)
#   ffmpeg_ms_per_frame  the anchor: `ffmpeg -threads 1` scaling the same number of 800 x 600
#                        4:2:2 frames to 320 x 240, host CPU ms per frame
#   preview_cpu_percent  CPU share of one core while the preview runs in `realtime`, 20 s
#   viewfinder_cpu_s_per_s  host CPU seconds per simulated second of preview in `fast` time
#
#   bench/sim/camera_bench.sh [PHONESIM]     (default build/sim/phonesim)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
phonesim=${1:-$root/build/sim/phonesim}
work=$(mktemp -d)
cleanup() {
  [ -n "${sim:-}" ] && kill "$sim" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
. "$root/bench/sim/realtime_cpu.sh"

. "$root/bench/sim/headless.sh"
run_args=("${headless[@]}")
frames=300
seconds=$((frames / 15))

printf 'run 100\n' >"$work/warm.script"
"$phonesim" "${run_args[@]}" --script "$work/warm.script" --speed fast >/dev/null

# Host CPU seconds of one command (user + system, children included).
cpu_of() {
  local t
  t=$( { TIMEFORMAT='%U %S'; time "$@" >/dev/null 2>&1; } 2>&1 )
  awk -v t="$t" 'BEGIN { split(t, a, " "); printf "%.4f", a[1] + a[2] }'
}

cat >"$work/preview.script" <<SCRIPT
run 5000
modem console "camera on"
run 1500
modem console "camera preview start"
run $((seconds * 1000 + 3000))
SCRIPT
cat >"$work/idle.script" <<SCRIPT
run 5000
run 1500
run $((seconds * 1000 + 3000))
SCRIPT
with=$(cpu_of "$phonesim" "${run_args[@]}" --script "$work/preview.script" --speed fast)
without=$(cpu_of "$phonesim" "${run_args[@]}" --script "$work/idle.script" --speed fast)
per_frame=$(awk -v a="$with" -v b="$without" -v n="$frames" 'BEGIN { printf "%.3f", 1000 * (a - b) / n }')
per_second=$(awk -v a="$with" -v b="$without" -v s="$seconds" 'BEGIN { printf "%.3f", (a - b) / s }')

# The anchor: the same number of frames scaled by ffmpeg on one thread.
ffmpeg -v error -y -f lavfi -i "testsrc=size=800x600:rate=15" -frames:v "$frames" \
  -pix_fmt uyvy422 -f rawvideo "$work/frames.uyvy"
anchor=$(cpu_of ffmpeg -v error -threads 1 -f rawvideo -pix_fmt uyvy422 -s 800x600 \
  -i "$work/frames.uyvy" -vf scale=320:240 -f null -)
anchor_frame=$(awk -v a="$anchor" -v n="$frames" 'BEGIN { printf "%.3f", 1000 * a / n }')

# The preview in realtime: 8 s to boot and start it, then 20 s measured.
cat >"$work/live.script" <<SCRIPT
run 5000
modem console "camera on"
run 1500
modem console "camera preview start"
run 40000
SCRIPT
realtime_cpu_percent "$work/live.script" 8
live=$cpu_percent

echo "ms_cpu_per_frame     $per_frame"
echo "ffmpeg_ms_per_frame  $anchor_frame"
echo "preview_cpu_percent  $live"
echo "figure viewfinder_cpu_s_per_s $per_second (goal: 0.2 or less) ms_per_frame $per_frame beside ffmpeg_scale_ms_per_frame $anchor_frame"
