#!/bin/sh
# The test media cache against a stand-in "ffmpeg" that counts its runs: a run met again is
# replayed (the same file, stdout naming this run's path) without the program; a changed input,
# a failing run, a pipe and a refused overwrite go to the program each time.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin" "$work/a" "$work/b"
cat > "$work/bin/ffmpeg" <<'TOOL'
#!/bin/sh
echo run >> "$COUNT"
for last; do :; done
case " $* " in *" fail "*) echo "failed" >&2; exit 1 ;; esac
[ "$last" = - ] && { echo "to stdout"; exit 0; }
[ -e "$last" ] && case " $* " in *" -y "*) ;; *) echo "exists: $last" >&2; exit 1 ;; esac
{ echo "$*" | sed 's|/[^ ]*/||g'; [ -f "$work_in" ] && cat "$work_in"; } > "$last"
echo "wrote $last"
TOOL
chmod +x "$work/bin/ffmpeg"
export COUNT="$work/count" TOOL_CACHE_DIR="$work/cache" work_in="$work/in.txt"
PATH="$here:$work/bin:$PATH"
runs() { wc -l < "$COUNT" | tr -d ' '; }
fail() { echo "tool_cache: $*"; exit 1; }

echo one > "$work/in.txt"
out=$(ffmpeg -y -i "$work/in.txt" -c copy "$work/a/x.mp4")
[ "$out" = "wrote $work/a/x.mp4" ] || fail "first run printed: $out"
out=$(ffmpeg -y -i "$work/in.txt" -c copy "$work/b/x.mp4")
[ "$(runs)" = 1 ] || fail "the same run in another folder ran the program again"
[ "$out" = "wrote $work/b/x.mp4" ] || fail "the replay printed: $out"
cmp "$work/a/x.mp4" "$work/b/x.mp4" || fail "the replayed file differs"

echo two > "$work/in.txt"
ffmpeg -y -i "$work/in.txt" -c copy "$work/b/y.mp4" > /dev/null
ffmpeg -y -i "$work/in.txt" -c copy "$work/a/y.mp4" > /dev/null
[ "$(runs)" = 2 ] || fail "a changed input was not run, or its run not kept"
grep -q two "$work/a/y.mp4" || fail "the changed input's file is the old one"

for i in 1 2; do ffmpeg -y fail "$work/a/z.mp4" 2> /dev/null && fail "a failing run succeeded"; done
for i in 1 2; do [ "$(ffmpeg -y -)" = "to stdout" ] || fail "the pipe run printed otherwise"; done
[ "$(runs)" = 6 ] || fail "a failing run or a pipe was replayed"

ffmpeg -i "$work/in.txt" "$work/a/w.mp4" > /dev/null
ffmpeg -i "$work/in.txt" "$work/a/w.mp4" > /dev/null 2>&1 && fail "an overwrite without -y succeeded"
[ "$(runs)" = 8 ] || fail "an overwrite without -y was replayed instead of refused"
echo "tool_cache: all cases pass"
