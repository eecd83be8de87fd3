#!/bin/sh
# The links rule must catch a reference of a lower folder's object to a symbol that only a
# higher folder's object defines, a function or a variable alike, and let through a reference
# to the same rank, to a lower one, and to a symbol a lower folder defines too; it must also
# catch a listed reference that no longer occurs. The firmware's objects and the list pass as
# they are; small objects planted beside them, compiled here and laid out as the build lays
# out the firmware's, make the rule fail and be named with their source.
# Usage: planted_link_test.sh OBJECT_LIST SOURCE_FOLDER CXX
set -u
objects=$1
srcdir=$2
cxx=$3
here=$(cd "$(dirname "$0")" && pwd)
check=$here/check_links.sh
tmp=$(mktemp -d) || exit 2
trap 'rm -rf "$tmp"' EXIT

cp "$here/link_exceptions.txt" "$tmp/list" || exit 2
export LINK_EXCEPTIONS="$tmp/list"

fail() { echo "planted link: $*"; exit 1; }

out=$(sh "$check" "$objects" "$srcdir") || fail "the firmware's own objects fail: $out"

# object SOURCE TEXT: compiles TEXT as SOURCE (a path from the top of the tree) where the build
# would keep its object, and prints that object's path.
object() {
  dir=$tmp/CMakeFiles/firmware.dir/__/$(dirname "$1")
  mkdir -p "$dir" "$tmp/src/$(dirname "$1")" || exit 2
  echo "$2" > "$tmp/src/$1"
  "$cxx" -c -x c++ -o "$dir/$(basename "$1").o" "$tmp/src/$1" || fail "cannot compile $1"
  echo "$dir/$(basename "$1").o"
}

above=$(object Apps/planted_above.cpp 'void PlantedAbove() {}
extern "C" { int planted_word = 1; }')
both_high=$(object Apps/planted_both.cpp 'void PlantedBoth() {}')
both_low=$(object base/planted_both.cpp 'void PlantedBoth() {}')
camera=$(object BRISVEL/planted_camera.cpp 'void PlantedCamera() {}')

# run EXTRA...: the rule over the firmware's objects and the planted ones given.
run() {
  { cat "$objects"; for o in "$@"; do echo "$o"; done; } > "$tmp/objects"
  out=$(sh "$check" "$tmp/objects" "$srcdir")
  rc=$?
}

# Upward: a call and a variable, from the bottom, the middle and just below the top.
for case in 'drivers/planted_call.cpp|void PlantedAbove(); void f() { PlantedAbove(); }|PlantedAbove()' \
            'base/base/planted_call.cpp|void PlantedAbove(); void f() { PlantedAbove(); }|PlantedAbove()' \
            'NUCLEUS/planted_read.cpp|extern "C" int planted_word; int g() { return planted_word; }|planted_word' \
            'UIFramework/planted_read.cpp|extern "C" int planted_word; int g() { return planted_word; }|planted_word'; do
  source=${case%%|*}; rest=${case#*|}; text=${rest%|*}; symbol=${rest##*|}
  caller=$(object "$source" "$text")
  run "$above" "$caller"
  [ "$rc" -eq 1 ] || fail "$source: exit status $rc, expected 1"
  echo "$out" | grep -qxF "upward call: $source: $symbol" || fail "$source: not named in: $out"
done

# Not upward: from above, from the same folder, from the same rank, and to a symbol a lower
# folder defines too.
run "$above" "$(object Startup/planted_call.cpp 'void PlantedAbove(); void f() { PlantedAbove(); }')" \
    "$(object Apps/planted_call.cpp 'void PlantedAbove(); void f() { PlantedAbove(); }')" \
    "$camera" "$(object usb/planted_call.cpp 'void PlantedCamera(); void f() { PlantedCamera(); }')" \
    "$both_high" "$both_low" "$(object drivers/planted_both.cpp 'void PlantedBoth(); void f() { PlantedBoth(); }')"
[ "$rc" -eq 0 ] || fail "references that are not upward fail: $out"

# A listed reference whose object is gone: that line of the list is reported.
first=$(sed -e 's/^[[:space:]]*#.*//' -e '/^[[:space:]]*$/d' "$tmp/list" | head -n 1)
if [ -n "$first" ]; then
  source=${first%%: *}
  grep -vE "/CMakeFiles/[^/]+\.dir/(\./|__/)*${source#"$srcdir"/}\.o$" "$objects" > "$tmp/objects"
  [ "$(wc -l < "$tmp/objects")" -lt "$(wc -l < "$objects")" ] || fail "no object of $source"
  out=$(sh "$check" "$tmp/objects" "$srcdir")
  [ $? -eq 1 ] || fail "$source taken out: the rule passes"
  echo "$out" | grep -qxF "listed but gone: $first" || fail "$source taken out: not named in: $out"
fi
# A listed reference that stops occurring, planted so that the case holds with the list empty:
# listed, its call passes; with its object gone, that line of the list is reported.
listed=$(object drivers/planted_listed.cpp 'void PlantedAbove(); void h() { PlantedAbove(); }')
echo "drivers/planted_listed.cpp: PlantedAbove()" >> "$tmp/list"
run "$above" "$listed"
[ "$rc" -eq 0 ] || fail "a listed upward reference fails: $out"
run "$above"
[ "$rc" -eq 1 ] || fail "a listed reference gone: the rule passes"
echo "$out" | grep -qxF "listed but gone: drivers/planted_listed.cpp: PlantedAbove()" ||
  fail "a listed reference gone: not named in: $out"
echo "planted link: every planted upward reference and the lost exception were caught"
