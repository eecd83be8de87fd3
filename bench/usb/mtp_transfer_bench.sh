#!/usr/bin/env bash
# A 16 MB file through the phone's MTP handlers both ways, beside the mass-storage export
# writing the same file, all in one phonesim run:
#   export_write_mb_s  the anchor: host MB/s of mcopy putting the file into the exported volume
#                      (FUSE, every block a WRITE(10) through the phone)
#   mtp_put_mb_s       host MB/s of `pc mtp put` (SendObjectInfo, SendObject) into "Media player"
#   mtp_get_mb_s       host MB/s of `pc mtp get` of it back (compared with the source)
#   sim_put_mb_s, sim_get_mb_s   the same two in simulated time
#
#   bench/usb/mtp_transfer_bench.sh [PHONESIM]     (default build/sim/phonesim)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
phonesim=${1:-$root/build/sim/phonesim}
. "$root/bench/usb/ums_export.sh" 16
stamp="date +%s.%N >> $work/times.txt"

cat > "$work/transfer.script" <<SCRIPT
$export_lun0
host beside "$stamp; MTOOLS_SKIP_CHECK=1 mcopy -i $work/mnt/lun0p1 $work/blob.bin ::blob.bin; $stamp" 600000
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
pc "mtp get 1 $work/back.bin"
until "\[PC\] mtp get: 16777216 bytes" 600000
host "$stamp; cmp $work/blob.bin $work/back.bin"
until "never printed: the last lines show the transfers' simulated times" 1
SCRIPT
"$phonesim" --data "$work/data" --uart0 pty --uart1 none --display none --audio none \
  --script "$work/transfer.script" > "$work/out.txt" 2>&1 || true
[ "$(wc -l < "$work/times.txt")" = 5 ] || { tail -20 "$work/out.txt"; exit 1; }
mapfile -t t < "$work/times.txt"
# Simulated times of the put's announcement, its data's end and the get's end.
sim_of() { grep -a "$1" "$work/out.txt" | tail -1 | sed 's/^ *\[ *\([0-9.]*\)\].*/\1/'; }
s0=$(sim_of '\[PC\] mtp put: 0x2001')
s1=$(sim_of '\[PC\] mtp send: 0x2001')
s2=$(sim_of '\[PC\] mtp get: 16777216 bytes')
awk -v e0="${t[0]}" -v e1="${t[1]}" -v p0="${t[2]}" -v p1="${t[3]}" -v g1="${t[4]}" \
    -v s0="$s0" -v s1="$s1" -v s2="$s2" 'BEGIN {
  ex = 16 / (e1 - e0); put = 16 / (p1 - p0); get = 16 / (g1 - p1)
  printf "export_write_mb_s %.1f\nmtp_put_mb_s %.1f\nmtp_get_mb_s %.1f\nsim_put_mb_s %.1f\nsim_get_mb_s %.1f\n",
         ex, put, get, 16 / (s1 - s0), 16 / (s2 - s1)
  printf "figure mtp_16MB: put_mb_s=%.1f get_mb_s=%.1f beside export_write_mb_s=%.1f; sim_put_mb_s=%.1f sim_get_mb_s=%.1f\n",
         put, get, ex, 16 / (s1 - s0), 16 / (s2 - s1)
}'
