#!/usr/bin/env bash
# The phone's storage through the PC's FUSE export of a mass-storage unit, with the host's own
# copy beside it in the same run:
#   export_write_mb_s  host MB/s of dd writing 64 MB into the exported volume (fsync at the end)
#   export_read_mb_s   host MB/s of dd reading the same 64 MB back
#   mcopy_local_mb_s   the anchor, same run: mcopy of a 64 MB file onto a local FAT image
#   sim_read_mb_s      simulated MB/s of the PC's READ(10) run of 64 MB (pc read)
#
#   bench/usb/ums_export_bench.sh [PHONESIM]     (default build/sim/phonesim)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
phonesim=${1:-$root/build/sim/phonesim}
. "$root/bench/usb/ums_export.sh" 64

# The host's own copy: mcopy onto a fresh local FAT image.
mkfs.fat -C "$work/local.img" $((128 << 10)) > /dev/null
t0=$(date +%s.%N)
MTOOLS_SKIP_CHECK=1 mcopy -i "$work/local.img" "$work/blob.bin" ::blob.bin
t1=$(date +%s.%N)
mcopy_s=$(awk "BEGIN { print $t1 - $t0 }")

# Through the phone: 64 MB into the volume's second half and back, timed by the host program.
cat > "$work/export.script" <<SCRIPT
$export_lun0
host "a=\$(date +%s.%N); dd if=$work/blob.bin of=$work/mnt/lun0p1 bs=64k seek=2048 conv=notrunc,fsync status=none; b=\$(date +%s.%N); dd if=$work/mnt/lun0p1 of=$work/back.bin bs=64k skip=2048 count=1024 status=none; c=\$(date +%s.%N); cmp $work/blob.bin $work/back.bin && echo \"\$a \$b \$c\" > $work/times.txt"
pc lsusb
pc "read 0 262144 131072 $work/read.bin"
until "\[PC\] read 131072 blocks" 600000
until "never printed: the last lines show the read's simulated times" 1
SCRIPT
"$phonesim" --data "$work/data" --uart0 pty --uart1 none --display none --audio none \
  --script "$work/export.script" > "$work/out.txt" 2>&1 || true
read -r a b c < "$work/times.txt"
write_s=$(awk "BEGIN { print $b - $a }")
read_s=$(awk "BEGIN { print $c - $b }")
# The simulated times of the lsusb answer and of the read's end, from the run's last lines.
t_start=$(grep -a '\[PC\] Bus 001' "$work/out.txt" | tail -1 | sed 's/^ *\[ *\([0-9.]*\)\].*/\1/')
t_end=$(grep -a '\[PC\] read 131072 blocks' "$work/out.txt" | tail -1 | sed 's/^ *\[ *\([0-9.]*\)\].*/\1/')
awk -v w="$write_s" -v r="$read_s" -v m="$mcopy_s" -v s0="$t_start" -v s1="$t_end" 'BEGIN {
  printf "export_write_mb_s %.1f\nexport_read_mb_s %.1f\nmcopy_local_mb_s %.1f\nsim_read_mb_s %.1f\n",
         64 / w, 64 / r, 64 / m, 64 / (s1 - s0)
}'
