#!/bin/sh
# Every picture and sound the firmware names (BMP_... and BIN_... identifiers in its sources)
# must be in the generated index, or the firmware would not build or would show nothing.
#   check_names.sh ROOT INDEX_HEADER
root=$1 index=$2
[ -r "$index" ] || { echo "no index at $index"; exit 1; }
defined=$(grep -oE '^ *(BMP|BIN)_[A-Z0-9_]+' "$index" | tr -d ' ' | sort -u)
# Identifiers only: not part of a longer name, not inside a string.
used=$(cd "$root" && for d in base drivers QNV5 NUCLEUS FSDB MsgRouter UIFramework Apps Startup VOZarod usb \
                               SerialKeyServer; do
         [ -d "$d" ] && grep -rhoP --include='*.cpp' --include='*.h' --include='*.inc' \
           '(?<![A-Za-z0-9_"])(BMP|BIN)_[A-Z0-9_]+(?![A-Za-z0-9_"])' "$d"
       done | sort -u | grep -vxE 'BMP_(DATA|FILE)')  # the image service's format words, no pictures
[ -n "$defined" ] || { echo "the index defines no names"; exit 1; }
missing=$(printf '%s\n' "$used" | grep -v '^$' | grep -vxF "$defined")
if [ -n "$missing" ]; then
  echo "named by the firmware but missing from the resource image's index:"
  printf '  %s\n' $missing
  exit 1
fi
echo "$(printf '%s\n' "$used" | grep -c .) names used, all in the index"
