#!/bin/sh
# The order rule must catch an include of a higher folder from any folder, quoted or
# bracketed, and let includes of the same or a lower rank through; it must also catch a listed
# exception that no longer occurs. A copy of the firmware's sources and of the list passes as
# it is; each planted include at the top of a file fails and is named with its file, and the
# copy with one listed include taken out of its file fails and names that line of the list.
# Usage: planted_order_test.sh ROOT
set -u
root=$1
check=$(cd "$(dirname "$0")" && pwd)/check_layers.sh
list=$(cd "$(dirname "$0")" && pwd)/upward_exceptions.txt
tmp=$(mktemp -d) || exit 2
trap 'rm -rf "$tmp"' EXIT

. "$(cd "$(dirname "$0")" && pwd)/firmware_copy.sh"
copy_firmware "$root" "$tmp/tree" || exit 2
cp "$list" "$tmp/list" || exit 2
export LAYERING_EXCEPTIONS="$tmp/list"

fail() { echo "planted order: $*"; exit 1; }

out=$(sh "$check" order "$tmp/tree") || fail "the unchanged copy fails: $out"

# plant TARGET LINE EXPECTED: with LINE at the top of TARGET the rule fails and prints EXPECTED,
# or passes when EXPECTED is empty.
plant() {
  target=$1 planted=$2 expected=$3
  [ -f "$tmp/tree/$target" ] || fail "no $target in the copy"
  cp "$tmp/tree/$target" "$tmp/saved"
  { echo "$planted"; cat "$tmp/saved"; } > "$tmp/tree/$target"
  out=$(sh "$check" order "$tmp/tree")
  rc=$?
  cp "$tmp/saved" "$tmp/tree/$target"
  if [ -z "$expected" ]; then
    [ "$rc" -eq 0 ] || fail "$target: $planted is not upward, yet the rule fails: $out"
    return
  fi
  [ "$rc" -eq 1 ] || fail "$target: exit status $rc with $planted, expected 1"
  echo "$out" | grep -qxF "upward include: $expected" || fail "$target: not named in: $out"
}

# Upward, one per step of the order, quoted and bracketed.
plant base/base/panic.cpp '#include "NUCLEUS/plus_specific/board_port.h"' \
      'base/base/panic.cpp: "NUCLEUS/plus_specific/board_port.h"'
plant base/base/key.cpp '#include "drivers/lcd/lcd.h"' 'base/base/key.cpp: "drivers/lcd/lcd.h"'
plant base/GLib/bmp_holder.h '  #  include <UIFramework/inc/grafix_wnd.h>' \
      'base/GLib/bmp_holder.h: "UIFramework/inc/grafix_wnd.h"'
plant NUCLEUS/plus_specific/int.cpp '#include <drivers/lcd/lcd.h>' \
      'NUCLEUS/plus_specific/int.cpp: "drivers/lcd/lcd.h"'
plant NUCLEUS/plus_specific/board_port.h '#include "QNV5/API/qnv5.h"' \
      'NUCLEUS/plus_specific/board_port.h: "QNV5/API/qnv5.h"'
plant drivers/lcd/lcd.cpp '#include "Apps/Common/inc/app_interface.h"' \
      'drivers/lcd/lcd.cpp: "Apps/Common/inc/app_interface.h"'
plant MsgRouter/src/msg_router.cpp '#include "VOZarod/src/movie_engine.h"' \
      'MsgRouter/src/msg_router.cpp: "VOZarod/src/movie_engine.h"'
plant VOZarod/src/mov_ctrl.cpp '#include "BRISVEL/camera/CamVClip.h"' \
      'VOZarod/src/mov_ctrl.cpp: "BRISVEL/camera/CamVClip.h"'
plant VOZarod/src/mov_ctrl.cpp '#include "usb/ums_mtp.h"' 'VOZarod/src/mov_ctrl.cpp: "usb/ums_mtp.h"'
plant UIFramework/src/Window/task.cpp '#include <Apps/AppMgr/inc/app_msg_task.h>' \
      'UIFramework/src/Window/task.cpp: "Apps/AppMgr/inc/app_msg_task.h"'
plant Apps/Camera/src/CameraCommonImpl.cpp '#include "Startup/startup.h"' \
      'Apps/Camera/src/CameraCommonImpl.cpp: "Startup/startup.h"'
plant Apps/Camera/src/CameraCommonImpl.cpp '#include "SerialKeyServer/inc/SerialKeyServerTask.h"' \
      'Apps/Camera/src/CameraCommonImpl.cpp: "SerialKeyServer/inc/SerialKeyServerTask.h"'
# Not upward: the same rank, a lower one, base/ through its own root, a file of its own folder.
plant usb/ums_mtp.cpp '#include "VOZarod/src/movie_engine.h"' ''
plant usb/ums_mtp.cpp '#include "BRISVEL/camera/CI_Camera.h"' ''
plant BRISVEL/camera/CI_Capture.cpp '#include "usb/ums_mtp.h"' ''
plant Apps/Camera/src/CameraCommonImpl.cpp '#include "UIFramework/inc/task.h"' ''
plant drivers/lcd/lcd.cpp '#include "DBGUTL/debug.h"' ''
plant NUCLEUS/plus_specific/int.cpp '#include "base/SysUtil/ARM4Parser.h"' ''
plant NUCLEUS/plus_specific/int.cpp '#include "DBGUTL/debug.h"' ''
plant UIFramework/src/Window/task.cpp '#include "grafix_wnd.h"' ''
plant Startup/startup.cpp '#include "SerialKeyServer/inc/SerialKeyServerTask.h"' ''

# A listed include taken out of its file: that line of the list is reported as gone.
first=$(sed -e 's/[[:space:]]*#.*//' -e '/^[[:space:]]*$/d' "$tmp/list" | head -n 1)
if [ -n "$first" ]; then
  file=${first%%: *}
  inc=$(echo "$first" | sed -E 's/^[^:]+: "(.*)"$/\1/')
  grep -vE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]$inc[\">]" "$tmp/tree/$file" > "$tmp/cut"
  cp "$tmp/cut" "$tmp/tree/$file"
  out=$(sh "$check" order "$tmp/tree")
  [ $? -eq 1 ] || fail "$first taken out: the rule passes"
  echo "$out" | grep -qxF "listed but gone: $first" || fail "$first taken out: not named in: $out"
fi
echo "planted order: every planted include and the lost exception were caught"
