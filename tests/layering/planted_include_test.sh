#!/bin/sh
# The engines rule must catch a header of the applications, the window framework or the
# start-up included from any folder it covers: the media engine, the camera's drivers, the
# board drivers, the USB layer and the modem link. A copy of their sources passes as it is;
# the same copy with one `#include "Apps/..."` (or UIFramework/, Startup/) planted
# at the top of a file fails, and names that file and line, also where the media library's
# tables and its data manager were once let through.
# Usage: planted_include_test.sh ROOT
set -u
root=$1
check=$(dirname "$0")/check_layers.sh
tmp=$(mktemp -d) || exit 2
trap 'rm -rf "$tmp"' EXIT

(cd "$root" && find VOZarod BRISVEL drivers usb MsgRouter \( -name '*.h' -o -name '*.cpp' \) -print |
  tar -cf - -T -) | (cd "$tmp" && tar -xf -) || exit 2

fail() { echo "planted include: $*"; exit 1; }

out=$(sh "$check" engines "$tmp") || fail "the unchanged copy fails: $out"

# plant TARGET LINE: the rule must fail on LINE at the top of TARGET and name it.
plant() {
  target=$1
  planted=$2
  [ -f "$tmp/$target" ] || fail "no $target in the copy"
  cp "$tmp/$target" "$tmp/saved"
  { echo "$planted"; cat "$tmp/saved"; } > "$tmp/$target"
  out=$(sh "$check" engines "$tmp")
  rc=$?
  cp "$tmp/saved" "$tmp/$target"
  [ "$rc" -eq 1 ] || fail "$target: exit status $rc with $planted, expected 1"
  echo "$out" | grep -qF "$target:1:$planted" || fail "$target: not named in: $out"
}

for target in VOZarod/src/mov_ctrl.cpp VOZarod/MMCodecMgr/MMCodecManager.cpp \
              BRISVEL/camera/CI_Capture.cpp drivers/TouchKey/tkey_msg.h \
              MsgRouter/src/FileMgr/watch_card.cpp drivers/video/tvout.cpp usb/ums_mtp.cpp \
              usb/mtp_upload.cpp usb/mtp_db_bridge.cpp MsgRouter/src/msg_router.cpp \
              MsgRouter/src/CommMgr/msg_processor.cpp MsgRouter/src/FileMgr/ipc_file_control.cpp \
              MsgRouter/src/FileMgr/file_manager.cpp; do
  for planted in '#include "Apps/MusicPlayer/AppEngine/MusicEngineTypes.h"' \
                 '  #  include <UIFramework/inc/grafix_wnd.h>' \
                 '#include "Startup/startup.h"'; do
    plant "$target" "$planted"
  done
done
for target in drivers/audio/audio_manager.cpp usb/mtp_upload.cpp usb/mtp_db_bridge.cpp \
              MsgRouter/src/FileMgr/file_manager.cpp MsgRouter/src/FileMgr/ipc_file_control.cpp; do
  plant "$target" '#include "Apps/DB/DBAccess.h"'
  plant "$target" '#include "Apps/Common/inc/DataManager.h"'
done
echo "planted include: every planted include was caught"
