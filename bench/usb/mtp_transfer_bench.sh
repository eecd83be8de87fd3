#!/usr/bin/env bash
# A 16 MB file through the phone's USB in `fast` time, both ways and both modes, all in one
# phonesim run, beside the host's own mcopy of the same file on a copy of the same volume:
#   ums_write_s, ums_read_s   mcopy into and out of the mass-storage export (FUSE, every block
#                             a WRITE(10) or READ(10) through the phone)
#   mtp_put_s, mtp_get_s      `pc mtp put` (SendObjectInfo, SendObject) into "Media player" and
#                             `pc mtp get` of it back (compared with the source)
#   local_write_s, local_read_s   the anchor: mcopy onto and off the phone's /a/, taken from
#                             flash.img after the run
#   sim_put_mb_s, sim_get_mb_s    the MTP transfers in simulated MB/s (what real time gives)
#
#   bench/usb/mtp_transfer_bench.sh [PHONESIM]     (default build/sim/phonesim)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
phonesim=${1:-$root/build/sim/phonesim}
. "$root/bench/usb/ums_export.sh" 16
export MTOOLS_SKIP_CHECK=1
stamp="date +%s.%N >> $work/times.txt"
lun=$work/mnt/lun0p1

cat > "$work/transfer.script" <<SCRIPT
$export_lun0
host beside "$stamp; mcopy -i $lun $work/blob.bin ::blob.bin; $stamp" 600000
host beside "$stamp; mcopy -i $lun ::blob.bin $work/ums-back.bin; $stamp" 600000
pc unplug
until "\[PC\] cable out" 5000
run 5000
pc plug
modem console "usb mode mtp"
until "\[PC\] configured: " 20000
pc "mtp open"
until "\[PC\] mtp open: 0x2001" 5000
debug-mask 0x00000000
host "$stamp"
pc "mtp put $work/blob.bin 0x00010001 0xFFFFFFFF blob.bin"
until "\[PC\] mtp put: 0x2001 0x00010001 0xFFFFFFFF 0x00000001" 20000
until "\[PC\] mtp send: 0x2001" 600000
host "$stamp"
pc "mtp get 1 $work/mtp-back.bin"
until "\[PC\] mtp get: 16777216 bytes" 600000
host "$stamp"
until "never printed: the last lines show the transfers' simulated times" 1
SCRIPT
"$phonesim" --data "$work/data" --uart0 pty --uart1 none --display none --audio none \
  --script "$work/transfer.script" > "$work/out.txt" 2>&1 || true
[ "$(wc -l < "$work/times.txt")" = 7 ] || { tail -20 "$work/out.txt"; exit 1; }
for f in ums-back.bin mtp-back.bin; do
  cmp "$work/blob.bin" "$work/$f" || { echo "mtp_transfer_bench: $f differs"; exit 1; }
done

# The anchor: the same volume, copied out of the phone's flash, with the host's mcopy.
dd if="$work/data/flash.img" of="$work/a.img" bs=512 skip=122881 count=716800 status=none
a=$(date +%s.%N)
mcopy -i "$work/a.img" "$work/blob.bin" ::local.bin
b=$(date +%s.%N)
mcopy -i "$work/a.img" ::local.bin "$work/local-back.bin"
c=$(date +%s.%N)
cmp "$work/blob.bin" "$work/local-back.bin"

mapfile -t t < "$work/times.txt"
# Simulated times of the put's announcement, its data's end and the get's end.
sim_of() { grep -a "$1" "$work/out.txt" | tail -1 | sed 's/^ *\[ *\([0-9.]*\)\].*/\1/'; }
s0=$(sim_of '\[PC\] mtp put: 0x2001')
s1=$(sim_of '\[PC\] mtp send: 0x2001')
s2=$(sim_of '\[PC\] mtp get: 16777216 bytes')
awk -v w0="${t[0]}" -v w1="${t[1]}" -v r0="${t[2]}" -v r1="${t[3]}" -v p0="${t[4]}" \
    -v p1="${t[5]}" -v g1="${t[6]}" -v la="$a" -v lb="$b" -v lc="$c" \
    -v s0="$s0" -v s1="$s1" -v s2="$s2" 'BEGIN {
  uw = w1 - w0; ur = r1 - r0; put = p1 - p0; get = g1 - p1; lw = lb - la; lr = lc - lb
  printf "ums_write_s %.3f\nums_read_s %.3f\nmtp_put_s %.3f\nmtp_get_s %.3f\n", uw, ur, put, get
  printf "local_write_s %.3f\nlocal_read_s %.3f\n", lw, lr
  printf "sim_put_mb_s %.1f\nsim_get_mb_s %.1f\n", 16 / (s1 - s0), 16 / (s2 - s1)
  printf "figure usb_fast_ums_16MB: write_s=%.3f (%.1fx local mcopy %.3f) read_s=%.3f (%.1fx local mcopy %.3f)\n",
         uw, uw / lw, lw, ur, ur / lr, lr
  printf "figure usb_fast_mtp_16MB: put_s=%.3f (%.1fx local mcopy %.3f) get_s=%.3f (%.1fx local mcopy %.3f)\n",
         put, put / lw, lw, get, get / lr, lr
}'
