#!/usr/bin/env python3
"""Self-test of the console role of the test server: a small client speaks the
console protocol to it over loopback TCP. One case per run:
test_console.py CASE --host 127.0.8.N"""

import argparse
import hashlib
import json
import os
import select
import socket
import struct
import subprocess
import sys
import tempfile
import time

from test_server import Failure, check, field, guid_le

HERE = os.path.dirname(os.path.abspath(__file__))
SERVER = os.path.join(HERE, "mirel_test_server.py")
HEADER = struct.Struct("<HHIiIQ")
UNIT = struct.Struct("<QQIIIIIII")
MAGIC = 0xAA06
PORT = 62003
NS = (0x1122334455667788, 1)
MAIN_SET = "{40000000-0000-4000-8000-000000000001}"
NIGHT_SET = "{40000000-0000-4000-8000-000000000002}"


class ServerProcess:
    def __init__(self, host, scenario="console_default", extra=()):
        self.tmp = tempfile.mkdtemp(prefix="mirel_cs_")
        self.record = os.path.join(self.tmp, "record.jsonl")
        self.proc = subprocess.Popen(
            [sys.executable, SERVER, "--role", "console", "--host", host, "--scenario", scenario,
             "--record", self.record, "--exit-with-parent", *extra],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        ready, _, _ = select.select([self.proc.stdout], [], [], 10)
        line = self.proc.stdout.readline() if ready else ""
        if not line.startswith("READY %s:%d" % (host, PORT)):
            self.stop()
            raise Failure("server did not get ready: %r %s" % (line, self.proc.stderr.read()))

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
        if not os.path.exists(self.record):
            return []
        with open(self.record, encoding="utf-8") as f:
            rows = [json.loads(line) for line in f if line.strip()]
        if group is None:
            return rows
        return [r for r in rows if (r.get("group"), r.get("command")) == (group, command)]


class Client:
    def __init__(self, host):
        self.sock = socket.create_connection((host, PORT), timeout=5)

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

    def message(self):
        """(group, command, status, param, payload); the magic must be the console's."""
        magic, gc, status, length, _, param = HEADER.unpack(self.read(24))
        check(magic == MAGIC, "magic %04x" % magic)
        return gc & 31, gc >> 5, status, param, self.read(max(0, length))

    def send(self, group, command, payload=b"", param=0, length=None):
        self.sock.sendall(HEADER.pack(MAGIC, group | command << 5, 0, len(payload) if length is None else length,
                                      0, param) + payload)

    def request(self, group, command, payload=b"", param=0):
        self.send(group, command, payload, param)
        return self.message()

    def unit(self, command, unit_type=0, number=0, v1=0, v2=0, dlen=0, v3=0, data=b"", param=0, ns=NS):
        """A unit request; (retCode, the reply's block as a list, the data after it)."""
        g, c, status, rparam, payload = self.request(1, command, UNIT.pack(*ns, unit_type, number, v1, v2, dlen, v3, 0)
                                                     + data, param)
        check((g, c, status, rparam) == (1, command, 0, param), "unit reply %d/%d status %d param %d"
              % (g, c, status, rparam))
        block = list(UNIT.unpack_from(payload))
        return block[8], block, payload[44:]

    def login(self, user, password, param=0):
        u, p = user.encode() + b"\0", password.encode() + b"\0"
        g, c, status, rparam, payload = self.request(5, 0, struct.pack("<III", 15000, len(u), len(p)) + u + p, param)
        off = 12 + len(u) + len(p)
        check((g, c, rparam, len(payload)) == (5, 0, param, off + 4 + 732), "log-in reply %d/%d %d" % (g, c, len(payload)))
        return struct.unpack_from("<I", payload, off)[0], payload[off + 4 + 248:off + 4 + 488].split(b"\0")[0].decode()

    def edit_mode(self, command=2):
        g, c, status, _, payload = self.request(0, command)
        check((g, c, len(payload)) == (0, command, 8), "PTC reply")
        return struct.unpack("<IBB2x", payload)[:2]


def operator(host):
    """A connection past the established event, logged in."""
    client = Client(host)
    check(client.message()[:3] == (4, 2, 0), "established event first")
    check(client.login("operator", "Oper1234")[0] == 0, "log-in")
    return client


def states(client, unit_type=0, number=0):
    ret, _, data = client.unit(0, unit_type, number)
    check(ret == 0 and len(data) % 24 == 0, "devices state")
    return {(t, n): (b, on, listen, fault) for t, n, b, on, listen, fault in struct.iter_unpack("<IIIIII", data)}


def expect_eof(client, what):
    try:
        client.sock.settimeout(5)
        while client.read(1):
            pass
    except (EOFError, ConnectionResetError):
        return
    raise Failure(what)


# ------------------------------------------------------------------- the cases

def case_login(host):
    with ServerProcess(host) as server:
        client = Client(host)
        check(client.message()[:3] == (4, 2, 0), "established event first")
        g, c, status, param, payload = client.request(1, 0, UNIT.pack(*NS, 0, 0, 0, 0, 0, 0, 0), param=41)
        check((g, c, status, param, payload) == (1, 0, 116, 41, b""), "unit request before log-in")
        for user, password, want in (("operator", "wrong", 4), ("nobody", "x", 3), ("blocked", "Blocked123", 1)):
            check(client.login(user, password, param=7) == (want, ""), "log-in %s" % user)
        check(client.login("operator", "Oper1234", param=8) == (0, "Оператор"), "operator log-in")
        client.send(3, 5)                       # keep-alive: no answer
        check(client.request(0, 0, param=2**40 + 3)[:4] == (0, 0, 0, 2**40 + 3), "64-bit request id echoed")
        check(client.request(5, 1)[:3] == (5, 1, 0), "log-out")
        check(client.request(0, 1)[2] == 116, "logged out")
    logins = server.records(5, 0)
    check(len(logins) == 4 and logins[3]["fields"]["user"] == "operator" and logins[3]["param"] == 8
          and "Oper1234" not in json.dumps(server.records()), "recorded log-ins without passwords")


def case_name_space(host):
    with ServerProcess(host) as server:
        client = operator(host)
        g, c, status, param, payload = client.request(0, 1, param=9)
        check((g, c, status, param) == (0, 1, 0, 9) and struct.unpack_from("<QQ", payload) == NS, "name-space words")
        check(payload[16:242].split(b"\0")[0].decode() == "Основной режим", "configuration name")
        nodes = [struct.unpack_from("<IIIIII240s", payload, o) for o in range(242, len(payload), 664)]
        check((len(payload) - 242) % 664 == 0 and len(nodes) == 12, "one node per unit")
        check([n[:3] for n in nodes][7] == (3, 1, 18) and nodes[7][6].split(b"\0")[0].decode() == "Радио 1",
              "controller node")
        # Unit requests must carry the current words.
        for ns, want in (((0, 0), 6), ((NS[0], 2), 6), (NS, 0)):
            check(client.unit(0, ns=ns)[0] == want, "words %r" % (ns,))


def case_units(host):
    with ServerProcess(host) as server:
        client = operator(host)
        before = states(client)
        check(len(before) == 12 and before[(2, 2)][1] == 0 and before[(12, 5)][3] == 1, "initial states")
        check(set(states(client, 2)) == {(2, 1), (2, 2)} and set(states(client, 3, 1)) == {(3, 1)}, "state filter")
        # Changes need edit mode; with it the state really changes.
        check(client.unit(5, 2, 2, 1)[0] == 3, "no edit mode")
        check(client.edit_mode() == (0, 1), "edit mode granted")
        cases = [  # (type, number, on, base word, ret)
            (2, 2, 1, 0, 0), (9, 1, 0, 0, 0), (13, 1, 0, 0, 0), (0, 1, 0, 0, 0),
            (3, 1, 0, 18, 0), (3, 1, 0, 34, 1), (4, 9, 0, 18, 1), (7, 4, 0, 34, 0)]
        for t, n, on, b, want in cases:
            ret, block, _ = client.unit(5, t, n, on, b, param=t * 100 + n)
            check(ret == want and block[2:6] == [t, n, on, b], "set state %r: %d" % ((t, n), ret))
        now = states(client)
        check(now[(2, 2)][1] == 1 and now[(9, 1)][1] == 0 and now[(3, 1)][1] == 0 and now[(4, 2)][1] == 1
              and now[(7, 4)][1] == 0, "states changed")
        # On/off by list: each entry with its own result.
        entries = [(3 | 1 << 4 | 18 << 16, 1, 0), (5 | 3 << 4 | 34 << 16, 0, 0), (5 | 3 << 4 | 18 << 16, 0, 0)]
        ret, block, data = client.unit(15, v1=3, data=b"".join(struct.pack("<III", *e) for e in entries), param=9)
        check(ret == 0 and [r[2] for r in struct.iter_unpack("<III", data)] == [0, 0, 1], "on/off list")
        check(states(client)[(3, 1)][1] == 1 and states(client)[(5, 3)][1] == 0, "list applied")
        # Tuning: read, write, read back; the part must be the controller's.
        ret, _, tune = client.unit(1, 7, 4, 34, 15)
        check(ret == 0 and len(tune) == 40 and struct.unpack_from("<II", tune) == (7, 4), "tuning read")
        new = struct.pack("<10I", 7, 4, 1, 2, 3, 4, 5, 6, 7, 8)
        ret, _, echo = client.unit(6, 7, 4, 34, 15, 40, data=new)
        check(ret == 0 and echo == new, "tuning write")
        check(client.unit(1, 7, 4, 34, 15)[2] == new, "tuning kept")
        for args, want in (((1, 7, 4, 34, 12), 4), ((6, 7, 4, 34, 15, 8, 0, b"\0" * 8), 4), ((1, 2, 1, 0, 17), 0)):
            check(client.unit(*args)[0] == want, "property %r" % (args,))
        check(client.unit(1, 2, 1, 0, 17)[2][:240].split(b"\0")[0].decode() == "АРМ 1", "workstation property")
        # Listening: workstations and controllers.
        for t, n, on, b, want, listening in ((2, 1, 1, 0, 0, 1), (3, 1, 1, 18, 0, 1), (3, 1, 0, 18, 0, 0),
                                             (9, 1, 1, 0, 4, 0)):
            ret, block, _ = client.unit(11, t, n, on, b)
            check(ret == want and block[6] == listening, "listen %r" % ((t, n, on),))
        check(states(client)[(2, 1)][2] == 1, "listening shown")
        # Radio test, then its presence report.
        check(client.unit(13, 3, 1, 0, 18)[1][4] == 1, "radio test present, none run")
        check(client.unit(12, 3, 1, 3, 18, 7, 9)[0] == 0 and client.unit(12, 7, 4, 1, 34)[0] == 4, "radio tests")
        ret, block, _ = client.unit(13, 3, 1, 0, 18)
        check(block[4] == 3 and block[6:8] == [7, 9], "last test reported")
        # Firmware information: the unit's text with its length.
        ret, block, data = client.unit(9, 3, 18, 1, 20)
        check(ret == 1, "firmware info: number and base in their own words")
        ret, block, data = client.unit(9, 3, 1, 18, 20)
        code, a, b, c, count = struct.unpack_from("<5I", data)
        text = data[20:].decode()
        check((code, a, b, c, count) == (0, 2, 4, 1, len(data) - 20) and text.split("\n")[5] == "Hardware revision: B2",
              "firmware info")
        check(struct.unpack_from("<I", client.unit(9, 2, 1, 0, 20)[2])[0] == 5, "no firmware for a workstation")
        # Sub-configurations of a workstation.
        for name, want, nodes in (("Смена А", 0, 1), ("Смена Б", 0, 2), ("Нет такой", 2, 0)):
            ret, block, data = client.unit(14, 2, 1, data=field(name)[:226])
            check(ret == want and data[:226] == field(name)[:226] and len(data) == 226 + 664 * nodes,
                  "sub-configuration %s" % name)
        # Connections of a unit: a 248-byte header and a row per other unit.
        ret, block, data = client.unit(17, 2, 1)
        ident, count = struct.unpack_from("<II", data)
        check(ret == 0 and ident == 0x12 and count == 10 and len(data) == 248 + 256 * count, "connections")
        check(client.edit_mode(3) == (0, 0), "view mode")
        check(client.unit(5, 2, 2, 0)[0] == 3, "view mode refuses changes")
        # Network states: no unit block.
        g, c, status, param, payload = client.request(1, 16, param=4)
        check((g, c, param, len(payload)) == (1, 16, 4, 40) and struct.unpack_from("<5I", payload, 20)[2] == 0,
              "network states")
    sets = server.records(1, 5)
    check(sets[1]["param"] == 202 and sets[1]["fields"]["unit_type"] == 2 and sets[1]["fields"]["ns_word0"] == NS[0],
          "recorded unit request")
    check(server.records(1, 6)[0]["fields"]["data_hex"] == new.hex(), "recorded property write")


def case_config_sets(host):
    with ServerProcess(host) as server:
        client = operator(host)

        def listing():
            g, c, status, param, payload = client.request(0, 0, param=12)
            check((g, c, param, len(payload) % 500) == (0, 0, 12, 0), "set list")
            return [(payload[o], payload[o + 20:o + 260].split(b"\0")[0].decode())
                    for o in range(0, len(payload), 500)]

        check(listing() == [(1, "Основной режим"), (0, "Ночной режим")], "initial list")

        def make_current(guid):
            g, c, status, param, payload = client.request(0, 4, guid_le(guid), param=6)
            check((g, c, param, len(payload)) == (0, 4, 6, 20) and payload[:16] == guid_le(guid), "set-current echo")
            return struct.unpack_from("<I", payload, 16)[0]

        check(make_current(NIGHT_SET) == 3, "needs edit mode")
        client.edit_mode()
        check(make_current("{40000000-0000-4000-8000-0000000000ff}") == 2, "unknown set")
        check(make_current(NIGHT_SET) == 0, "made current")
        check(listing() == [(0, "Основной режим"), (1, "Ночной режим")], "list after")
        check(client.request(0, 1)[4][16:242].split(b"\0")[0].decode() == "Ночной режим", "name space follows")
        # Opening a set: the file reply, or status 201 for an unknown one.
        for command in (2, 10):
            g, c, status, param, payload = client.request(1, command, struct.pack("<III", 0, 1, 3) + guid_le(MAIN_SET),
                                                          param=command)
            check((g, c, status, param) == (1, 2, 0, command) and len(payload) > 48
                  and b"\xd0\x9e" in payload[48:], "open %d" % command)
        g, c, status, param, payload = client.request(1, 2, struct.pack("<III", 0, 1, 3) + b"\x11" * 16)
        check((status, len(payload), struct.unpack_from("<I", payload)[0]) == (201, 48, 2), "unknown set file reply")


def case_uploads(host):
    firmware = os.urandom(70000)
    with ServerProcess(host) as server:
        client = operator(host)
        client.send(1, 7, UNIT.pack(*NS, 3, 1, 18, 1, 0, 0, 0) + firmware, param=31,
                    length=44 + len(firmware))
        g, c, status, param, payload = client.message()
        check((g, c, param) == (1, 7, 31) and struct.unpack_from("<5I", payload, 44) == (0, 70000, 0, 1, 0),
              "firmware accepted")
        g, c, status, param, payload = client.message()
        check((g, c, param) == (1, 10, 31) and struct.unpack_from("<4I", payload, 44) == (3, 1, 0, 70000),
              "upload complete")
        ret, block, data = client.unit(9, 3, 1, 18, 20)
        check(struct.unpack_from("<5I", data)[1:4] == (2, 4, 2), "version moved on")
        # Configuration file: 48-byte request, extension at 40.
        body = b"<config/>" * 1000
        prefix = b"\0" * 40 + b".xml\0\0\0\0"
        client.send(1, 8, prefix + body, length=48 + len(body), param=5)
        g, c, status, param, payload = client.message()
        check((g, c, param, payload[:48]) == (1, 8, 5, prefix) and struct.unpack_from("<IQ", payload, 48)
              == (0, len(body)), "configuration file accepted")
        client.send(1, 8, b"\0" * 40 + b"xml.....", length=48)
        check(struct.unpack_from("<I", client.message()[4], 48)[0] == 4, "no extension")
        check(client.unit(0)[0] == 0, "stream in step after the uploads")
    up = server.records(1, 7)[0]["fields"]["upload"]
    check(up["size"] == 70000 and up["sha256"] == hashlib.sha256(firmware).hexdigest()
          and up["head_hex"] == firmware[:16].hex(), "recorded firmware")
    check(server.records(1, 8)[0]["fields"]["upload"]["size"] == len(body)
          and server.records(1, 8)[0]["fields"]["extension"] == ".xml", "recorded configuration file")
    check(len(server.records(1, 7)[0]["payload_hex"]) == 88, "the file is not in the record")
    # A connection closed by the server inside an upload; the next one works.
    with ServerProcess(host, "console_upload_cut") as server:
        client = operator(host)
        client.send(1, 7, UNIT.pack(*NS, 3, 1, 18, 0, 0, 0, 0), length=44 + 500000)
        try:
            for _ in range(8):
                client.sock.sendall(b"\x5a" * 65536)
        except OSError:
            pass
        expect_eof(client, "connection left open inside the upload")
        check(operator(host).unit(0)[0] == 0, "next connection served")
    cut = [r for r in server.records() if "upload" in r and "error" in r]
    check(cut and cut[0]["upload"]["received"] == 100000 and cut[0]["upload"]["size"] == 500000, "cut upload noted")
    # A server that stops reading: the client's writes block until it reads again.
    with ServerProcess(host, "console_upload_stall") as server:
        client = operator(host)
        client.send(1, 7, UNIT.pack(*NS, 3, 1, 18, 0, 0, 0, 0), length=44 + (32 << 20))
        client.sock.settimeout(0.5)
        sent, started = 0, time.monotonic()
        try:
            while sent < 32 << 20:
                sent += client.sock.send(b"\0" * 65536)
        except socket.timeout:
            pass
        check(sent < 32 << 20 and time.monotonic() - started < 2.5, "writes blocked after %d bytes" % sent)
        client.sock.settimeout(10)
        client.sock.sendall(b"\0" * ((32 << 20) - sent))
        check(client.message()[:2] == (1, 7), "upload answered once reading resumed")


def case_ptc(host):
    with ServerProcess(host, "console_ptc_refused") as server:
        client = operator(host)
        check(client.edit_mode() == (2, 0), "edit mode refused")
        check(client.unit(5, 2, 2, 1)[0] == 3, "still no changes")
        check(client.edit_mode() == (0, 1), "forced grant on the second request")
        check(client.edit_mode() == (0, 0), "edit byte patched to 0")
        check(client.edit_mode() == (2, 0), "refused again")
        check(client.edit_mode(3) == (0, 0), "view mode")


def case_faults(host):
    with ServerProcess(host, "console_malformed_replies") as server:
        client = operator(host)
        payload = client.request(0, 1)[4]
        check(len(payload) == 200, "name space cut under its fixed part")
        check(len(client.unit(0)[2]) == 12 * 24 + 2, "devices state two bytes over")
        client.send(1, 0, UNIT.pack(*NS, 0, 0, 0, 0, 0, 0, 0))
        magic, gc, status, length, _, param = HEADER.unpack(client.read(24))
        check(magic == 0xAA07 and length == 44 + 12 * 24, "wrong magic")
        client.read(length)
        client.send(1, 0, UNIT.pack(*NS, 0, 0, 0, 0, 0, 0, 0), param=3)
        check(client.message()[:4] == (1, 0, 0, 3), "split reply reassembled")
        check(len(client.unit(9, 3, 1, 18, 20)[2]) == 10, "firmware reply under 20 bytes")
        check(len(client.unit(17, 2, 1)[2]) == 100, "connections list under its header")
        check(client.request(1, 17, UNIT.pack(*NS, 2, 1, 0, 0, 0, 0, 0))[2] == 5, "status fault")
        g, c, status, param, payload = client.request(0, 2)
        check(len(payload) == 0, "PTC reply without its state")
        client.send(0, 3)
        client.read(10)
        expect_eof(client, "connection left open after a cut reply")
    with ServerProcess(host, "console_error_results") as server:
        client = operator(host)
        check(client.request(1, 0, UNIT.pack(*NS, 0, 0, 0, 0, 0, 0, 0))[2] == 122, "status 122")
        client.edit_mode()
        check(client.unit(5, 2, 2, 1)[0] == 9, "forced result")
        check(states(client)[(2, 2)][1] == 0, "forced result changes nothing")
        check(client.request(0, 4, guid_le(NIGHT_SET))[4][16:] == b"\x0b\0\0\0", "forced set-current result")
        g, c, status, param, payload = client.request(1, 2, struct.pack("<III", 0, 1, 3) + guid_le(MAIN_SET))
        check((status, len(payload)) == (201, 48), "forced file-not-found")
    with ServerProcess(host, "console_stall") as server:
        client = operator(host)
        client.sock.settimeout(1)
        client.send(0, 1)
        try:
            client.message()
            raise Failure("answer after the stall")
        except socket.timeout:
            pass


def case_events(host):
    with ServerProcess(host, "console_events") as server:
        client = operator(host)
        check(client.message()[:2] == (4, 3), "update required after log-in")
        client.send(0, 2)
        check(client.message()[:2] == (4, 4), "edit mode denied during the update")
        check(client.unit(0)[0] == 0, "reads still answered")
        check(client.request(0, 0)[:2] == (0, 0), "third request")
        check(client.edit_mode() == (0, 1), "update over after the third request")
        check(client.message()[:2] == (4, 6), "no permission")
        g, c, status, param, payload = client.message()
        length = struct.unpack_from("<I", payload, 32)[0]
        check((g, c, length, len(payload)) == (2, 0, 64, 100) and struct.unpack_from("<II", payload) == (3, 1),
              "sound frame")
        g, c, status, param, payload = client.message()
        check((g, c, len(payload)) == (1, 16, 40), "network states")
        check(client.message()[:2] == (3, 1), "shutdown")
        expect_eof(client, "connection left open after the shutdown")
    # Listening may bring sound frames after the reply.
    with ServerProcess(host, "console_listen_sound") as server:
        client = operator(host)
        check(client.unit(11, 2, 1, 1)[0] == 0, "listen")
        frames = [client.message() for _ in range(2)]
        check([f[:2] for f in frames] == [(2, 0), (2, 0)] and struct.unpack_from("<I", frames[1][4], 12)[0] == 2,
              "two frames in sequence")
        check(client.unit(5, 2, 2, 1)[0] == 3 and client.edit_mode() == (0, 1), "no frames for other requests")
        check(client.unit(5, 2, 2, 1)[0] == 0 and client.message()[:2] == (1, 4), "state change notified")


def case_cli(host):
    proc = subprocess.run([sys.executable, SERVER, "--role", "console", "--host", "192.0.2.1"], capture_output=True,
                          text=True, timeout=10)
    check(proc.returncode == 2 and "loopback" in proc.stderr and "READY" not in proc.stdout, "non-loopback host")
    server = ServerProcess(host, extra=("--once",))
    try:
        Client(host).close()
        server.proc.wait(5)
        check(server.proc.returncode == 0, "--once exit code %r" % server.proc.returncode)
    except subprocess.TimeoutExpired:
        raise Failure("--once server still running")
    finally:
        server.stop()
    server = ServerProcess(host)
    client = operator(host)
    client.send(1, 5, b"\0" * 20)           # shorter than its block: the server closes
    expect_eof(client, "short request accepted")
    check(server.stop() == 0, "SIGTERM exit code")
    check(any("error" in r for r in server.records()), "violation recorded")


CASES = {"login": case_login, "name_space": case_name_space, "units": case_units, "config_sets": case_config_sets,
         "uploads": case_uploads, "ptc": case_ptc, "faults": case_faults, "events": case_events, "cli": case_cli}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("case", choices=sorted(CASES))
    ap.add_argument("--host", default="127.0.8.1")
    args = ap.parse_args()
    try:
        CASES[args.case](args.host)
    except (Failure, EOFError, OSError) as e:
        print("FAIL %s: %s" % (args.case, e))
        return 1
    print("PASS %s" % args.case)
    return 0


if __name__ == "__main__":
    sys.exit(main())
