#!/usr/bin/python3 -S
"""ffmpeg and ffprobe for the test suite, with their results kept between runs.

./test puts this folder first on PATH. The suite makes its clips and sounds with ffmpeg and
reads them back with ffprobe, and the Debug half makes the same ones again; a kept result
costs a file copy instead of an encode. A run is replayed only when it is the same run: the
same program (path, size and time of the real one), the same arguments and the same contents
of every file an argument names (whole or inside an argument: "subtitles=a.srt"). A file
named whole counts by its name and contents, not its folder, so that runs in fresh temporary
folders and in either build tree meet; where the program printed such a path, the replay
prints this run's. What the run wrote to the files its arguments name, to stdout and to stderr
comes back byte for byte. Anything else goes to the real program each time: a failing run, a
pipe or device ("-", "pipe:", "/dev/stdin"), a numbered picture sequence ("%03d").

The results live in .cache/test-tools/ in the source tree (TOOL_CACHE_DIR names another
folder), shared by both build trees; ./test removes the entries no run has used for 30 days.
"""
import hashlib
import marshal
import os
import re
import sys

HERE = os.path.dirname(os.path.realpath(__file__))
CACHE = os.environ.get('TOOL_CACHE_DIR') or os.path.join(HERE, '..', '..', '..', '.cache', 'test-tools')
TOOL = os.path.basename(sys.argv[0])
ARGS = sys.argv[1:]


def real_program():
    for folder in os.environ.get('PATH', '').split(os.pathsep):
        if not folder or os.path.realpath(folder) == HERE:
            continue
        path = os.path.join(folder, TOOL)
        if os.path.isfile(path) and os.access(path, os.X_OK):
            return path
    sys.exit(TOOL + ': not found on PATH')


PROGRAM = real_program()


def run_real():
    os.execv(PROGRAM, [PROGRAM] + ARGS)


def file_digest(path):
    with open(path, 'rb') as f:
        return hashlib.sha256(f.read()).hexdigest()


def stat_of(path):
    try:
        s = os.stat(path)
        return (s.st_size, s.st_mtime_ns) if os.path.isfile(path) else None
    except OSError:
        return None


def key_and_files():
    """This run's key and the arguments that name a file, read or written; None: no replay."""
    if any(a == '-' or a.startswith(('pipe:', '/dev/', '/proc/')) for a in ARGS):
        return None
    s = os.stat(PROGRAM)
    parts = [TOOL, PROGRAM, str(s.st_size), str(s.st_mtime_ns)]
    files = []
    for index, arg in enumerate(ARGS):
        if os.path.isfile(arg):  # an input, or an output written over with -y
            parts.append('\0' + os.path.basename(arg) + '=' + file_digest(arg))
            files.append(index)
            continue
        folder = os.path.dirname(arg) or '.'
        if not arg.startswith('-') and os.path.isdir(folder) and not os.path.exists(arg):
            if '%' in os.path.basename(arg):
                return None  # a numbered sequence names no one file
            parts.append('\0' + os.path.basename(arg))
            files.append(index)
            continue
        parts.append('\0' + arg)
        for word in re.split(r"[=:,|'\" ]", arg):
            if word and word != arg and os.path.isfile(word):
                parts.append('\0' + word + '=' + file_digest(word))
    return hashlib.sha256('\n'.join(parts).encode()).hexdigest(), files


# A path the program printed ("filename=/tmp/x/a.mp4") is kept as its argument's number.
def unnamed(text, files):
    for index in sorted(files, key=lambda i: -len(ARGS[i])):
        text = text.replace(ARGS[index].encode(), b'\0%d\0' % index)
    return text


def named(text, files):
    for index in files:
        text = text.replace(b'\0%d\0' % index, ARGS[index].encode())
    return text


def replay(entry, files):
    try:
        with open(entry, 'rb') as f:
            kept = marshal.load(f)
    except (OSError, EOFError, ValueError, TypeError):
        return False
    if '-y' not in ARGS and any(os.path.exists(ARGS[i]) for i, _ in kept['written']):
        return False  # the program itself refuses to write over a file without -y
    for index, data in kept['written']:
        with open(ARGS[index], 'wb') as f:
            f.write(data)
    os.utime(entry)
    sys.stdout.buffer.write(named(kept['stdout'], files))
    sys.stderr.buffer.write(named(kept['stderr'], files))
    return True


def main():
    found = key_and_files()
    if found is None:
        run_real()
    key, files = found
    entry = os.path.join(CACHE, key[:2], key)
    if replay(entry, files):
        return 0
    import subprocess
    import tempfile
    before = {i: stat_of(ARGS[i]) for i in files}
    done = subprocess.run([PROGRAM] + ARGS, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    sys.stdout.buffer.write(done.stdout)
    sys.stderr.buffer.write(done.stderr)
    if done.returncode != 0:
        return done.returncode
    written = []
    for index in files:
        now = stat_of(ARGS[index])
        if now is not None and now != before[index]:
            with open(ARGS[index], 'rb') as f:
                written.append((index, f.read()))
    try:
        os.makedirs(os.path.dirname(entry), exist_ok=True)
        with tempfile.NamedTemporaryFile(dir=os.path.dirname(entry), delete=False) as f:
            marshal.dump({'written': written, 'stdout': unnamed(done.stdout, files),
                          'stderr': unnamed(done.stderr, files)}, f)
        os.replace(f.name, entry)
    except OSError:
        pass  # a full disk costs the next run an encode, nothing more
    return 0


if __name__ == '__main__':
    sys.exit(main())
