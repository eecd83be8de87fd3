#!/usr/bin/env bash
# A 15-picture series' host cost, with its anchor from the same run:
#   series_cpu_ms        host CPU ms of the series: the camera opened, "15 shots" chosen in the
#                        option menu and the centre key pressed, in `fast` time, to the end of
#                        the series, less the same run stopped where the centre key would come
#                        (the pictures, thumbnails, JPEGs, files and the preview between them)
#   ffmpeg_jpeg_cpu_ms   the anchor: `ffmpeg -threads 1` encoding the same 15 frames of
#                        320 x 240 to JPEG files, host CPU ms
#   cjpeg_cpu_ms         the other anchor: `cjpeg` encoding the same 15 frames, one run each
#
#   bench/sim/camera_series_bench.sh [PHONESIM]     (default build/sim/phonesim)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
phonesim=${1:-$root/build/sim/phonesim}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run_args=(--data "$work/data" --uart0 "file:$work/uart0.txt" --uart1 none --display none
          --audio none --camera "$root/tests/fixtures/camera-scene.jpg")

# Host CPU seconds of one command (user + system, children included).
cpu_of() {
  local t
  t=$( { TIMEFORMAT='%U %S'; time "$@" >/dev/null 2>&1; } 2>&1 )
  awk -v t="$t" 'BEGIN { split(t, a, " "); printf "%.4f", a[1] + a[2] }'
}

# Camera, option menu, "Multi-shot", "15 shots"; then the series or the same time idle.
script() {
  cat <<SCRIPT
debug-mask 0x04200809
run 6000
key camera press
run 700
key camera release
run 4000
touch sweep nw ne 300
run 320
touch up
run 500
touch sweep ne right 150
run 170
touch up
run 500
key ok press
run 100
key ok release
run 500
touch sweep ne right 150
run 170
touch up
run 300
touch sweep ne right 150
run 170
touch up
run 300
key ok press
run 100
key ok release
run 5000
SCRIPT
  if [ "$1" = shoot ]; then
    printf 'key ok press\nrun 100\nkey ok release\nuntil "^MultiShot Finished$" 30000\n'
  fi
  printf 'quit\n'
}
script shoot >"$work/shoot.script"
script idle >"$work/idle.script"
with=$(cpu_of "$phonesim" "${run_args[@]}" --script "$work/shoot.script" --speed fast)
rm -rf "$work/data"
without=$(cpu_of "$phonesim" "${run_args[@]}" --script "$work/idle.script" --speed fast)
series=$(awk -v a="$with" -v b="$without" 'BEGIN { printf "%.1f", 1000 * (a - b) }')

# The anchor: 15 frames of the scene at 320 x 240, each encoded to its own JPEG on one thread.
ffmpeg -v error -y -loop 1 -i "$root/tests/fixtures/camera-scene.jpg" -frames:v 15 \
  -vf scale=320:240 -pix_fmt yuvj422p -f rawvideo "$work/frames.yuv"
anchor=$(cpu_of ffmpeg -v error -threads 1 -f rawvideo -pix_fmt yuvj422p -s 320x240 \
  -i "$work/frames.yuv" -q:v 4 "$work/out%02d.jpg")
anchor_ms=$(awk -v a="$anchor" 'BEGIN { printf "%.1f", 1000 * a }')
ffmpeg -v error -y -loop 1 -i "$root/tests/fixtures/camera-scene.jpg" -frames:v 1 \
  -vf scale=320:240 "$work/frame.ppm"
cjpeg_all() { for i in $(seq 1 15); do cjpeg -quality 90 -sample 2x1 "$work/frame.ppm" >"$work/c$i.jpg"; done; }
cjpeg_ms=$(awk -v a="$(cpu_of cjpeg_all)" 'BEGIN { printf "%.1f", 1000 * a }')

echo "series_cpu_ms       $series"
echo "ffmpeg_jpeg_cpu_ms  $anchor_ms"
echo "cjpeg_cpu_ms        $cjpeg_ms"
echo "figure camera_series: series_cpu_ms=$series ffmpeg_jpeg_cpu_ms=$anchor_ms cjpeg_cpu_ms=$cjpeg_ms"
