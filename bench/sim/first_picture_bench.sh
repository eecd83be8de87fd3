#!/usr/bin/env bash
# The start of a play as a person sees and hears it, in simulated time, all from one phonesim
# run: each clip kind (AVI with MPEG-4 and MP3, MP4 with MPEG-4 and AAC, H.264 and AAC at
# 176 x 144 and 320 x 240, 3GP with MPEG-4 and AMR) started with the shell's "sta", and an MP3
# song started with "mp 1", beside it. Every clip flashes white and beeps from its first
# moment: the first picture is the first screen (taken every 10 ms) with a white middle after
# the blank one, the first sound the recording's first loud sample after the command.
#
#   bench/sim/first_picture_bench.sh [PHONESIM]     (default build/sim/phonesim)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
phonesim=${1:-$root/build/sim/phonesim}
work=$(mktemp -d)
[ -n "${KEEP_WORK:-}" ] || trap 'rm -rf "$work"' EXIT

ff() { ffmpeg -nostdin -v error -y "$@"; }
flash="drawbox=c=white:t=fill:enable='lt(mod(t,1),0.2)'"
beep() { echo "aevalsrc='if(lt(mod(t,1),0.2),0.5*sin(2*PI*1000*t),0)':s=$1:d=4"; }
ff -f lavfi -i color=black:s=176x144:r=25:d=4 -f lavfi -i "$(beep 44100)" -vf "$flash" -c:v mpeg4 -vtag XVID \
  -q:v 4 -c:a libmp3lame -ac 1 "$work/avi.avi"
ff -f lavfi -i color=black:s=176x144:r=25:d=4 -f lavfi -i "$(beep 44100)" -vf "$flash" -c:v mpeg4 -q:v 4 \
  -c:a aac -ac 1 "$work/mp4.mp4"
for size in 176x144 320x240; do
  ff -f lavfi -i color=black:s=$size:r=25:d=4 -f lavfi -i "$(beep 44100)" -vf "$flash" -c:v libx264 \
    -profile:v baseline -pix_fmt yuv420p -c:a aac -ac 1 "$work/h264_$size.mp4"
done
ff -f lavfi -i "$(beep 8000)" "$work/beeps.wav"
sox "$work/beeps.wav" "$work/beeps.amr-nb"
ff -f lavfi -i color=black:s=176x144:r=15:d=4 -i "$work/beeps.amr-nb" -vf "$flash" -c:v mpeg4 -q:v 4 -c:a copy \
  "$work/amr.3gp"
ff -f lavfi -i sine=f=1000:r=44100:d=3 -c:a libmp3lame "$work/song.mp3"
mkfs.fat -C "$work/card.img" 16384 >/dev/null
(cd "$work" && MTOOLS_SKIP_CHECK=1 mcopy -i card.img avi.avi mp4.mp4 h264_176x144.mp4 h264_320x240.mp4 amr.3gp \
  song.mp3 ::)

kinds=(avi.avi mp4.mp4 h264_176x144.mp4 h264_320x240.mp4 amr.3gp)
{
  echo 'until "^===> DBG Level 1$" 10000'
  echo 'until "^\[DefaultFile\] /a/Sample video\.mp4: " 10000'
  echo 'run 500'
  echo 'shell "pm 6"'
  echo 'run 200'
  echo "card insert $work/card.img"
  echo 'run 6000'
  echo 'debug-mask 0x04000821'
  echo 'shell "b:"'
  echo 'run 500'
  # A one-picture series names the moment the command is typed.
  for k in "${kinds[@]}"; do
    echo "snapshots $work/cmd-${k%.*} 1 10"
    echo "shell \"sta $k\""
    echo "snapshots $work/shot-${k%.*} 300 10"
    echo 'until "<<MOV_PROCESSRELEASE>> powerdown" 10000'
    echo 'run 1000'
  done
  echo "snapshots $work/cmd-song 1 10"
  echo 'shell "mp 1 /b/song.mp3"'
  echo 'run 3000'
} >"$work/bench.script"
"$phonesim" --data "$work/data" --shell --uart0 "file:$work/uart0.txt" --uart1 none --display none \
  --audio "wav:$work/sound.wav" --speed fast --script "$work/bench.script" >"$work/out.txt" 2>&1 ||
  { tail -20 "$work/out.txt"; exit 1; }

python3 - "$work" "${kinds[@]}" <<'PY'
import glob, re, subprocess, sys, wave
work, kinds = sys.argv[1], [k.rsplit(".", 1)[0] for k in sys.argv[2:]]
w = wave.open(work + "/sound.wav")
rate, ch = w.getframerate(), w.getnchannels()
mono = memoryview(w.readframes(w.getnframes())).cast("h")[::ch]
def ms(f): return int(re.search(r"-(\d+)\.png$", f).group(1))
def sound_after(t):
    start = int((t + 100) * rate / 1000)  # past the shell's own key-less start
    end = min(len(mono), start + 4 * rate)
    level = max(300, max(abs(v) for v in mono[start:end]) / 5)
    for i in range(start, end):
        if abs(mono[i]) > level: return i * 1000 / rate - t
    return None
rows = []
for k in kinds:
    cmd = ms(glob.glob(work + "/cmd-%s-*.png" % k)[0])
    shots = sorted(glob.glob(work + "/shot-%s-*.png" % k), key=ms)
    mids = subprocess.run(["convert"] + shots + ["-crop", "1x1+160+120", "-format", "%[fx:r]\n", "info:"],
                          capture_output=True, text=True, check=True).stdout.split()
    # The screen the command was typed on may be bright: the play blanks the video first.
    dark, pic = False, None
    for f, v in zip(shots, mids):
        dark = dark or float(v) < 0.2
        if dark and float(v) > 0.5:
            pic = ms(f) - cmd
            break
    rows.append((k, pic, sound_after(cmd)))
song = sound_after(ms(glob.glob(work + "/cmd-song-*.png")[0]))
fmt = lambda v: "none" if v is None else "%.0f" % v
for k, pic, snd in rows:
    print("first_picture_%-14s %5s ms   first_sound %5s ms" % (k, fmt(pic), fmt(snd)))
print("music_start_mp3             %5s ms" % fmt(song))
for k, pic, snd in rows:
    print("figure first_picture_%s_sim_ms %s beside music_start_sim_ms %s" % (k, fmt(pic), fmt(song)))
PY
