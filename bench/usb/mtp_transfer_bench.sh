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
# Each transfer and the anchor go ROUNDS times (default 3); the figures are each one's best
# round, which a busy host disturbs least.
#
#   bench/usb/mtp_transfer_bench.sh [PHONESIM]     (default build/sim/phonesim)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
phonesim=${1:-$root/build/sim/phonesim}
rounds=${ROUNDS:-3}
. "$root/bench/usb/ums_export.sh" 16
export MTOOLS_SKIP_CHECK=1
stamp="date +%s.%N >> $work/times.txt"
lun=$work/mnt/lun0p1

{
  echo "$export_lun0"
  for r in $(seq "$rounds"); do
    echo "host beside \"$stamp; mcopy -i $lun $work/blob.bin ::blob$r.bin; $stamp\" 600000"
    echo "host beside \"$stamp; mcopy -i $lun ::blob$r.bin $work/ums-back$r.bin; $stamp\" 600000"
  done
  cat <<SCRIPT
pc unplug
until "\[PC\] cable out" 5000
run 5000
pc plug
modem console "usb mode mtp"
until "\[PC\] configured: " 20000
pc "mtp open"
until "\[PC\] mtp open: 0x2001" 5000
debug-mask 0x00000000
SCRIPT
  for r in $(seq "$rounds"); do
    handle=$(printf '0x%08X' "$r")
    cat <<SCRIPT
host "$stamp"
pc "mtp put $work/blob.bin 0x00010001 0xFFFFFFFF put$r.bin"
until "\[PC\] mtp put: 0x2001 0x00010001 0xFFFFFFFF $handle" 20000
until "\[PC\] mtp send: 0x2001" 600000
host "$stamp"
pc "mtp get $r $work/mtp-back$r.bin"
until "\[PC\] mtp get: 16777216 bytes" 600000
host "$stamp"
SCRIPT
  done
  echo 'until "never printed: the last lines show the transfers'"'"' simulated times" 1'
} > "$work/transfer.script"
"$phonesim" --data "$work/data" --uart0 pty --uart1 none --display none --audio none \
  --script "$work/transfer.script" > "$work/out.txt" 2>&1 || true
[ "$(wc -l < "$work/times.txt")" = $((7 * rounds)) ] || { tail -20 "$work/out.txt"; exit 1; }
for r in $(seq "$rounds"); do
  for f in ums-back$r.bin mtp-back$r.bin; do
    cmp "$work/blob.bin" "$work/$f" || { echo "mtp_transfer_bench: $f differs"; exit 1; }
  done
done

# The anchor: the same volume, copied out of the phone's flash, with the host's mcopy.
dd if="$work/data/flash.img" of="$work/a.img" bs=512 skip=122881 count=716800 status=none
for r in $(seq "$rounds"); do
  date +%s.%N >> "$work/local.txt"
  mcopy -i "$work/a.img" "$work/blob.bin" ::local$r.bin
  date +%s.%N >> "$work/local.txt"
  mcopy -i "$work/a.img" ::local$r.bin "$work/local-back.bin"
  date +%s.%N >> "$work/local.txt"
  cmp "$work/blob.bin" "$work/local-back.bin"
done

# Simulated times of the last put's announcement, its data's end and the get's end.
sim_of() { grep -a "$1" "$work/out.txt" | tail -1 | sed 's/^ *\[ *\([0-9.]*\)\].*/\1/'; }
s0=$(sim_of '\[PC\] mtp put: 0x2001')
s1=$(sim_of '\[PC\] mtp send: 0x2001')
s2=$(sim_of '\[PC\] mtp get: 16777216 bytes')
awk -v rounds="$rounds" -v s0="$s0" -v s1="$s1" -v s2="$s2" '
  function least(a, b) { return a == "" || b < a ? b : a }
  FILENAME ~ /times.txt$/ { t[n++] = $1; next }
  { l[m++] = $1 }
  END {
    for (r = 0; r < rounds; r++) {
      uw = least(uw, t[4 * r + 1] - t[4 * r]); ur = least(ur, t[4 * r + 3] - t[4 * r + 2])
      b = 4 * rounds + 3 * r
      put = least(put, t[b + 1] - t[b]); get = least(get, t[b + 2] - t[b + 1])
      lw = least(lw, l[3 * r + 1] - l[3 * r]); lr = least(lr, l[3 * r + 2] - l[3 * r + 1])
    }
    printf "ums_write_s %.3f\nums_read_s %.3f\nmtp_put_s %.3f\nmtp_get_s %.3f\n", uw, ur, put, get
    printf "local_write_s %.3f\nlocal_read_s %.3f\n", lw, lr
    printf "sim_put_mb_s %.1f\nsim_get_mb_s %.1f\n", 16 / (s1 - s0), 16 / (s2 - s1)
    printf "figure usb_fast_ums_16MB: write_s=%.3f (%.1fx local mcopy %.3f) read_s=%.3f (%.1fx local mcopy %.3f)\n",
           uw, uw / lw, lw, ur, ur / lr, lr
    printf "figure usb_fast_mtp_16MB: put_s=%.3f (%.1fx local mcopy %.3f) get_s=%.3f (%.1fx local mcopy %.3f)\n",
           put, put / lw, lw, get, get / lr, lr
  }' "$work/times.txt" "$work/local.txt"
