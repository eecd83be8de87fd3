#!/bin/sh
# The circles rule must catch an include circle between two top-level folders, whether the
# folders are of different ranks or of one, and only a circle: an include of the same folder,
# of the platform or of a lower folder that does not lead back passes. It must also catch a
# listed circle that no longer occurs. A copy of the firmware's sources and of the list passes
# as it is; each planted include (or pair of them) at the top of files makes the rule fail and
# name a circle that holds both planted folders.
# Usage: planted_circle_test.sh ROOT
set -u
root=$1
check=$(cd "$(dirname "$0")" && pwd)/check_layers.sh
list=$(cd "$(dirname "$0")" && pwd)/circle_exceptions.txt
tmp=$(mktemp -d) || exit 2
trap 'rm -rf "$tmp"' EXIT

. "$(cd "$(dirname "$0")" && pwd)/firmware_copy.sh"
copy_firmware "$root" "$tmp/tree" || exit 2
cp "$list" "$tmp/list" || exit 2
export LAYERING_CIRCLES="$tmp/list"

fail() { echo "planted circle: $*"; exit 1; }

out=$(sh "$check" circles "$tmp/tree") || fail "the unchanged copy fails: $out"

# put TARGET LINE: LINE at the top of TARGET (the original kept in TARGET.saved).
put() {
  [ -f "$tmp/tree/$1" ] || fail "no $1 in the copy"
  cp "$tmp/tree/$1" "$tmp/tree/$1.saved"
  { echo "$2"; cat "$tmp/tree/$1.saved"; } > "$tmp/tree/$1"
}
restore() { mv "$tmp/tree/$1.saved" "$tmp/tree/$1"; }

# expect A B: the rule fails and names a circle holding folders A and B.
expect() {
  out=$(sh "$check" circles "$tmp/tree")
  rc=$?
  [ "$rc" -eq 1 ] || fail "$3: exit status $rc, expected 1"
  echo "$out" | awk -v a="$1" -v b="$2" '
    /^include circle: / { x = y = 0; for (i = 3; i <= NF; i++) { x += $i == a; y += $i == b }
                          if (x && y) found = 1 }
    END { exit !found }' || fail "$3: no circle of $1 and $2 in: $out"
}
passes() {
  out=$(sh "$check" circles "$tmp/tree") || fail "$1: the rule fails: $out"
}

# Two folders of different ranks: a driver including an application, quoted and bracketed.
for planted in '#include "Apps/Common/inc/app_interface.h"' \
               '  #  include <Apps/Common/inc/app_interface.h>'; do
  put drivers/lcd/lcd.cpp "$planted"
  expect Apps drivers "drivers/lcd/lcd.cpp with $planted"
  restore drivers/lcd/lcd.cpp
done
# The bottom two folders: the base reaching the board port's glue, which includes the base.
put base/base/panic.cpp '#include "NUCLEUS/plus_specific/board_port.h"'
expect NUCLEUS base "base/base/panic.cpp with the board port"
restore base/base/panic.cpp
# The base reaching the serial shell, which includes the base through its own roots too.
put base/base/key.cpp '#include "SerialKeyServer/inc/SerialKeyServerTask.h"'
expect SerialKeyServer base "base/base/key.cpp with the serial shell"
restore base/base/key.cpp
# Two folders of one rank: each include alone passes, both make a circle.
put usb/ums_mtp.cpp '#include "BRISVEL/camera/CI_Camera.h"'
passes "usb/ums_mtp.cpp with the camera alone"
put BRISVEL/camera/CI_Capture.cpp '#include "usb/ums_mtp.h"'
expect BRISVEL usb "the camera and the USB layer including each other"
restore BRISVEL/camera/CI_Capture.cpp
restore usb/ums_mtp.cpp
# The modem link reaching the USB layer above it.
put MsgRouter/src/msg_router.cpp '#include "usb/ums_mtp.h"'
expect MsgRouter usb "MsgRouter/src/msg_router.cpp with the USB layer"
restore MsgRouter/src/msg_router.cpp
# No circle: the folder itself, the platform, a lower folder that does not lead back.
put drivers/lcd/lcd.cpp '#include "drivers/video/osd.h"'
put Apps/Camera/src/CameraCommonImpl.cpp '#include "platform/nucleus/nucleus.h"'
put Startup/startup.cpp '#include "usb/ums_mtp.h"'
passes "includes that close no circle"
restore Startup/startup.cpp
restore Apps/Camera/src/CameraCommonImpl.cpp
restore drivers/lcd/lcd.cpp

# The base reached only through its own roots ("GLib/..."), in a tree of two files.
mkdir -p "$tmp/small/base/GLib" "$tmp/small/base/base" "$tmp/small/Startup"
echo '#include "GLib/bmp_holder.h"' > "$tmp/small/Startup/startup.cpp"
echo '#include "Startup/startup.h"' > "$tmp/small/base/base/key.cpp"
: > "$tmp/none"
out=$(LAYERING_CIRCLES="$tmp/none" sh "$check" circles "$tmp/small")
[ $? -eq 1 ] && echo "$out" | grep -qxF "include circle: Startup base" ||
  fail "a circle through the base's own roots not named in: $out"

# A listed circle that does not occur.
echo "Apps UIFramework" >> "$tmp/list"
out=$(sh "$check" circles "$tmp/tree")
[ $? -eq 1 ] || fail "a listed circle that does not occur passes"
echo "$out" | grep -qxF "listed but gone: Apps UIFramework" || fail "the gone circle not named in: $out"
echo "planted circle: every planted circle and the gone one were caught"
