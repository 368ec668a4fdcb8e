"""What the self-tests of the three roles share: checks, field packing, the
server process they start, the raw wire client and the case runner. Each
self-test adds its own message shapes on top."""

import argparse
import atexit
import json
import os
import select
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time
import uuid

HERE = os.path.dirname(os.path.abspath(__file__))
SERVER = os.path.join(HERE, "mirel_test_server.py")
HEADER = struct.Struct("<HHIiIQ")


class Failure(Exception):
    pass


def check(cond, what):
    if not cond:
        raise Failure(what)


def field(text, size=240):
    raw = text.encode("utf-8")[:size]
    return raw + b"\0" * (size - len(raw))


def guid_le(text):
    return uuid.UUID(text).bytes_le


def u32(data, off):
    return struct.unpack_from("<I", data, off)[0]


def temp_dir(prefix):
    """A fresh folder that goes away when the self-test ends."""
    path = tempfile.mkdtemp(prefix=prefix)
    atexit.register(shutil.rmtree, path, True)
    return path


class ServerProcess:
    """The test server in one role on one loopback address, until stop()."""
    ROLE = "admin"
    PORT = 62001
    SCENARIO = "default"
    PREFIX = "mirel_ts_"

    def __init__(self, host, scenario=None, extra=()):
        self.tmp = temp_dir(self.PREFIX)
        self.record = os.path.join(self.tmp, "record.jsonl")
        self.proc = subprocess.Popen(
            [sys.executable, SERVER, "--role", self.ROLE, "--host", host, "--port", str(self.PORT),
             "--scenario", scenario or self.SCENARIO, "--record", self.record, "--exit-with-parent", *extra],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        deadline = time.monotonic() + 10
        line = ""
        while time.monotonic() < deadline and not line.endswith("\n"):
            ready, _, _ = select.select([self.proc.stdout], [], [], 0.1)
            if ready:
                chunk = self.proc.stdout.readline()
                if not chunk:
                    break
                line += chunk
        if not line.startswith("READY %s:%d" % (host, self.PORT)):
            self.stop()
            raise Failure("server did not get ready: %r %s" % (line, self.proc.stderr.read()))
        self.host = host

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        return self.proc.returncode

    def records(self, group=None, command=None):
        """The requests the server recorded; with a group, only that (group, command)."""
        if not os.path.exists(self.record):
            return []
        with open(self.record, encoding="utf-8") as f:
            rows = [json.loads(line) for line in f if line.strip()]
        if group is None:
            return rows
        return [r for r in rows if (r.get("group"), r.get("command")) == (group, command)]


class WireClient:
    """A connection to one role's port that reads and writes whole messages."""
    PORT = 62001
    MAGIC = 0xAA07

    def __init__(self, host):
        self.sock = socket.create_connection((host, self.PORT), timeout=5)

    def close(self):
        self.sock.close()

    def read(self, n):
        data = b""
        while len(data) < n:
            chunk = self.sock.recv(n - len(data))
            if not chunk:
                raise EOFError("closed after %d of %d bytes" % (len(data), n))
            data += chunk
        return data

    def header(self):
        """(group, command, status, length, param) of the next message; its magic must be the role's."""
        magic, gc, status, length, _, param = HEADER.unpack(self.read(24))
        check(magic == self.MAGIC, "magic %04x" % magic)
        return gc & 31, gc >> 5, status, length, param

    def pack(self, group, command, payload=b"", param=0, length=None):
        """A request; length, when given, is what the header claims instead of the payload's own."""
        n = len(payload) if length is None else length
        return HEADER.pack(self.MAGIC, group | command << 5, 0, n, 0, param) + payload


def run_cases(cases, default_host):
    """Runs the one case the command line names; the exit code."""
    ap = argparse.ArgumentParser()
    ap.add_argument("case", choices=sorted(cases))
    ap.add_argument("--host", default=default_host)
    args = ap.parse_args()
    try:
        cases[args.case](args.host)
    except (Failure, EOFError, OSError, struct.error) as e:
        print("FAIL %s: %s" % (args.case, e))
        return 1
    print("PASS %s" % args.case)
    return 0
