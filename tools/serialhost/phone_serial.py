#!/usr/bin/env python3
"""The host's end of the phone's debug serial port: the serial shell's two byte protocols.

  phone_serial.py [--port DEVICE | --tcp HOST:PORT] capture OUT.png
      fetches a screen capture over the shell's raw window (0x06 0xD0, then 149 times
      0x06 0xD1) and writes it as a 240x320 PNG, pixels in the display windows' memory order.
  phone_serial.py [...] send FILE [--block N]
      types "uldown" and sends FILE with the download protocol: a request (block size, block
      count, total size), then each block followed by its CRC-32; a block the phone refuses
      (0x06 106) is sent again. The phone stores it as /a/down/uldown.bin.
  phone_serial.py [...] noise --seed S --lines N
      types N lines of random bytes (fixed seed), then closes any capture and raw window they
      opened and checks that the shell answers "version".

The port is a serial device or pseudo-terminal (phonesim --uart0 pty prints its path) or a TCP
port (phonesim --uart0 tcp:PORT). Without --port or --tcp the environment's PHONE_UART0 is used
(a path, or HOST:PORT), as phonesim's `host` script command sets it.
"""

import argparse
import os
import random
import select
import socket
import struct
import sys
import termios
import time
import tty
import zlib

RAW_OPEN = 0x06
CAPTURE_START = 0xD0
CAPTURE_NEXT = 0xD1
WIDTH, HEIGHT = 240, 320
BLOCK = 1024
BLOCKS = WIDTH * HEIGHT * 2 // BLOCK

MSG = {"hello": 100, "request": 101, "finished": 102, "next": 103, "batch": 104,
       "written": 105, "refused": 106, "request_refused": 107}

TIMEOUT = 60.0  # seconds without the byte the protocol waits for


class Port:
    def __init__(self, where):
        self.sock = None
        self.fd = None
        if where.startswith("/"):
            self.fd = os.open(where, os.O_RDWR | os.O_NOCTTY)
            if os.isatty(self.fd):
                # The debug port's line: 115200 baud, 8 data bits, no parity, 1 stop bit.
                tty.setraw(self.fd, termios.TCSANOW)
                attrs = termios.tcgetattr(self.fd)
                attrs[4] = attrs[5] = termios.B115200
                attrs[2] = (attrs[2] & ~(termios.PARENB | termios.CSTOPB | termios.CSIZE)) | termios.CS8
                termios.tcsetattr(self.fd, termios.TCSANOW, attrs)
        else:
            host, port = where.rsplit(":", 1)
            self.sock = socket.create_connection((host, int(port)))
        self.pending = bytearray()

    def write(self, data):
        data = bytes(data)
        while data:
            if self.sock:
                n = self.sock.send(data)
            else:
                n = os.write(self.fd, data)
            data = data[n:]

    def _fill(self, deadline):
        handle = self.sock if self.sock else self.fd
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([handle], [], [], left)[0]:
            raise TimeoutError("the phone stopped answering")
        chunk = self.sock.recv(65536) if self.sock else os.read(self.fd, 65536)
        if not chunk:
            raise ConnectionError("the port closed")
        self.pending += chunk

    def read(self, n):
        deadline = time.monotonic() + TIMEOUT
        while len(self.pending) < n:
            self._fill(deadline)
        out, self.pending = bytes(self.pending[:n]), self.pending[n:]
        return out

    def wait_for(self, marker, timeout=TIMEOUT):
        """Drops everything up to and including `marker` (debug text before it)."""
        deadline = time.monotonic() + timeout
        while True:
            at = self.pending.find(marker)
            if at >= 0:
                self.pending = self.pending[at + len(marker):]
                return
            # Keep a tail that could be the start of the marker.
            if len(self.pending) > len(marker):
                self.pending = self.pending[-len(marker):]
            self._fill(deadline)


def settle_shell(port):
    """Ends whatever the raw window left: the requests typed into the line run as a line no node
    knows, and the window runs out, so the next line typed is taken as it is."""
    port.write(b"\r" * 12)


def write_png(path, width, height, rgb_rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    raw = b"".join(b"\x00" + row for row in rgb_rows)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def rgb_of_565(value):
    r, g, b = (value >> 11) & 0x1F, (value >> 5) & 0x3F, value & 0x1F
    return bytes(((r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)))


def capture(port, out):
    port.write([RAW_OPEN, CAPTURE_START])
    port.wait_for(bytes([RAW_OPEN, CAPTURE_START]))
    image = bytearray(port.read(BLOCK))
    for _ in range(1, BLOCKS):
        # Each request opens a fresh raw window, which lasts twelve bytes.
        port.write([RAW_OPEN, CAPTURE_NEXT])
        image += port.read(BLOCK)
    rows = []
    for y in range(HEIGHT):
        line = image[y * WIDTH * 2:(y + 1) * WIDTH * 2]
        rows.append(b"".join(rgb_of_565(line[2 * x] | line[2 * x + 1] << 8) for x in range(WIDTH)))
    write_png(out, WIDTH, HEIGHT, rows)
    settle_shell(port)
    print(f"capture: {WIDTH}x{HEIGHT} written to {out}")


def read_message(port):
    port.wait_for(bytes([RAW_OPEN]))
    return port.read(1)[0]


def send(port, path, block):
    data = open(path, "rb").read()
    count = (len(data) + block - 1) // block
    settle_shell(port)
    port.write(b"uldown\r")
    port.write(bytes([RAW_OPEN, MSG["request"]]) + struct.pack("<III", block, count, len(data)))
    answer = read_message(port)
    if answer != MSG["request"]:
        sys.exit(f"send: the phone answered the request with {answer}")
    refused = 0
    i = 0
    while i < count:
        chunk = data[i * block:(i + 1) * block].ljust(block, b"\0")
        port.write(chunk + struct.pack("<I", zlib.crc32(chunk)))
        while True:
            answer = read_message(port)
            if answer in (MSG["batch"], MSG["written"]):
                continue
            break
        if answer == MSG["refused"]:
            refused += 1
            continue
        if answer == MSG["next"] or (answer == MSG["finished"] and i + 1 == count):
            i += 1
            continue
        sys.exit(f"send: unexpected answer {answer} after block {i}")
    if count == 0 and read_message(port) != MSG["finished"]:
        sys.exit("send: the phone did not finish")
    print(f"send: {len(data)} bytes in {count} blocks of {block}, {refused} sent again")


def noise(port, seed, lines):
    rng = random.Random(seed)
    for _ in range(lines):
        length = rng.choice([rng.randint(0, 40), rng.randint(91, 200)])
        port.write(bytes(rng.getrandbits(8) for _ in range(length)) + b"\r")
    # The noise outruns the port (a capture it starts sends a block for each request byte), so
    # the phone's receive buffer drops bytes of it, and may drop these too: until the shell
    # answers, any capture the noise started is fetched to its end, the raw window run out
    # and a command typed.
    for attempt in range(1, 21):
        port.write(bytes([RAW_OPEN, CAPTURE_NEXT]) * BLOCKS)
        settle_shell(port)
        port.write(b"version\r")
        try:
            port.wait_for(b" [VERSION] ", timeout=10)
        except TimeoutError:
            continue
        print(f"noise: {lines} lines (seed {seed}); the shell answered at attempt {attempt}")
        return
    sys.exit("noise: the shell no longer answers")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--port")
    parser.add_argument("--tcp")
    sub = parser.add_subparsers(dest="command", required=True)
    c = sub.add_parser("capture")
    c.add_argument("out")
    s = sub.add_parser("send")
    s.add_argument("file")
    s.add_argument("--block", type=int, default=1024)
    n = sub.add_parser("noise")
    n.add_argument("--seed", type=int, default=1)
    n.add_argument("--lines", type=int, default=1000)
    args = parser.parse_args()
    where = args.port or args.tcp or os.environ.get("PHONE_UART0")
    if not where:
        sys.exit("no port: give --port DEVICE or --tcp HOST:PORT")
    port = Port(where)
    if args.command == "capture":
        capture(port, args.out)
    elif args.command == "send":
        send(port, args.file, args.block)
    else:
        noise(port, args.seed, args.lines)


if __name__ == "__main__":
    main()
