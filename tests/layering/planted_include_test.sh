#!/bin/sh
# The engines rule must catch an application header included from the media engine or the
# camera's drivers. A copy of their sources passes as it is; the same copy with one
# `#include "Apps/..."` planted at the top of a file fails, and names that file and line.
# Usage: planted_include_test.sh ROOT
set -u
root=$1
check=$(dirname "$0")/check_layers.sh
tmp=$(mktemp -d) || exit 2
trap 'rm -rf "$tmp"' EXIT

(cd "$root" && find VOZarod BRISVEL \( -name '*.h' -o -name '*.cpp' \) -print | tar -cf - -T -) |
  (cd "$tmp" && tar -xf -) || exit 2

fail() { echo "planted include: $*"; exit 1; }

out=$(sh "$check" engines "$tmp") || fail "the unchanged copy fails: $out"

for target in VOZarod/src/mov_ctrl.cpp VOZarod/MMCodecMgr/MMCodecManager.cpp \
              BRISVEL/camera/CI_Capture.cpp; do
  [ -f "$tmp/$target" ] || fail "no $target in the copy"
  cp "$tmp/$target" "$tmp/saved"
  for planted in '#include "Apps/MusicPlayer/AppEngine/MusicEngineTypes.h"' \
                 '  #  include <Apps/Common/inc/grafix_wnd.h>'; do
    { echo "$planted"; cat "$tmp/saved"; } > "$tmp/$target"
    out=$(sh "$check" engines "$tmp")
    rc=$?
    [ "$rc" -eq 1 ] || fail "$target: exit status $rc with $planted, expected 1"
    echo "$out" | grep -qF "$target:1:$planted" || fail "$target: not named in: $out"
  done
  cp "$tmp/saved" "$tmp/$target"
done
echo "planted include: every planted include was caught"
