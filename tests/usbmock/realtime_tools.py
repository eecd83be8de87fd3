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
import subprocess
import sys

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from realtime_phone import RealtimePhone  # noqa: E402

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

    phone = RealtimePhone(phonesim, work, HANG_GUARD)
    try:
        phone.connect_modem()

        # The put waits for the link to the phone, so it also tells that the phone is up.
        phone.modem_line("put %s /a/Media player/photo.jpg" % picture, r"photo\.jpg: ok", "the put")
        # Then the phone's start-up reports, the last of which comes once the main menu is up.
        phone.modem_line("", r"<- 1 14 0100", "the phone's start-up reports")
        phone.pc("plug")
        phone.wait_pc(r"\[PC\] cable in", "cable in")
        # A mode that comes while the phone's start-up library update still shows its dialogs
        # is lost (a known fault of its own); a person chooses again, and so does this test.
        for attempt in range(4):
            phone.modem_line("usb mode mtp")
            try:
                phone.wait_pc(r"\[PC\] configured: ", "the PC's configuration", 15 if attempt < 3 else HANG_GUARD)
                break
            except TimeoutError:
                print("the mode was lost; chosen again")
        phone.pc("usbip " + sock)
        phone.wait_pc(r"\[PC\] usbip serving", "the USB/IP server")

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
        phone.pc("unplug")
        phone.wait_pc(r"\[PC\] cable out", "cable out")
        print("mtp-tools and gphoto2 sent, listed and read back both files in real time")
    except Exception as e:
        print("FAILED: %s" % e)
        print("--- the modem console's answers\n" + phone.modem_answers.decode("latin-1"))
        for name in (phone.pc_out, phone.uart0):
            try:
                with open(name, "rb") as f:
                    print("--- last lines of %s\n%s" % (name, b"\n".join(f.read().splitlines()[-15:]).decode("latin-1")))
            except FileNotFoundError:
                pass
        return 1
    finally:
        phone.stop(HANG_GUARD)
    return 0


if __name__ == "__main__":
    sys.exit(main())
