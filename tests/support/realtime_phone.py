"""phonesim run as a person runs it, at its real-time pace (no script): the PC's console on
standard input, its output in WORK/pc.txt, the modem side's console on a TCP port the kernel
picks. Every wait has a limit that only stops a hang.

    phone = RealtimePhone(phonesim, work, hang_guard)
    phone.connect_modem()
    phone.modem_line("usb mode mtp")
    phone.pc("plug")
    phone.wait_pc(r"\\[PC\\] cable in", "cable in")
    ...
    phone.stop()

The failure messages are class attributes, so a caller may word them its own way."""

import os
import re
import signal
import socket
import subprocess
import time


class RealtimePhone:
    ENDED = "phonesim ended ({code}) waiting for {what}"
    NOT_SEEN = "no {what} after {limit} s"
    NO_CONSOLE = "no modem console on port {port}"
    CLOSED = "the modem console closed waiting for {what}"

    def __init__(self, phonesim, work, hang_guard, poll=0.05):
        self.hang_guard = hang_guard
        self.poll = poll  # seconds between looks at the PC's output
        self.pc_out = os.path.join(work, "pc.txt")
        self.uart0 = os.path.join(work, "uart0.txt")
        self.modem = None
        self.modem_answers = b""
        self._seen = 0  # bytes of the PC's output up to the end of the last match
        s = socket.socket()
        s.bind(("127.0.0.1", 0))
        self.port = s.getsockname()[1]
        s.close()
        self.process = subprocess.Popen(
            [phonesim, "--data", os.path.join(work, "data"), "--display", "none", "--audio", "none",
             "--uart0", "file:" + self.uart0, "--uart1", "none", "--pc", "stdio",
             "--modem", "tcp:%d" % self.port],
            stdin=subprocess.PIPE, stdout=open(self.pc_out, "wb"), stderr=subprocess.STDOUT)

    def connect_modem(self):
        end = time.monotonic() + self.hang_guard
        while self.modem is None:
            try:
                self.modem = socket.create_connection(("127.0.0.1", self.port))
            except OSError:
                if time.monotonic() > end or self.process.poll() is not None:
                    raise RuntimeError(self.NO_CONSOLE.format(port=self.port))
                time.sleep(0.05)

    def pc(self, line):
        self.process.stdin.write((line + "\n").encode())
        self.process.stdin.flush()

    def wait_pc(self, pattern, what, limit=None):
        """The next match of pattern in the PC's output after the last one found."""
        limit = self.hang_guard if limit is None else limit
        end = time.monotonic() + limit
        while time.monotonic() < end:
            if self.process.poll() is not None:
                raise RuntimeError(self.ENDED.format(code=self.process.returncode, what=what))
            try:
                with open(self.pc_out, "rb") as f:
                    f.seek(self._seen)
                    text = f.read().decode("latin-1")
            except FileNotFoundError:
                text = ""
            found = re.search(pattern, text, re.M)
            if found:
                self._seen += len(text[:found.end()].encode("latin-1"))
                return found
            time.sleep(self.poll)
        raise TimeoutError(self.NOT_SEEN.format(what=what, limit=limit))

    def modem_line(self, line, pattern=None, what=""):
        """Sends line (when given) to the modem console, then reads its answers until all of
        them together match pattern (when given)."""
        if line:
            self.modem.sendall((line + "\n").encode())
        self.modem.settimeout(self.hang_guard)
        while pattern and not re.search(pattern, self.modem_answers.decode("latin-1"), re.M):
            chunk = self.modem.recv(4096)
            if not chunk:
                raise RuntimeError(self.CLOSED.format(what=what))
            self.modem_answers += chunk

    def stop(self, wait=60):
        if self.modem is not None:
            self.modem.close()
        self.process.send_signal(signal.SIGINT)
        try:
            self.process.wait(timeout=wait)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
