#!/usr/bin/env bash
# A page turn in Documents on phonesim, in host time: a 20-page PDF the modem side puts on the
# phone and plays, then 19 right-key turns, each until the kit reports the next page:
#   turn_ms      host milliseconds per turn, key to the next page's frame: the run with the
#                turns less the same run without them, over the turns (best of 5 each)
#   pdftoppm_ms  the anchor, same run: poppler's pdftoppm drawing page 10 of the same file at
#                the screen's width, process start included (mean of 10)
#
#   bench/sim/documents_turn_bench.sh [PHONESIM]     (default build/sim/phonesim)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
phonesim=${1:-$root/build/sim/phonesim}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
turns=19

# Twenty pages of 320 x 240 points, each a colour with a bar as long as its number.
python3 - "$work/twenty.pdf" <<'PY'
import sys
pages = 20
colours = ["1 0 0", "0 0.6 0", "0 0 1", "0.8 0.5 0"]
parts, offsets = ["%PDF-1.4\n"], []
def add(text):
    offsets.append(sum(len(p) for p in parts))
    parts.append(text)
kids = " ".join(f"{3 + 2 * i} 0 R" for i in range(pages))
add("1 0 obj <</Type/Catalog/Pages 2 0 R>> endobj\n")
add(f"2 0 obj <</Type/Pages/Kids[{kids}]/Count {pages}>> endobj\n")
for i in range(pages):
    add(f"{3 + 2 * i} 0 obj <</Type/Page/Parent 2 0 R/MediaBox[0 0 320 240]/Contents {4 + 2 * i} 0 R>> endobj\n")
    stream = f"{colours[i % 4]} rg 0 0 320 240 re f\n0 0 0 rg 20 20 {10 * (i + 1)} 40 re f\n"
    add(f"{4 + 2 * i} 0 obj <</Length {len(stream)}>> stream\n{stream}endstream endobj\n")
xref = sum(len(p) for p in parts)
count = len(offsets) + 1
parts.append(f"xref\n0 {count}\n0000000000 65535 f \n" + "".join(f"{o:010d} 00000 n \n" for o in offsets))
parts.append(f"trailer <</Size {count}/Root 1 0 R>>\nstartxref\n{xref}\n%%EOF\n")
open(sys.argv[1], "w").write("".join(parts))
PY

script() {  # $1: number of turns
  cat <<EOS
until "^LCD is on\$" 5000
run 500
debug-mask 0x04200801
modem console "log off"
modem console "put $work/twenty.pdf /a/twenty.pdf"
until "^\\[modem\\] put .*: ok " 20000
run 3000
modem console "play /a/twenty.pdf"
until "^AlienScreen_pagesChanged: 1/20\$" 5000
run 500
EOS
  for ((p = 2; p <= $1 + 1; p++)); do
    printf 'touch down right\nrun 200\ntouch up\nuntil "^AlienScreen_pagesChanged: %d/20$" 3000\nrun 300\n' "$p"
  done
}
script "$turns" >"$work/turns.script"
# The same run without the turns: the idle time it keeps instead costs next to nothing in fast.
script 0 >"$work/none.script"

run_args=(--data "$work/data" --uart0 "file:$work/uart0.txt" --uart1 none --display none --audio none --speed fast)
# The data folder is made once, so no run below formats the flash.
"$phonesim" "${run_args[@]}" --script "$work/none.script" >/dev/null

best_s() {  # the shortest of 5 runs of a script, in seconds
  local best="" s e t
  for _ in 1 2 3 4 5; do
    s=$(date +%s.%N)
    "$phonesim" "${run_args[@]}" --script "$1" >/dev/null || { echo "phonesim failed on $1" >&2; exit 1; }
    e=$(date +%s.%N)
    t=$(awk -v s="$s" -v e="$e" 'BEGIN { printf "%.6f", e - s }')
    if [ -z "$best" ] || awk -v t="$t" -v b="$best" 'BEGIN { exit !(t < b) }'; then best=$t; fi
  done
  echo "$best"
}
with=$(best_s "$work/turns.script")
without=$(best_s "$work/none.script")
turn_ms=$(awk -v a="$with" -v b="$without" -v n="$turns" 'BEGIN { printf "%.2f", 1000 * (a - b) / n }')

s=$(date +%s.%N)
for _ in 1 2 3 4 5 6 7 8 9 10; do
  pdftoppm -r 72 -scale-to-x 320 -scale-to-y -1 -f 10 -l 10 -singlefile -png "$work/twenty.pdf" "$work/page" >/dev/null
done
e=$(date +%s.%N)
pdftoppm_ms=$(awk -v s="$s" -v e="$e" 'BEGIN { printf "%.2f", 1000 * (e - s) / 10 }')

echo "turn_ms $turn_ms"
echo "pdftoppm_ms $pdftoppm_ms"
