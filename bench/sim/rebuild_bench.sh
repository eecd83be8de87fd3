#!/usr/bin/env bash
# The library rebuild of a memory card holding 500 tagged MP3s (ID3v2.3 title, artist, album,
# genre and an attached picture, made by ffmpeg), with the music trace (debug bit 0x1000) off
# and on, beside its anchor from the same rounds. Each round rebuilds the card twice, each
# time from the same fresh data folder and card, and runs the anchor once; the figures are the
# medians of the rounds (REBUILD_ROUNDS, default 7), so that a busy moment of a loaded host
# moves none of them much:
#   rebuild_cpu_s        host CPU seconds phonesim spends from the card's insertion to "DB update
#                        completed", in `fast` time, trace off (read from /proc between the two)
#   rebuild_trace_cpu_s  the same with the music trace on, its lines going to a file
#   taglib_cpu_s         the anchor: a TagLib program reading the same 500 files' tags
#   uart_bytes           what a trace-on run's debug UART wrote
# During the rebuild the debug mask is the phone's own (0x04000800, the music trace off) with
# the common bit 0x1 added, which prints the dialogs the bench waits for; the trace-on runs
# add 0x1000.
#
#   bench/sim/rebuild_bench.sh [PHONESIM] [TAGLIB_TAGS]
#                                 (default build/sim/phonesim, build/bench/FSDB/MediaDB/taglib_tags)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
phonesim=${1:-$root/build/sim/phonesim}
taglib=${2:-$root/build/bench/FSDB/MediaDB/taglib_tags}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
songs=500

# The card: 500 copies of one tagged song in /Music.
mkdir -p "$work/m"
(
  cd "$work"
  convert -size 64x64 gradient:red-blue cover.jpg
  ffmpeg -v error -y -f lavfi -i sine=d=1 -i cover.jpg -map 0 -map 1 -c:a libmp3lame -b:a 32k -c:v copy \
    -id3v2_version 3 -metadata title=Song -metadata artist=Band -metadata album=Disc -metadata genre=Rock \
    -disposition:v attached_pic song.mp3
  for i in $(seq -f %04g 1 "$songs"); do cp song.mp3 "m/s$i.mp3"; done
  mkfs.fat -C card.img 65536 >/dev/null
  MTOOLS_SKIP_CHECK=1 mmd -i card.img ::/Music
  MTOOLS_SKIP_CHECK=1 mcopy -i card.img m/*.mp3 ::/Music/
)

run_args=(--data "$work/data" --uart1 none --display none --audio none --speed fast)

# Boots, puts the card in and waits for the end of its library update. phonesim's own CPU ticks
# (user + system, all threads) are read with the phone stopped just before the card goes in
# and just after the update's dialog says it is done.
script() {  # $1: the debug mask during the rebuild
  cat <<SCRIPT
debug-mask 0x04200801
until "^\[INIT\] T_INIT done$" 10000
run 3000
debug-mask $1
host "awk '{ print \$14 + \$15 }' /proc/\$PPID/stat > $work/cpu-before"
card insert $work/card-run.img
until "^\[AppMsgTask\] dialog: Memory card inserted\. DB updating\.\.\.$" 10000
until "^\[AppMsgTask\] dialog: DB update completed$" 600000
host "awk '{ print \$14 + \$15 }' /proc/\$PPID/stat > $work/cpu-after"
debug-mask 0x04200801
run 500
SCRIPT
}
ticks=$(getconf CLK_TCK)
# Host CPU seconds of the rebuild in one run; $1 the mask, $2 where the debug UART goes.
rebuild_cpu() {
  rm -f "$work/cpu-before" "$work/cpu-after"
  script "$1" >"$work/rebuild.script"
  "$phonesim" "${run_args[@]}" --uart0 "$2" --script "$work/rebuild.script" >"$work/phonesim.out" 2>&1 ||
    { echo "phonesim failed:"; tail -20 "$work/phonesim.out"; exit 1; }
  awk -v a="$(cat "$work/cpu-before")" -v b="$(cat "$work/cpu-after")" -v t="$ticks" \
    'BEGIN { printf "%.3f", (b - a) / t }'
}

# One run provisions a data folder; each measured run starts from a copy of it, with a fresh
# copy of the card, so that every song is new to the library in both.
"$phonesim" "${run_args[@]}" --uart0 "file:$work/uart-boot.txt" --script /dev/stdin >/dev/null 2>&1 <<'SCRIPT'
debug-mask 0x04200801
until "^\[INIT\] T_INIT done$" 10000
run 10000
SCRIPT
mv "$work/data" "$work/data0"
fresh() { rm -rf "$work/data" && cp -a "$work/data0" "$work/data" && cp "$work/card.img" "$work/card-run.img"; }
rounds=${REBUILD_ROUNDS:-7}
: >"$work/rounds"
for round in $(seq 1 "$rounds"); do
  fresh
  off=$(rebuild_cpu 0x04000801 "file:$work/uart-off.txt")
  fresh
  on=$(rebuild_cpu 0x04001801 "file:$work/uart-on.txt")
  rows_on=$(grep -c "Album art image is READY" "$work/uart-on.txt" || true)
  [ "$rows_on" -eq "$songs" ] || { echo "the trace-on rebuild printed $rows_on album-art lines, not $songs"; exit 1; }
  anchor_out=$( { TIMEFORMAT='%U %S'; time "$taglib" "$work"/m/*.mp3 >"$work/taglib.out"; } 2>&1 )
  anchor=$(awk -v t="$anchor_out" 'BEGIN { split(t, a, " "); printf "%.3f", a[1] + a[2] }')
  grep -q "^$songs of $songs files" "$work/taglib.out" || { echo "TagLib: $(cat "$work/taglib.out")"; exit 1; }
  echo "round $round: rebuild_cpu_s $off  rebuild_trace_cpu_s $on  taglib_cpu_s $anchor"
  echo "$off $on $anchor" >>"$work/rounds"
done
uart_bytes=$(stat -c %s "$work/uart-on.txt")

# The median of column $1 of the rounds.
median() { awk -v c="$1" '{ print $c }' "$work/rounds" | sort -g | awk '{ v[NR] = $1 }
  END { printf "%.3f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
off=$(median 1)
on=$(median 2)
anchor=$(median 3)

echo "rebuild_cpu_s        $off"
echo "rebuild_trace_cpu_s  $on"
echo "taglib_cpu_s         $anchor"
echo "uart_bytes           $uart_bytes"
awk -v off="$off" -v on="$on" -v a="$anchor" -v n="$rounds" 'BEGIN {
  printf "figure rebuild_500_songs_whole_phone: trace_off_s=%.3f (%.1fx) trace_on_s=%.3f (%.1fx) taglib_s=%.3f (medians of %d rounds; goal: within 5x with the trace off, the phone'"'"'s default)\n",
         off, off / a, on, on / a, a, n }'
