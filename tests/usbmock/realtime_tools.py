#!/usr/bin/env python3
"""The host's own MTP tools against the phone as a person runs it: phonesim at its real-time pace
(no script), the PC's console on standard input, the modem side's console on a TCP port. The
modem side puts a picture on the phone, the PC plugs in, MTP is chosen and the PC serves the
device over USB/IP; through tools/usbmock, libmtp's mtp-sendfile, mtp-files and mtp-getfile
send a file and read it back, and gphoto2 --list-files and --get-file list both files and read
the picture back, each compared byte for byte. Every wait has a generous limit that only stops
a hang; a tool that waits for the phone past its own timeout fails the test.

  realtime_tools.py PHONESIM USBMOCK WORKDIR PICTURE

Exits 77 (skipped) with the reason when the tools or umockdev's preload library are missing."""

import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import time

SKIP = 77
HANG_GUARD = 60  # seconds: no step comes near it unless something hangs


def skip(why):
    print("skipped: " + why)
    sys.exit(SKIP)


def main():
    phonesim, usbmock, work, picture = sys.argv[1:5]
    for tool in ("gphoto2", "mtp-sendfile", "mtp-files", "mtp-getfile"):
        if shutil.which(tool) is None:
            skip(tool + " is not installed")
    if not os.access(usbmock, os.X_OK):
        skip("usbmock is not built")
    ldconfig = subprocess.run(["/sbin/ldconfig", "-p"], capture_output=True, text=True).stdout
    if "libumockdev-preload.so.0" not in ldconfig:
        skip("umockdev's preload library is not installed")

    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    blob = os.path.join(work, "blob.bin")
    with open(blob, "wb") as f:
        f.write(os.urandom(300000))
    sock = os.path.join(work, "usbip.sock")
    uart0 = os.path.join(work, "uart0.txt")
    pc_out = os.path.join(work, "pc.txt")

    # A free port for the modem side's console, asked of the kernel.
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()

    phone = subprocess.Popen(
        [phonesim, "--data", os.path.join(work, "data"), "--display", "none", "--audio", "none",
         "--uart0", "file:" + uart0, "--uart1", "none", "--pc", "stdio",
         "--modem", "tcp:%d" % port],
        stdin=subprocess.PIPE, stdout=open(pc_out, "wb"), stderr=subprocess.STDOUT)
    modem = None
    modem_answers = b""
    try:
        def wait_for(path, pattern, what, limit=HANG_GUARD):
            end = time.monotonic() + limit
            while time.monotonic() < end:
                if phone.poll() is not None:
                    raise RuntimeError("phonesim ended (%d) waiting for %s" % (phone.returncode, what))
                try:
                    with open(path, "rb") as f:
                        text = f.read().decode("latin-1")
                    found = re.search(pattern, text, re.M)
                    if found:
                        return found
                except FileNotFoundError:
                    pass
                time.sleep(0.05)
            raise TimeoutError("no %s after %d s" % (what, limit))

        def pc(line):
            phone.stdin.write((line + "\n").encode())
            phone.stdin.flush()

        end = time.monotonic() + HANG_GUARD
        while modem is None:
            try:
                modem = socket.create_connection(("127.0.0.1", port))
            except OSError:
                if time.monotonic() > end or phone.poll() is not None:
                    raise RuntimeError("no modem console on port %d" % port)
                time.sleep(0.05)

        def modem_line(line, pattern, what):
            nonlocal modem_answers
            if line:
                modem.sendall((line + "\n").encode())
            modem.settimeout(HANG_GUARD)
            while pattern and not re.search(pattern, modem_answers.decode("latin-1"), re.M):
                chunk = modem.recv(4096)
                if not chunk:
                    raise RuntimeError("the modem console closed waiting for " + what)
                modem_answers += chunk

        # The put waits for the link to the phone, so it also tells that the phone is up.
        modem_line("put %s /a/Media player/photo.jpg" % picture, r"photo\.jpg: ok", "the put")
        # Then the phone's start-up reports, the last of which comes once the main menu is up.
        modem_line("", r"<- 1 14 0100", "the phone's start-up reports")
        pc("plug")
        wait_for(pc_out, r"\[PC\] cable in", "cable in")
        # A mode that comes while the phone's start-up library update still shows its dialogs
        # is lost (a known fault of its own); a person chooses again, and so does this test.
        for attempt in range(4):
            modem_line("usb mode mtp", None, "")
            try:
                wait_for(pc_out, r"\[PC\] configured: ", "the PC's configuration", 15 if attempt < 3 else HANG_GUARD)
                break
            except TimeoutError:
                print("the mode was lost; chosen again")
        pc("usbip " + sock)
        wait_for(pc_out, r"\[PC\] usbip serving", "the USB/IP server")

        def tool(*args, interface=True):
            command = [usbmock] + (["--name-interface", "MTP"] if interface else []) + [sock] + list(args)
            r = subprocess.run(command, cwd=work, capture_output=True, text=True, timeout=HANG_GUARD)
            if r.returncode != 0:
                raise RuntimeError("%s failed (%d):\n%s%s" % (args[0], r.returncode, r.stdout, r.stderr))
            return r.stdout

        sent = tool("mtp-sendfile", blob, "blob.bin")
        new_id = re.search(r"New file ID: (\d+)", sent)
        if not new_id:
            raise RuntimeError("mtp-sendfile gave no file ID:\n" + sent)
        files = tool("mtp-files")
        if "blob.bin" not in files or "photo.jpg" not in files:
            raise RuntimeError("mtp-files does not list both files:\n" + files)
        tool("mtp-getfile", new_id.group(1), "back-mtp.bin")
        listing = tool("gphoto2", "--list-files", interface=False)
        number = re.search(r"^#(\d+) +photo\.jpg .*image/jpeg", listing, re.M)
        if not number or not re.search(r"^#\d+ +blob\.bin ", listing, re.M):
            raise RuntimeError("gphoto2 --list-files does not list both files:\n" + listing)
        tool("gphoto2", "--get-file", number.group(1), "--filename", "back-gphoto2.jpg", interface=False)
        for mine, back in ((blob, "back-mtp.bin"), (picture, "back-gphoto2.jpg")):
            if subprocess.run(["cmp", mine, os.path.join(work, back)]).returncode != 0:
                raise RuntimeError(back + " differs from what was sent")
        pc("unplug")
        wait_for(pc_out, r"\[PC\] cable out", "cable out")
        print("mtp-tools and gphoto2 sent, listed and read back both files in real time")
    except Exception as e:
        print("FAILED: %s" % e)
        print("--- the modem console's answers\n" + modem_answers.decode("latin-1"))
        for name in (pc_out, uart0):
            try:
                with open(name, "rb") as f:
                    print("--- last lines of %s\n%s" % (name, b"\n".join(f.read().splitlines()[-15:]).decode("latin-1")))
            except FileNotFoundError:
                pass
        return 1
    finally:
        if modem is not None:
            modem.close()
        phone.send_signal(signal.SIGINT)
        try:
            phone.wait(timeout=HANG_GUARD)
        except subprocess.TimeoutExpired:
            phone.kill()
            phone.wait()
    return 0


if __name__ == "__main__":
    sys.exit(main())
