#!/usr/bin/env bash
# A 15-picture series' host cost, with its anchor from the same run:
#   series_cpu_ms        host CPU ms of the series: the camera opened and "15 shots" chosen in
#                        the option menu, phonesim's own CPU from the centre key to the end of
#                        the series, in `fast` time (the pictures, thumbnails, JPEGs, files and
#                        the preview between them), read from /proc with the phone stopped
#   ffmpeg_jpeg_cpu_ms   the anchor: `ffmpeg -threads 1` encoding the same 15 frames of
#                        320 x 240 to JPEG files, host CPU ms
#   cjpeg_cpu_ms         the other anchor: `cjpeg` encoding the same 15 frames, one run each
#
#   bench/sim/camera_series_bench.sh [PHONESIM]     (default build/sim/phonesim)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
phonesim=${1:-$root/build/sim/phonesim}
. "$root/bench/sim/headless.sh"
run_args=("${headless[@]}" --camera "$root/tests/fixtures/camera-scene.jpg")

# Host CPU seconds of one command (user + system, children included): the anchors.
cpu_of() {
  local t
  t=$( { TIMEFORMAT='%U %S'; time "$@" >/dev/null 2>&1; } 2>&1 )
  awk -v t="$t" 'BEGIN { split(t, a, " "); printf "%.4f", a[1] + a[2] }'
}

# Camera, option menu, "Multi-shot", "15 shots"; then the series, with phonesim's CPU ticks
# (user + system, all threads) read just before the centre key and just after its end.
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
host "awk '{ print \$14 + \$15 }' /proc/\$PPID/stat > $work/cpu-before"
key ok press
run 100
key ok release
until "^MultiShot Finished$" 30000
host "awk '{ print \$14 + \$15 }' /proc/\$PPID/stat > $work/cpu-after"
quit
SCRIPT
}
script >"$work/shoot.script"
"$phonesim" "${run_args[@]}" --script "$work/shoot.script" --speed fast >"$work/phonesim.out" 2>&1 ||
  { echo "phonesim failed:"; tail -20 "$work/phonesim.out"; exit 1; }
series=$(awk -v a="$(cat "$work/cpu-before")" -v b="$(cat "$work/cpu-after")" -v t="$(getconf CLK_TCK)" \
  'BEGIN { printf "%.1f", 1000 * (b - a) / t }')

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
