#!/usr/bin/env bash
# The start of a play as a person sees it, in simulated time: for each clip kind (20 s clips:
# AVI with MPEG-4 and MP3, MP4 with MPEG-4 and AAC at 320 x 240, H.264 and AAC at 176 x 144 and
# 320 x 240, 3GP with MPEG-4 and AMR) one phonesim run with that clip alone on the card opens
# "Video" from the main menu, sweeps to its library and presses the centre key on the clip: the
# figure is the time from the key press to the first picture on the screen. Beside it, from the
# same run, the anchor: the same clip started with the shell's "sta", the movie engine alone
# with its own pre-buffering. Every clip flashes white and beeps from its first moment: the first
# picture is the first screen (taken every 10 ms) with a white middle after the blank one.
#
#   bench/sim/first_picture_bench.sh [PHONESIM]     (default build/sim/phonesim)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
phonesim=${1:-$root/build/sim/phonesim}
work=$(mktemp -d)
[ -n "${KEEP_WORK:-}" ] || trap 'rm -rf "$work"' EXIT

ff() { ffmpeg -nostdin -v error -y "$@"; }
flash="drawbox=c=white:t=fill:enable='lt(mod(t,1),0.2)'"
beep() { echo "aevalsrc='if(lt(mod(t,1),0.2),0.5*sin(2*PI*1000*t),0)':s=$1:d=20"; }
ff -f lavfi -i color=black:s=176x144:r=25:d=20 -f lavfi -i "$(beep 44100)" -vf "$flash" -c:v mpeg4 -vtag XVID \
  -q:v 4 -c:a libmp3lame -ac 1 "$work/avi.avi"
ff -f lavfi -i color=black:s=320x240:r=25:d=20 -f lavfi -i "$(beep 44100)" -vf "$flash" -c:v mpeg4 -q:v 4 \
  -c:a aac -ac 1 "$work/mp4.mp4"
for size in 176x144 320x240; do
  ff -f lavfi -i color=black:s=$size:r=25:d=20 -f lavfi -i "$(beep 44100)" -vf "$flash" -c:v libx264 \
    -profile:v baseline -pix_fmt yuv420p -c:a aac -ac 1 "$work/h264_$size.mp4"
done
ff -f lavfi -i "$(beep 8000)" "$work/beeps.wav"
sox "$work/beeps.wav" "$work/beeps.amr-nb"
ff -f lavfi -i color=black:s=176x144:r=15:d=20 -i "$work/beeps.amr-nb" -vf "$flash" -c:v mpeg4 -q:v 4 -c:a copy \
  "$work/amr.3gp"

kinds=(avi.avi mp4.mp4 h264_176x144.mp4 h264_320x240.mp4 amr.3gp)
for k in "${kinds[@]}"; do
  n=${k%.*}
  mkfs.fat -C "$work/card-$n.img" 8192 >/dev/null
  (cd "$work" && MTOOLS_SKIP_CHECK=1 mcopy -i "card-$n.img" "$k" ::)
  {
    echo 'until "^===> DBG Level 1$" 10000'
    echo 'until "^\[DefaultFile\] /a/Sample video\.mp4: " 10000'
    echo 'run 500'
    echo 'shell "pm 6"'
    echo 'run 200'
    echo 'debug-mask 0x04200821'
    echo "card insert $work/card-$n.img"
    # The card's library update is over.
    echo 'run 15000'
    echo 'shell "b:"'
    echo 'run 500'
    # The anchor: the engine alone. A one-picture series names the moment the command is typed.
    echo "snapshots $work/sta-$n 1 10"
    echo "shell \"sta $k\""
    echo "snapshots $work/stashot-$n 300 10"
    echo 'until "<<MOV_PROCESSRELEASE>> powerdown" 30000'
    echo 'run 1000'
    # As a person plays it: the main menu starts on "Video"; its library lists the clip alone.
    echo 'key ok press'
    echo 'run 200'
    echo 'key ok release'
    echo 'until "^\[Video Player\]CMovieSettings::InitSettings\(\) Complete~!!$" 3000'
    echo 'run 1000'
    echo 'touch sweep nw ne 300'
    echo 'run 300'
    echo 'touch up'
    echo 'run 1500'
    echo "snapshots $work/key-$n 1 10"
    echo 'key ok press'
    echo "snapshots $work/keyshot-$n 400 10"
    echo 'run 80'
    echo 'key ok release'
    echo 'until "^\[Video Player\] ECMD_SET_DECODE_DONE,  PMP State: 2$" 30000'
    echo 'run 500'
    echo "save-log $work/log-$n.txt"
  } >"$work/bench-$n.script"
  "$phonesim" --data "$work/data-$n" --shell --uart0 "file:$work/uart0-$n.txt" --uart1 none --display none \
    --speed fast --script "$work/bench-$n.script" >"$work/out-$n.txt" 2>&1 ||
    { tail -20 "$work/out-$n.txt"; exit 1; }
  rm -rf "$work/data-$n"
done

python3 - "$work" "${kinds[@]}" <<'PY'
import glob, re, subprocess, sys
work, kinds = sys.argv[1], [k.rsplit(".", 1)[0] for k in sys.argv[2:]]
def ms(f): return int(re.search(r"-(\d+)\.png$", f).group(1))
def first_picture(cmd_prefix, shot_prefix):
    cmd = ms(glob.glob("%s/%s-*.png" % (work, cmd_prefix))[0])
    shots = sorted(glob.glob("%s/%s-*.png" % (work, shot_prefix)), key=ms)
    mids = subprocess.run(["convert"] + shots + ["-crop", "1x1+160+120", "-format", "%[fx:r]\n", "info:"],
                          capture_output=True, text=True, check=True).stdout.split()
    # The screen the command was given on may be bright: the play blanks the video first.
    dark = False
    for f, v in zip(shots, mids):
        dark = dark or float(v) < 0.2
        if dark and float(v) > 0.5: return ms(f) - cmd
    return None
fmt = lambda v: "none" if v is None else "%.0f" % v
rows = [(k, first_picture("key-" + k, "keyshot-" + k), first_picture("sta-" + k, "stashot-" + k)) for k in kinds]
for k, key, sta in rows:
    print("key_to_first_picture_%-14s %5s ms   engine_alone (sta) %5s ms" % (k, fmt(key), fmt(sta)))
for k, key, sta in rows:
    print("figure key_to_first_picture_%s_sim_ms %s beside engine_first_picture_sim_ms %s" % (k, fmt(key), fmt(sta)))
PY
