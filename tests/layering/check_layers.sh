#!/bin/sh
# The dependency rule of the tree, checked over the include lines of the sources:
#   firmware   the firmware reaches the platform only through its interfaces (the register
#              bus, the CPU's calls, the address model and the kernel's API) and the vendor
#              libraries' own headers; never a device model, the simulator or a test
#   platform   the platform (stand-ins, models, the modem side, the PC) includes no firmware
#   platform-folders  the platform's folders include each other without a cycle (the port
#              below the CPU, the CPU below the chip, the chip below the board and the kernel)
#   order      the firmware's top-level folders in their order (the rank table of folders.sh,
#              lowest first): a folder includes only folders of its own rank or lower. An
#              include of a higher folder fails unless it stands in upward_exceptions.txt; a
#              listed include that no longer occurs fails too, so the list only shrinks.
#   circles    no include circle joins two of the firmware's top-level folders: the folders
#              that reach each other through their includes (a folder-level strongly connected
#              set, counted over every include line, with base/'s own roots as base/) are
#              printed one set a line, and each must stand in circle_exceptions.txt; a listed
#              set that no longer occurs as it is written fails too, so that list only shrinks.
#   engines    the engines, the board drivers, the USB layer and the modem link sit below the
#              applications: nothing in their folders includes a header of Apps/, of the window
#              framework (UIFramework/) or of the start-up (Startup/) (an engine or
#              driver reports upwards through a listener or a call-back declared in its own
#              header, which the application implements or installs; what both sides share
#              lives down here). No include is let through.
#   platform-links  no library of the platform links the firmware (a platform library that
#              needs functions from its user declares them and lets the program link them)
# Prints every line that breaks the rule and fails when there is one.
# Usage: check_layers.sh firmware|platform|platform-folders|order|circles|engines|platform-links ROOT
set -u
rule=$1
root=$2
here=$(cd "$(dirname "$0")" && pwd)
# The order rule's list of upward includes; LAYERING_EXCEPTIONS names another (the planted test's).
exceptions=${LAYERING_EXCEPTIONS:-$here/upward_exceptions.txt}
# The circles rule's list of folder circles still left; LAYERING_CIRCLES names another.
circle_list=${LAYERING_CIRCLES:-$here/circle_exceptions.txt}
cd "$root" || exit 2

# The firmware's top-level folders and their order (folders.sh, which the link rule shares).
. "$here/folders.sh"

# The engines and drivers: the media engine, the camera's drivers, the file system, the board
# port's glue, the database core, the board drivers, the USB layer and the modem link.
engines="VOZarod BRISVEL QNV5 NUCLEUS FSDB drivers usb MsgRouter"

# The include lines of the C and C++ sources below the given folders (those that exist).
includes() {
  dirs=""
  for d in "$@"; do [ -d "$d" ] && dirs="$dirs $d"; done
  [ -n "$dirs" ] || return 0
  grep -rnE --include='*.h' --include='*.hpp' --include='*.c' --include='*.cpp' \
    '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' $dirs
}

case $rule in
  firmware)
    # Interfaces the firmware may use from the platform; every other header of these folders
    # belongs to a model or to the port's machinery.
    allowed='platform/(dm340/bus(_run)?|arm926/(cpu|iram|mmu)|port/addr|nucleus/nucleus)\.h"'
    forbidden='"(sim|tests|platform/(board|dm340|arm926|port|nucleus|dsp|modem|pchost))/'
    bad=$(includes $firmware | grep -E "$forbidden" | grep -vE "\"$allowed")
    ;;
  platform)
    # A firmware folder named from the root, or a folder of base/ named through its own root
    # ("DBGUTL/debug.h").
    tops=$(echo "$firmware" | tr ' ' '|')
    subs=$(cd base && ls -d */ 2>/dev/null | tr -d / | tr '\n' '|')
    bad=$(includes platform | grep -E "#[[:space:]]*include[[:space:]]*\"(${subs}${tops})/")
    ;;
  platform-folders)
    # One "from to" pair per folder-level include (and each folder to itself, so lone folders
    # count); tsort names the folders of a cycle.
    pairs=$(for d in platform/*/; do
      d=${d%/}; d=${d#platform/}
      echo "$d $d"
      includes "platform/$d" | sed -nE 's|.*#[[:space:]]*include[[:space:]]*"platform/([^/"]+)/.*|\1|p' |
        sort -u | sed "s|^|$d |"
    done)
    bad=$(echo "$pairs" | tsort 2>&1 >/dev/null)
    ;;
  order)
    # Every include of a higher folder as "file: \"include\"" (quoted or bracketed alike),
    # then the comparison with the list: an upward include not listed, or a listed one gone.
    subs=$(cd base && ls -d */ 2>/dev/null | tr -d / | tr '\n' ' ')
    found=$(for d in $firmware; do [ -d "$d" ] && echo "$d"; done |
      xargs -r grep -rnE --include='*.h' --include='*.hpp' --include='*.c' --include='*.cpp' \
        '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<][^">]+[">]' |
      sed -nE 's|^([^:]+):[0-9]+:[[:space:]]*#[[:space:]]*include[[:space:]]*["<]([^">]+)[">].*|\1 \2|p' |
      awk -v ranks="$ranks" -v subs="$subs" '
        BEGIN {
          n = split(ranks, lines, "\n")
          for (i = 1; i <= n; i++) { split(lines[i], f, " "); rank[f[1]] = f[2] }
          n = split(subs, s, " ")
          for (i = 1; i <= n; i++) if (!(s[i] in rank)) rank[s[i]] = rank["base"]
        }
        {
          file = $1; inc = $2
          split(file, a, "/"); split(inc, b, "/")
          if (!(a[1] in rank) || !(b[1] in rank) || b[2] == "") next
          if (rank[b[1]] > rank[a[1]]) printf "%s: \"%s\"\n", file, inc
        }' | sort -u)
    listed=$(sed -e 's/[[:space:]]*#.*//' -e '/^[[:space:]]*$/d' "$exceptions" 2>/dev/null | sort -u)
    unlisted=$(printf '%s\n' "$found" | grep -v '^$' | grep -vxF -e "$listed" | sed 's/^/upward include: /')
    [ -n "$listed" ] || unlisted=$(printf '%s\n' "$found" | grep -v '^$' | sed 's/^/upward include: /')
    gone=$(printf '%s\n' "$listed" | grep -v '^$' | grep -vxF -e "$found" | sed 's/^/listed but gone: /')
    [ -n "$found" ] || gone=$(printf '%s\n' "$listed" | grep -v '^$' | sed 's/^/listed but gone: /')
    bad=$(printf '%s\n%s\n' "$unlisted" "$gone" | grep -v '^$')
    ;;
  circles)
    # One "from to" pair per include of another top-level folder, then the sets of folders that
    # reach each other (the closure of the pairs over at most a few dozen folders), each set
    # in name order on one line.
    subs=$(cd base && ls -d */ 2>/dev/null | tr -d / | tr '\n' ' ')
    found=$(for d in $firmware; do [ -d "$d" ] && echo "$d"; done |
      xargs -r grep -rnE --include='*.h' --include='*.hpp' --include='*.c' --include='*.cpp' \
        '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<][^">]+[">]' |
      sed -nE 's|^([^/:]+)/[^:]*:[0-9]+:[[:space:]]*#[[:space:]]*include[[:space:]]*["<]([^/">]+)/[^">]+[">].*|\1 \2|p' |
      sort -u |
      awk -v firmware="$firmware" -v subs="$subs" '
        BEGIN {
          n = split(firmware, f, " ")
          for (i = 1; i <= n; i++) known[f[i]] = 1
          m = split(subs, s, " ")
          for (i = 1; i <= m; i++) if (!(s[i] in known)) alias[s[i]] = "base"
        }
        {
          a = $1; b = ($2 in alias) ? alias[$2] : $2
          if (!(a in known) || !(b in known) || a == b) next
          reach[a, b] = 1
        }
        END {
          for (k = 1; k <= n; k++) for (i = 1; i <= n; i++) if ((f[i], f[k]) in reach)
            for (j = 1; j <= n; j++) if ((f[k], f[j]) in reach) reach[f[i], f[j]] = 1
          for (i = 1; i <= n; i++) {
            set = f[i]
            for (j = 1; j <= n; j++)
              if (j != i && (f[i], f[j]) in reach && (f[j], f[i]) in reach) set = set " " f[j]
            if (set != f[i]) print set
          }
        }' |
      while read -r line; do echo "$line" | tr ' ' '\n' | sort | tr '\n' ' ' | sed 's/ $//'; echo; done |
      sort -u)
    listed=$(sed -e 's/[[:space:]]*#.*//' -e '/^[[:space:]]*$/d' -e 's/[[:space:]][[:space:]]*/ /g' \
      -e 's/ $//' "$circle_list" 2>/dev/null | sort -u)
    unlisted=$(printf '%s\n' "$found" | grep -v '^$' | grep -vxF -e "${listed:-//}" |
      sed 's/^/include circle: /')
    gone=$(printf '%s\n' "$listed" | grep -v '^$' | grep -vxF -e "${found:-//}" |
      sed 's/^/listed but gone: /')
    bad=$(printf '%s\n%s\n' "$unlisted" "$gone" | grep -v '^$')
    ;;
  engines)
    # Quoted or bracketed: the include path names the root, so either form reaches Apps/.
    dirs=""
    for d in $engines; do [ -d "$d" ] && dirs="$dirs $d"; done
    bad=$([ -z "$dirs" ] || grep -rnE --include='*.h' --include='*.hpp' --include='*.c' --include='*.cpp' \
      '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<](Apps|UIFramework|Startup)/' $dirs)
    ;;
  platform-links)
    # The libraries named in every link call of the platform's build files (comments dropped,
    # a call followed over its lines): the firmware library or one of its other names.
    bad=$(find platform -name CMakeLists.txt -o -name '*.cmake' | sort | while read -r f; do
      sed 's/#.*//' "$f" | tr '\n' ' ' |
        grep -oE '(target_link_libraries|phone_[a-z_]+)[[:space:]]*\([^)]*\)' |
        grep -E '[[:space:](](firmware|fw_[A-Za-z0-9_]+)([[:space:])]|$)' | sed "s|^|$f: |"
    done)
    ;;
  *)
    echo "check_layers: unknown rule $rule" >&2
    exit 2
    ;;
esac

if [ -n "$bad" ]; then
  echo "layering: the $rule rule is broken by:"
  echo "$bad"
  exit 1
fi
echo "layering: the $rule rule holds"
