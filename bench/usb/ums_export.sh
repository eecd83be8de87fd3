# What the USB scripts share, sourced once `root` and `phonesim` are set: a work folder with the
# export's mount point, let go and removed on exit; a random file of $1 MB in it, blob.bin; and
# in $export_lun0 the script lines that boot the phone, plug the PC in with the phone in
# mass-storage mode and mount LUN 0's FUSE export on $work/mnt.
work=$(mktemp -d)
cleanup() {
  umount -l "$work/mnt" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/mnt"
head -c $(($1 << 20)) /dev/urandom > "$work/blob.bin"
export_lun0=$(cat <<LINES
debug-mask 0x04000801
until "^\[INIT\] T_INIT done\$" 3000
run 3000
pc plug
modem console "usb mode ums"
until "\[PC\] configured: " 5000
pc "export 0 $work/mnt"
until "\[PC\] exported LUN 0" 5000
LINES
)
