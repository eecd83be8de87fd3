#!/usr/bin/env bash
# The movie engine in `fast` time from the serial shell, each figure with its anchor from the
# same run (host CPU of a phonesim run with the work, less the same run without it):
#   sta_mpeg4_cpu_s   "sta" of a 60-second 320 x 240 MPEG-4 clip (no sound) on a card
#   sta_h264_cpu_s    "sta" of the same 60 seconds as H.264
#   sta_aac_cpu_s     "sta" of a 60-second audio-only MP4 (AAC) on a card
#   vinfo_200_cpu_ms  "vinfo" of 200 clips (MP4, 3GP, AVI and ASF sound, two lengths each)
# beside `ffmpeg -threads 1 -i clip -f null -` of each played file and `ffprobe` of the 200.
#
#   bench/sim/movie_bench.sh [PHONESIM]     (default build/sim/phonesim)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
phonesim=${1:-$root/build/sim/phonesim}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

ff() { ffmpeg -nostdin -v error -y "$@"; }
ff -f lavfi -i testsrc2=size=320x240:rate=15 -t 60 -c:v mpeg4 -q:v 4 -g 15 "$work/v.mp4"
ff -f lavfi -i testsrc2=size=320x240:rate=15 -t 60 -c:v libx264 -profile:v baseline -g 15 \
  -pix_fmt yuv420p "$work/h.mp4"
ff -f lavfi -i sine=f=1000:r=44100 -t 60 -c:a aac -b:a 96k "$work/a.mp4"
src="-f lavfi -i testsrc=size=64x48:rate=10 -f lavfi -i sine=r=8000"
for t in 1 2; do
  ff $src -t $t -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac "$work/k$t.mp4"
  ff $src -t $t -c:v h263 -s 128x96 -c:a aac -ac 1 "$work/k$t.3gp"
  ff $src -t $t -c:v libxvid -vtag XVID -c:a libmp3lame "$work/k$t.avi"
  # ffmpeg has no WMV9 encoder, the only ASF pictures the phone plays: its ASF clips are sound.
  ff -f lavfi -i sine=r=8000 -t $t -c:a wmav2 "$work/k$t.wmv"
done
mkfs.fat -C "$work/card.img" 65536 >/dev/null
mc() { MTOOLS_SKIP_CHECK=1 mcopy -i "$work/card.img" "$@"; }
mc "$work/v.mp4" ::v.mp4
mc "$work/h.mp4" ::h.mp4
mc "$work/a.mp4" ::a.mp4
names=()
for i in $(seq 0 199); do
  kinds=(k1.mp4 k2.3gp k1.avi k2.wmv k2.mp4 k1.3gp k2.avi k1.wmv)
  k=${kinds[$((i % 8))]}
  name=$(printf 'c%03d.%s' "$i" "${k#*.}")
  cp "$work/$k" "$work/$name"
  names+=("$name")
done
(cd "$work" && MTOOLS_SKIP_CHECK=1 mcopy -i card.img "${names[@]}" ::)

run_args=(--data "$work/data" --shell --uart0 "file:$work/uart0.txt" --uart1 none --display none --audio none
          --speed fast)

# Host CPU seconds of one command (user + system, children included).
cpu_of() {
  local t
  t=$( { TIMEFORMAT='%U %S'; time "$@" >/dev/null 2>&1; } 2>&1 )
  awk -v t="$t" 'BEGIN { split(t, a, " "); printf "%.4f", a[1] + a[2] }'
}

script() {  # $1: the lines of the work, $2: the simulated ms to run afterwards
  cat <<SCRIPT
until "^===> DBG Level 1$" 10000
until "^\[DefaultFile\] /a/Sample video\.mp4: " 10000
run 2500
card insert $work/card.img
run 6000
debug-mask 0x04000821
shell "b:"
run 500
$1
run $2
SCRIPT
}
# One run to provision the data folder and the card's library, so that every measured run
# starts alike: the library's update after a new card reads every clip's information, and a
# player asked for information stops its play (the first play would stop at once).
cat >"$work/provision.script" <<SCRIPT
until "^===> DBG Level 1$" 10000
debug-mask 0x04000821
card insert $work/card.img
until "^\[AppMsgTask\] dialog: DB update completed$" 600000
run 1000
SCRIPT
"$phonesim" "${run_args[@]}" --script "$work/provision.script" >/dev/null 2>&1 ||
  { echo "the card's library was not updated" >&2; exit 1; }

# $1: the work's lines, $2: simulated ms after them, $3: a line the shell's output must hold
# (the shell writes to a file, which the script's "until" does not read: the work is given
# time by "run").
measure() {
  script "$1" "$2" >"$work/with.script"
  script '' "$2" >"$work/without.script"
  local with without
  with=$(cpu_of "$phonesim" "${run_args[@]}" --script "$work/with.script")
  cp "$work/uart0.txt" "$work/with-uart0.txt"
  grep -q "$3" "$work/with-uart0.txt" || { echo "the work did not finish: no \"$3\"" >&2; exit 1; }
  without=$(cpu_of "$phonesim" "${run_args[@]}" --script "$work/without.script")
  awk -v a="$with" -v b="$without" 'BEGIN { printf "%.3f", a - b }'
}

mpeg4=$(measure 'shell "sta v.mp4"' 63000 '<<MOV_PROCESSRELEASE>> powerdown')
mpeg4_anchor=$(cpu_of ffmpeg -v error -threads 1 -i "$work/v.mp4" -f null -)
h264=$(measure 'shell "sta h.mp4"' 63000 '<<MOV_PROCESSRELEASE>> powerdown')
h264_anchor=$(cpu_of ffmpeg -v error -threads 1 -i "$work/h.mp4" -f null -)
aac=$(measure 'shell "sta a.mp4"' 63000 '<<MOV_PROCESSRELEASE>> powerdown')
aac_anchor=$(cpu_of ffmpeg -v error -threads 1 -i "$work/a.mp4" -f null -)
# The playing figures first: a failing "vinfo" below leaves them printed.
echo "figure movie_sta_mpeg4_60s_cpu_s $mpeg4 beside ffmpeg_threads1_decode_cpu_s $mpeg4_anchor"
echo "figure movie_sta_h264_60s_cpu_s $h264 beside ffmpeg_threads1_decode_cpu_s $h264_anchor"
echo "figure movie_sta_aac_60s_cpu_s $aac beside ffmpeg_decode_cpu_s $aac_anchor"
lines=""
for n in "${names[@]}"; do
  lines+="shell \"vinfo $n\""$'\n'"run 200"$'\n'
done
vinfo=$(measure "$lines" 500 'Bitrate: ')
[ "$(grep -c '^TimeDuration: [1-9]' "$work/with-uart0.txt")" -eq 200 ] || { echo "not every clip was read" >&2; exit 1; }
probe_all() { for n in "${names[@]}"; do ffprobe -v error -show_format -show_streams "$work/$n" >/dev/null; done; }
vinfo_anchor=$(cpu_of probe_all)
vinfo_ms=$(awk -v s="$vinfo" 'BEGIN { printf "%.1f", s * 1000 }')
vinfo_anchor_ms=$(awk -v s="$vinfo_anchor" 'BEGIN { printf "%.1f", s * 1000 }')

echo "sta_mpeg4_cpu_s   $mpeg4    (ffmpeg_cpu_s $mpeg4_anchor)"
echo "sta_h264_cpu_s    $h264    (ffmpeg_cpu_s $h264_anchor)"
echo "sta_aac_cpu_s     $aac    (ffmpeg_cpu_s $aac_anchor)"
echo "vinfo_200_cpu_ms  $vinfo_ms    (ffprobe_cpu_ms $vinfo_anchor_ms)"
echo "figure movie_vinfo_200_clips_cpu_ms $vinfo_ms beside ffprobe_cpu_ms $vinfo_anchor_ms"
