#!/bin/sh
# The order of the firmware's folders at link time: an object of a folder refers to no symbol
# that only a folder of higher rank defines (the rank table of folders.sh). The include rule
# cannot see such a call: a header below may declare a function that a folder above defines,
# and the call goes up all the same. Calls that must go up go through a table the start-up
# installs instead.
#
# The firmware builds into one library; its objects are read with nm, each counted to the
# folder of its source (CMake keeps an object at the source's path below the library's object
# folder, "__" standing for ".."). A reference counts as upward when no folder of its own rank
# or lower defines the symbol and a higher one does; a symbol the firmware does not define
# (the kernel's, the library's) is no concern here. Every upward reference is printed as
# "source: symbol" (demangled), and fails unless it stands in link_exceptions.txt; a listed
# line that no longer occurs fails too, so the list only shrinks.
# Usage: check_links.sh OBJECT_LIST SOURCE_FOLDER
#   OBJECT_LIST    the library's objects, one path a line
#   SOURCE_FOLDER  the folder of the library's own CMakeLists.txt, from the top of the tree
set -u
list=$1
srcdir=$2
here=$(cd "$(dirname "$0")" && pwd)
# The list of upward references still left; LINK_EXCEPTIONS names another (the planted test's).
exceptions=${LINK_EXCEPTIONS:-$here/link_exceptions.txt}
. "$here/folders.sh"
NM=${NM:-nm}
CXXFILT=${CXXFILT:-c++filt}

[ -r "$list" ] || { echo "check_links: no object list $list" >&2; exit 2; }
objects=$(grep -v '^[[:space:]]*$' "$list")
[ -n "$objects" ] || { echo "check_links: $list names no object" >&2; exit 2; }
for o in $objects; do
  [ -f "$o" ] || { echo "check_links: $o is missing (build the tree first)" >&2; exit 2; }
done

# One "source type symbol" line per external symbol of every object: U for a reference (weak
# ones too), D for a definition.
table=$(printf '%s\n' "$objects" | xargs "$NM" -A -P --extern-only) || exit 2
found=$(printf '%s\n' "$table" |
  awk -v srcdir="$srcdir" -v ranks="$ranks" '
    BEGIN {
      n = split(ranks, lines, "\n")
      for (i = 1; i <= n; i++) { split(lines[i], f, " "); rank[f[1]] = f[2] }
    }
    # The source of an object: its path below "CMakeFiles/NAME.dir/" read from srcdir, less ".o".
    function source(object,   rel, n, parts, out, i, k) {
      rel = object
      sub(/:$/, "", rel)
      sub(/^.*\/CMakeFiles\/[^\/]+\.dir\//, "", rel)
      sub(/\.o$/, "", rel)
      n = split(srcdir "/" rel, parts, "/")
      k = 0
      for (i = 1; i <= n; i++) {
        if (parts[i] == "__" || parts[i] == "..") { if (k > 0) k--; continue }
        if (parts[i] == "" || parts[i] == ".") continue
        out[++k] = parts[i]
      }
      rel = out[1]
      for (i = 2; i <= k; i++) rel = rel "/" out[i]
      return rel
    }
    {
      src = source($1); top = src; sub(/\/.*/, "", top)
      if (!(top in rank)) next
      sym = $2; type = $3
      if (type == "U" || type == "w" || type == "v") {
        refs[++nrefs] = src; refsym[nrefs] = sym; reftop[nrefs] = top
      } else if (!(sym in lowest) || rank[top] < lowest[sym]) {
        lowest[sym] = rank[top]
      }
    }
    END {
      for (i = 1; i <= nrefs; i++) {
        sym = refsym[i]
        if (!(sym in lowest) || lowest[sym] <= rank[reftop[i]]) continue
        print refs[i] "\t" sym
      }
    }' |
  sort -u | "$CXXFILT" | sed 's/\t/: /')

listed=$(sed -e 's/^[[:space:]]*#.*//' -e '/^[[:space:]]*$/d' "$exceptions" 2>/dev/null | sort -u)
unlisted=$(printf '%s\n' "$found" | grep -v '^$' | grep -vxF -e "${listed:-//}" |
  sed 's/^/upward call: /')
# A class's own data, its virtual table and type information, is referred to or not as the
# build decides (the Debug build's sanitizer checks dynamic types through it, and at -Og fewer
# constructions are folded away), so a listed line of it may be missing from one build.
gone=$(printf '%s\n' "$listed" | grep -v '^$' | grep -vxF -e "${found:-//}" |
  grep -vE ': (vtable|typeinfo|typeinfo name|VTT|construction vtable) for ' |
  sed 's/^/listed but gone: /')
bad=$(printf '%s\n%s\n' "$unlisted" "$gone" | grep -v '^$')
if [ -n "$bad" ]; then
  echo "layering: the links rule is broken by:"
  echo "$bad"
  exit 1
fi
echo "layering: the links rule holds ($(printf '%s\n' "$objects" | wc -l) objects)"
