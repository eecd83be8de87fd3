#!/usr/bin/env python3
"""16 MiB through the phone's USB link as a person meets it: phonesim run by hand at its
real-time pace (no script), the PC's console on standard input, the modem side's console on a
TCP port, every figure in wall-clock seconds from this one run:

  ums_write_s, ums_read_s   mcopy into and out of the mass-storage export (FUSE, each block a
                            SCSI command through the phone)
  mtp_put_s, mtp_get_s      the PC's own MTP client: `pc mtp put` and `pc mtp get`
  mtpgetfile_s              libmtp's mtp-getfile through tools/usbmock (when it can run)
  local_write_s, local_read_s  the anchor: mcopy of the same file onto and off a copy of the
                            same FAT volume (the phone's /a/, taken from flash.img afterwards)

  bench/usb/usb_realtime_bench.py [PHONESIM [USBMOCK]]   (default build/sim/phonesim)

Prints each figure beside its anchors and the ratios; exits non-zero when a step fails."""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "support"))
from realtime_phone import RealtimePhone  # noqa: E402

HANG_GUARD = 300
SIZE = 16 << 20
A_START, A_SECTORS = 122881, 716800  # /a/ in flash.img, in 512-byte sectors


class Phone(RealtimePhone):
    ENDED = "phonesim ended waiting for {what}"
    NOT_SEEN = "no {what}"
    NO_CONSOLE = "no modem console"
    CLOSED = "the modem console closed"


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    phonesim = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build/sim/phonesim")
    usbmock = sys.argv[2] if len(sys.argv) > 2 else os.path.join(root, "build/tools/usbmock/usbmock")
    work = tempfile.mkdtemp(prefix="usb_realtime_bench.")
    mnt = os.path.join(work, "mnt")
    os.makedirs(mnt)
    blob = os.path.join(work, "blob.bin")
    with open(blob, "wb") as f:
        f.write(os.urandom(SIZE))
    env = dict(os.environ, MTOOLS_SKIP_CHECK="1")
    phone = Phone(phonesim, work, HANG_GUARD, poll=0.002)
    pc, wait_for = phone.pc, phone.wait_pc
    t = {}
    failed = False
    try:
        phone.connect_modem()

        def timed(name, command):
            a = time.monotonic()
            r = subprocess.run(command, cwd=work, env=env, capture_output=True, text=True,
                               timeout=HANG_GUARD)
            t[name] = time.monotonic() - a
            if r.returncode != 0:
                raise RuntimeError("%s failed:\n%s%s" % (command[0], r.stdout, r.stderr))

        def same(a, b):
            if subprocess.run(["cmp", a, b]).returncode != 0:
                raise RuntimeError(b + " differs from what was sent")

        phone.modem_line("", r"<- 1 14 0100")  # the main menu is up
        # Mass storage: the file in and out through the FUSE export.
        pc("plug")
        wait_for(r"\[PC\] cable in", "cable in")
        phone.modem_line("usb mode ums")
        wait_for(r"\[PC\] configured: ", "configured (mass storage)")
        pc("export 0 " + mnt)
        wait_for(r"\[PC\] exported LUN 0", "the export")
        lun = os.path.join(mnt, "lun0p1")
        timed("ums_write_s", ["mcopy", "-i", lun, blob, "::blob.bin"])
        timed("ums_read_s", ["mcopy", "-i", lun, "::blob.bin", os.path.join(work, "ums-back.bin")])
        same(blob, os.path.join(work, "ums-back.bin"))
        pc("unplug")
        wait_for(r"\[PC\] cable out", "cable out")
        time.sleep(5)  # the library's update after the cable
        # MTP: the PC's own client, then libmtp's tool.
        pc("plug")
        wait_for(r"\[PC\] cable in", "cable in")
        phone.modem_line("usb mode mtp")
        wait_for(r"\[PC\] configured: ", "configured (MTP)")
        pc("mtp open")
        wait_for(r"\[PC\] mtp open: 0x2001", "the session")
        a = time.monotonic()
        pc("mtp put %s 0x00010001 0xFFFFFFFF put.bin" % blob)
        handle = wait_for(r"\[PC\] mtp put: 0x2001 \S+ \S+ (0x[0-9A-Fa-f]+)", "the put's object").group(1)
        wait_for(r"\[PC\] mtp send: 0x2001", "the put's end")
        t["mtp_put_s"] = time.monotonic() - a
        a = time.monotonic()
        pc("mtp get %d %s" % (int(handle, 16), os.path.join(work, "mtp-back.bin")))
        wait_for(r"\[PC\] mtp get: %d bytes" % SIZE, "the get's end")
        t["mtp_get_s"] = time.monotonic() - a
        same(blob, os.path.join(work, "mtp-back.bin"))
        pc("mtp close")
        wait_for(r"\[PC\] mtp close", "the session's end")
        if os.access(usbmock, os.X_OK) and shutil.which("mtp-getfile"):
            sock = os.path.join(work, "usbip.sock")
            pc("usbip " + sock)
            wait_for(r"\[PC\] usbip serving", "the USB/IP server")
            timed("mtpgetfile_s", [usbmock, "--name-interface", "MTP", sock, "mtp-getfile",
                                   str(int(handle, 16)), "getfile-back.bin"])
            same(blob, os.path.join(work, "getfile-back.bin"))
        pc("unplug")
        wait_for(r"\[PC\] cable out", "cable out")
    except Exception as e:
        print("usb_realtime_bench: %s" % e)
        print(open(phone.pc_out, errors="replace").read()[-2000:])
        failed = True
        return 1
    finally:
        phone.stop()
        subprocess.run(["fusermount3", "-u", "-q", mnt], stderr=subprocess.DEVNULL)
        if failed:  # a failed run leaves nothing behind either
            shutil.rmtree(work, ignore_errors=True)
    try:
        # The anchor: the same volume, copied out of the phone's flash, with the host's mcopy.
        image = os.path.join(work, "a.img")
        subprocess.run(["dd", "if=" + os.path.join(work, "data/flash.img"), "of=" + image, "bs=512",
                        "skip=%d" % A_START, "count=%d" % A_SECTORS, "status=none"], check=True)
        a = time.monotonic()
        subprocess.run(["mcopy", "-i", image, blob, "::local.bin"], env=env, check=True)
        t["local_write_s"] = time.monotonic() - a
        a = time.monotonic()
        subprocess.run(["mcopy", "-i", image, "::local.bin", os.path.join(work, "local-back.bin")],
                       env=env, check=True)
        t["local_read_s"] = time.monotonic() - a
        same(blob, os.path.join(work, "local-back.bin"))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for k in sorted(t):
        print("%s %.2f" % (k, t[k]))
    w, r = t["local_write_s"], t["local_read_s"]
    print("figure usb_ums_16MB: write_s=%.2f (%.1fx local mcopy %.2f) read_s=%.2f (%.1fx local mcopy %.2f)"
          % (t["ums_write_s"], t["ums_write_s"] / w, w, t["ums_read_s"], t["ums_read_s"] / r, r))
    print("figure usb_mtp_16MB: put_s=%.2f (%.1fx local mcopy %.2f) get_s=%.2f (%.1fx local mcopy %.2f, %.1fx mass storage %.2f)"
          % (t["mtp_put_s"], t["mtp_put_s"] / w, w, t["mtp_get_s"], t["mtp_get_s"] / r, r,
             t["mtp_get_s"] / t["ums_read_s"], t["ums_read_s"]))
    if "mtpgetfile_s" in t:
        g = t["mtpgetfile_s"]
        print("figure usb_mtp_getfile_16MB: mtp-getfile_s=%.2f (%.1fx mass storage %.2f, %.1fx local mcopy %.2f)"
              % (g, g / t["ums_read_s"], t["ums_read_s"], g / r, r))
    return 0


if __name__ == "__main__":
    sys.exit(main())
