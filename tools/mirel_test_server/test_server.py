#!/usr/bin/env python3
"""Self-test of the test admin server: a small client speaks the admin protocol
to it over loopback TCP. One case per run: test_server.py CASE --host 127.0.6.N"""

import argparse
import io
import json
import os
import select
import socket
import struct
import subprocess
import sys
import tempfile
import time
import uuid
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
SERVER = os.path.join(HERE, "mirel_test_server.py")
HEADER = struct.Struct("<HHIiIQ")
MAGIC = 0xAA07
PORT = 62001


class Failure(Exception):
    pass


def check(cond, what):
    if not cond:
        raise Failure(what)


def field(text):
    raw = text.encode("utf-8")[:240]
    return raw + b"\0" * (240 - len(raw))


def guid_le(text):
    return uuid.UUID(text).bytes_le


class ServerProcess:
    def __init__(self, host, scenario="default", extra=()):
        self.tmp = tempfile.mkdtemp(prefix="mirel_ts_")
        self.record = os.path.join(self.tmp, "record.jsonl")
        self.proc = subprocess.Popen(
            [sys.executable, SERVER, "--host", host, "--port", str(PORT), "--scenario", scenario,
             "--record", self.record, "--exit-with-parent", *extra],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        deadline = time.monotonic() + 10
        line = ""
        while time.monotonic() < deadline and not line.endswith("\n"):
            ready, _, _ = select.select([self.proc.stdout], [], [], 0.1)
            if ready:
                ch = self.proc.stdout.readline()
                if not ch:
                    break
                line += ch
        if not line.startswith("READY %s:%d" % (host, PORT)):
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

    def records(self):
        if not os.path.exists(self.record):
            return []
        with open(self.record, encoding="utf-8") as f:
            return [json.loads(line) for line in f if line.strip()]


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

    def message(self, body=None):
        magic, gc, status, length, _, param = HEADER.unpack(self.read(24))
        check(magic == MAGIC, "magic %04x" % magic)
        payload = self.read(max(0, length))
        extra = b""
        if body is not None:
            extra = self.read(body(payload))
        return gc & 31, gc >> 5, status, payload, extra

    def send(self, group, command, payload=b"", param=0, tail=b""):
        self.sock.sendall(HEADER.pack(MAGIC, group | command << 5, 0, len(payload), 0, param) + payload + tail)

    def request(self, group, command, payload=b"", param=0, tail=b"", body=None):
        self.send(group, command, payload, param, tail)
        return self.message(body)

    def login(self, user, password, timeout=0):
        u, p = user.encode() + b"\0", password.encode() + b"\0"
        g, c, status, payload, _ = self.request(5, 0, struct.pack("<III", timeout, len(u), len(p)) + u + p)
        check((g, c) == (5, 0), "log-in reply %d/%d" % (g, c))
        off = 12 + len(u) + len(p)
        check(len(payload) == off + 4 + 732 + 12, "log-in reply length %d" % len(payload))
        result = struct.unpack_from("<I", payload, off)[0]
        perm = payload[off + 4:off + 4 + 732]
        name = perm[248:488].split(b"\0", 1)[0].decode()
        rights = struct.unpack_from("<I", perm, 728)[0]
        return status, result, name, rights


def admin_client(host):
    """A connection past the session message, logged in as the administrator."""
    client = Client(host)
    client.message()
    client.login("admin", "Admin123!")
    return client


# A small reader of the tree text: the same grammar the client parses.
def parse_tree(text):
    pos = 0
    stack, root = [], None
    while pos < len(text):
        ch = text[pos]
        if ch == "(":
            check(text[pos + 1] == "|", "'(' not followed by '|' at %d" % pos)
            end = text.index("|", pos + 2)
            letter, record = text[pos + 2], text[pos + 4:end]
            fields = record[1:-1].split("][")
            node = {"type": letter, "id": int(fields[0]),
                    "texts": [bytes.fromhex(f).decode() for f in fields[1:4]], "children": []}
            if stack:
                stack[-1]["children"].append(node)
            elif root is None:
                root = node
            stack.append(node)
            pos = end + 1
        elif ch == ")":
            stack.pop()
            pos += 1
        else:
            pos += 1
    check(not stack, "unclosed nodes")
    return root


def tree_of(message, start):
    return parse_tree(message[start:].replace(b"\0", b" ").decode("ascii"))


def catalog(client):
    g, c, status, payload, _ = client.request(0, 0)
    check((g, c, status) == (0, 0, 0), "catalog reply %d/%d status %d" % (g, c, status))
    return parse_tree(payload.decode("ascii"))


def find(node, letter, name):
    for child in node["children"]:
        if child["type"] == letter and child["texts"][0] == name:
            return child
    raise Failure("no %s node %r under %r" % (letter, name, node["texts"][0]))


def navid(project, cset, guid=None):
    return struct.pack("<III", 0, project, cset) + (guid_le(guid) if guid else b"\0" * 16)


def rename_record(project, cset, guid, name, desc=""):
    return navid(project, cset, guid) + field(name) + field(desc)


def copy_record(sp, ss, guid, dp, ds, name, desc=""):
    return struct.pack("<III", 0, sp, ss) + guid_le(guid) + struct.pack("<II", dp, ds) + field(name) + field(desc)


# ------------------------------------------------------------------- the cases

def case_login(host):
    with ServerProcess(host) as server:
        client = Client(host)
        check(client.message()[:3] == (3, 2, 0), "session message first")
        # Before log-in everything but the log-in is refused with status 116.
        g, c, status, payload, _ = client.request(0, 0)
        check((g, c, status, payload) == (0, 0, 116, b""), "catalog before log-in")
        for user, password, want in (("admin", "wrong", 4), ("nobody", "x", 3), ("blocked", "Blocked123", 1),
                                     ("watcher", "Watch1234", 2), ("", "", 3)):
            status, result, name, rights = client.login(user, password)
            check((status, result, name, rights) == (0, want, "", 0), "log-in %s: %r" % (user, (result, name)))
        status, result, name, rights = client.login("admin", "Admin123!", 120)
        check((status, result, name, rights) == (0, 0, "Администратор", 31), "admin log-in %r" % ((result, name),))
        # User list: passwords never travel back; a save keeps an empty password as it was.
        g, c, status, payload, _ = client.request(5, 3, struct.pack("<16sIIIIIII", b"", 2, 0, 0, 0, 0, 0, 0))
        count, last = struct.unpack_from("<II", payload, 28)
        check((g, c, count, last, len(payload)) == (5, 3, 4, 5, 44 + 4 * 980), "user list %r" % ((count, last),))
        records = [payload[44 + i * 980:44 + (i + 1) * 980] for i in range(count)]
        check(all(r[248:488] == b"\0" * 240 for r in records), "passwords in the user list")
        shift = bytearray(records[1])
        shift[728:968] = field("Новое описание")
        newbie = struct.pack("<B3xI", 0, 5) + field("newbie") + field("Newbie123") + field("Новый") + field("") \
            + struct.pack("<III", 1, 1, 0x13)
        body = records[0] + bytes(shift) + records[2] + records[3] + newbie
        g, c, status, payload, _ = client.request(5, 4, struct.pack("<16sIIIIIII", b"", 2, 0, 0, 5, 6, 0, 0) + body)
        check((g, c, status) == (5, 4, 0) and struct.unpack_from("<I", payload, 20)[0] == 0, "save user list")
        dup = body + newbie
        g, c, status, payload, _ = client.request(5, 4, struct.pack("<16sIIIIIII", b"", 2, 0, 0, 6, 7, 0, 0) + dup)
        check(struct.unpack_from("<I", payload, 20)[0] == 12, "duplicate login refused")
        client.send(3, 1)
        client.close()
        # A new connection sees the saved accounts; the old password of "shift" still works.
        client = Client(host)
        client.message()
        check(client.login("shift", "Shift1234")[1] == 0, "kept password")
        check(client.login("newbie", "Newbie123")[1:] == (0, "Новый", 0x13), "new account")
        client.close()
    saved = [r for r in server.records() if (r.get("group"), r.get("command")) == (5, 4)]
    check(saved and saved[0]["fields"]["users"][4]["login"] == "newbie", "recorded user list")
    check(saved[0]["fields"]["users"][4]["password_set"] and "Newbie123" not in json.dumps(server.records()),
          "password left out of the record file")
    logins = [r for r in server.records() if (r.get("group"), r.get("command")) == (5, 0)]
    check(logins[5]["fields"]["user"] == "admin" and logins[5]["fields"]["timeout"] == 120, "recorded log-in")


def case_login_refused(host):
    with ServerProcess(host, "login_refused") as server:
        client = Client(host)
        client.message()
        check(client.login("admin", "Admin123!")[1] == 4, "scenario refuses the log-in")
        g, c, status, _, _ = client.request(0, 0)
        check(status == 116, "still not logged in")


def case_tree(host):
    with ServerProcess(host) as server:
        client = admin_client(host)
        root = catalog(client)
        check(root["type"] == "q" and root["texts"][0] == "Mirel test server", "root node")
        check([(p["type"], p["id"]) for p in root["children"]] == [("w", 0), ("w", 1), ("w", 2)], "projects")
        work = root["children"][0]["children"][0]
        check((work["type"], work["id"]) == ("e", 0), "working set")
        check([(c["id"], c["texts"][0]) for c in work["children"]] == [(0x10005, "Рабочая 1"), (6, "Рабочая 2")],
              "working configurations")
        north = find(root, "w", "Станция Север")
        check(north["texts"][1:] == ["Основной узел", "{10000000-0000-4000-8000-000000000001}"], "project texts")
        base = find(north, "e", "Базовый набор")
        check([c["id"] for c in base["children"]] == [0x10001, 2], "set configurations")
        # The working-set request answers with the working set alone.
        g, c, status, payload, _ = client.request(0, 24)
        wroot = parse_tree(payload.decode("ascii"))
        check((g, c) == (0, 24) and [p["id"] for p in wroot["children"]] == [0], "working-set tree")
        # Long texts are cut so that every node record stays inside its field bounds.
        long_name = "Я" * 120
        g, c, status, payload, _ = client.request(0, 27, struct.pack("<IIIII", 0, 119, 1, 0, 0) + b"\0" * 16
                                                  + field(long_name))
        text = payload[276:].decode("ascii")
        node = find(parse_tree(text), "w", "Станция Север")
        check(node["texts"][1] == "Я" * 96, "description cut at a whole character: %d" % len(node["texts"][1]))
        start = text.index("(|w [         1]")
        record = text[start + 4:text.index("|", start + 4)]
        closes = [i for i, ch in enumerate(record) if ch == "]"]
        check(closes[1] < 226 and closes[2] < 452 and closes[3] < 678, "object bounds %r" % closes)


def case_repository(host):
    with ServerProcess(host) as server:
        client = admin_client(host)
        # Add a project: echo, tree from offset 504, result in the last four bytes.
        g, c, status, payload, _ = client.request(0, 1, field("Станция Восток") + field("Новая"))
        message = HEADER.pack(MAGIC, 32, 0, len(payload), 0, 0) + payload
        check(struct.unpack_from("<I", message, len(message) - 4)[0] == 0, "add project result")
        east = find(tree_of(message[:-4], 504), "w", "Станция Восток")
        check(east["id"] == 3 and east["texts"][1] == "Новая", "new project %r" % east)
        g, c, status, payload, _ = client.request(0, 1, field("Станция Восток") + field(""))
        check(struct.unpack_from("<I", payload, len(payload) - 4)[0] == 113, "duplicate project name")
        # Add a set to it, then copy a repository configuration into that set.
        g, c, status, payload, _ = client.request(0, 2, struct.pack("<II12x", 0, 3) + field("Новый набор") + field(""))
        check(struct.unpack_from("<I", payload)[0] == 0, "add set")
        new_set = find(find(tree_of(b"\0" * 24 + payload, 524), "w", "Станция Восток"), "e", "Новый набор")
        g, c, status, payload, _ = client.request(0, 47, copy_record(1, 1, "{30000000-0000-4000-8000-000000000002}",
                                                                      3, new_set["id"], "Копия"))
        check(struct.unpack_from("<I", payload)[0] == 0, "copy into another set")
        copied = find(find(find(tree_of(b"\0" * 24 + payload, 540), "w", "Станция Восток"), "e", "Новый набор"),
                      "r", "Копия")
        # To the working set and active there; the old active one may then be deleted.
        guid = copied["texts"][2]
        g, c, status, payload, _ = client.request(0, 26, copy_record(3, new_set["id"], guid, 0, 0, "В работу"))
        work = tree_of(b"\0" * 24 + payload, 540)["children"][0]["children"][0]
        in_work = find(work, "r", "В работу")
        check(in_work["id"] < 0x10000, "copy is not active")
        g, c, status, payload, _ = client.request(0, 4, navid(0, 0, "{30000000-0000-4000-8000-000000000005}"))
        check(struct.unpack_from("<I", payload)[0] == 10, "active configuration not deleted")
        client.request(0, 25, rename_record(0, 0, in_work["texts"][2], ""))
        g, c, status, payload, _ = client.request(0, 4, navid(0, 0, "{30000000-0000-4000-8000-000000000005}"))
        work = tree_of(b"\0" * 24 + payload, 52)["children"][0]["children"][0]
        check(struct.unpack_from("<I", payload)[0] == 0 and [x["texts"][0] for x in work["children"]]
              == ["Рабочая 2", "В работу"] and work["children"][1]["id"] >= 0x10000, "delete after making current")
        # Rename rules: a name over 20 characters, then a good one.
        g, c, status, payload, _ = client.request(0, 5, rename_record(1, 1, "{30000000-0000-4000-8000-000000000002}",
                                                                      "Очень длинное имя конфигурации"))
        check(struct.unpack_from("<I", payload)[0] == 8, "name too long")
        g, c, status, payload, _ = client.request(0, 5, rename_record(1, 1, "{30000000-0000-4000-8000-000000000002}",
                                                                      "Запасная"))
        base = find(find(tree_of(b"\0" * 24 + payload, 532), "w", "Станция Север"), "e", "Базовый набор")
        check([x["texts"][0] for x in base["children"]] == ["Основная", "Запасная"], "renamed")
        # Address lists of a set: read, save, read back; a malformed list is refused.
        g, c, status, payload, _ = client.request(0, 41, navid(1, 1))
        check(payload[28:] == b"192.0.2.20;\0", "log list %r" % payload[28:])
        g, c, status, payload, _ = client.request(0, 44, navid(1, 1) + b"192.0.2.30;192.0.2.31;\0")
        check(struct.unpack_from("<I", payload)[0] == 0, "notify list saved")
        g, c, status, payload, _ = client.request(0, 44, navid(1, 1) + b"300.1.1.1;\0")
        check(struct.unpack_from("<I", payload)[0] == 124, "malformed list refused")
        g, c, status, payload, _ = client.request(0, 43, navid(1, 1))
        check(payload[28:] == b"192.0.2.30;192.0.2.31;\0", "notify list read back")
    recorded = [r for r in server.records() if r.get("command") == 47 and r.get("group") == 0]
    check(recorded and recorded[0]["fields"]["dst_project_id"] == 3 and recorded[0]["fields"]["name"] == "Копия",
          "recorded copy request")


def case_objects(host):
    """Copies and deletions that find their object by ids and a GUID."""
    with ServerProcess(host) as server:
        client = admin_client(host)

        def result(command, record):
            g, c, status, payload, _ = client.request(0, command, record)
            check((g, c, status) == (0, command, 0), "reply to command %d" % command)
            return struct.unpack_from("<I", payload)[0], payload

        base_guid, night_guid = "{20000000-0000-4000-8000-000000000001}", "{20000000-0000-4000-8000-000000000002}"
        # A configuration copied within its set takes the new name and description; the name must be free.
        code, payload = result(9, rename_record(1, 1, "{30000000-0000-4000-8000-000000000001}", "Копия", "Вторая"))
        base = find(find(tree_of(b"\0" * 24 + payload, 532), "w", "Станция Север"), "e", "Базовый набор")
        check(code == 0 and find(base, "r", "Копия")["texts"][1] == "Вторая", "configuration copied")
        check(result(9, rename_record(1, 1, "{30000000-0000-4000-8000-000000000002}", "Копия"))[0] == 113,
              "copy onto a taken name")
        check(result(9, rename_record(1, 1, "{30000000-0000-4000-8000-0000000000ff}", "Ещё"))[0] == 4,
              "copy of an unknown configuration")
        # A project copied whole, sets and configurations; not the working project, not onto a taken name.
        code, payload = result(45, rename_record(1, 0, None, "Станция Север 2", "Копия узла"))
        twin = find(tree_of(b"\0" * 24 + payload, 532), "w", "Станция Север 2")
        check(code == 0 and twin["id"] == 3 and [x["texts"][0] for x in twin["children"]]
              == ["Базовый набор", "Ночной режим"], "project copied %r" % twin)
        check(len(find(twin, "e", "Базовый набор")["children"]) == 3, "configurations copied with the project")
        check(result(45, rename_record(1, 0, None, "Станция Север 2"))[0] == 113, "project copy onto a taken name")
        check(result(45, rename_record(0, 0, None, "Другая"))[0] == 2, "working project not copied")
        # A deletion's GUID, when given, must be the object's own; the working set and project stay.
        check(result(21, navid(1, 2, base_guid))[0] == 3, "set GUID of another set")
        check(result(21, navid(0, 0))[0] == 3, "working set not deleted")
        code, payload = result(21, navid(1, 2, night_guid))
        north = find(tree_of(b"\0" * 24 + payload, 52), "w", "Станция Север")
        check(code == 0 and [x["texts"][0] for x in north["children"]] == ["Базовый набор"], "set deleted")
        check(result(21, navid(1, 1))[0] == 0, "set deleted by id alone")
        check(result(22, navid(2, 0, "{10000000-0000-4000-8000-000000000001}"))[0] == 2, "project GUID of another")
        check(result(22, navid(0, 0))[0] == 2, "working project not deleted")
        code, payload = result(22, navid(2, 0, "{10000000-0000-4000-8000-000000000002}"))
        check(code == 0 and [p["id"] for p in tree_of(b"\0" * 24 + payload, 52)["children"]] == [0, 1, 3],
              "project deleted")
        # Opening a configuration answers with its name.
        g, c, status, payload, _ = client.request(1, 2, navid(0, 0, "{30000000-0000-4000-8000-000000000006}"))
        check((g, c, struct.unpack_from("<I", payload)[0]) == (1, 2, 0)
              and payload[28:].split(b"\0", 1)[0].decode() == "Рабочая 2", "open configuration")
        g, c, status, payload, _ = client.request(1, 2, navid(0, 0, "{30000000-0000-4000-8000-0000000000ff}"))
        check(struct.unpack_from("<I", payload)[0] == 4 and len(payload) == 28, "open an unknown configuration")


def export_body(payload):
    return struct.unpack_from("<Q", payload, 28)[0] if struct.unpack_from("<I", payload)[0] == 0 else 0


def case_zip(host):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w") as z:
        z.writestr("config.xml", "<config>" + "x" * 70000 + "</config>")
    body = buf.getvalue() + os.urandom(140000)
    with ServerProcess(host) as server:
        client = admin_client(host)
        record = struct.pack("<III", 0, 1, 2) + field("Импорт") + field("Из файла")
        client.send(0, 48, record + struct.pack("<Q", len(body)), tail=body)
        g, c, status, payload, _ = client.message()
        check((g, c, struct.unpack_from("<I", payload)[0]) == (0, 48, 0), "import accepted")
        night = find(find(tree_of(b"\0" * 24 + payload, 524), "w", "Станция Север"), "e", "Ночной режим")
        imported = find(night, "r", "Импорт")
        g, c, status, payload, data = client.request(0, 50, navid(1, 2, imported["texts"][2]) + b"\0" * 8,
                                                     param=77, body=export_body)
        check(len(payload) == 36 and struct.unpack_from("<Q", payload, 28)[0] == len(body) and data == body,
              "export returns the imported bytes")
        # A set without a stored body exports a zip made on the fly.
        g, c, status, payload, data = client.request(0, 51, navid(1, 1, "{20000000-0000-4000-8000-000000000001}")
                                                     + b"\0" * 8, body=export_body)
        manifest = json.loads(zipfile.ZipFile(io.BytesIO(data)).read("manifest.json"))
        check(manifest["name"] == "Базовый набор" and len(manifest["configurations"]) == 2, "set manifest")
        # Imported again as a set, that zip brings its configurations back.
        client.send(0, 49, struct.pack("<II", 0, 2) + field("Из архива") + field("") + struct.pack("<Q", len(data)),
                    tail=data)
        g, c, status, payload, _ = client.message()
        again = find(find(tree_of(b"\0" * 24 + payload, 520), "w", "Станция Юг"), "e", "Из архива")
        check([x["texts"][0] for x in again["children"]] == ["Основная", "Резервная"], "set import")
        # Not a zip, then an unknown object: refused, no body follows.
        client.send(0, 49, struct.pack("<II", 0, 1) + field("Плохой") + field("") + struct.pack("<Q", 5), tail=b"hello")
        g, c, status, payload, _ = client.message()
        check(struct.unpack_from("<I", payload)[0] == 119, "not a zip")
        g, c, status, payload, data = client.request(0, 50, navid(1, 2, "{30000000-0000-4000-8000-0000000000ff}")
                                                     + b"\0" * 8, body=export_body)
        check(struct.unpack_from("<IQ", payload[:4] + payload[28:]) == (4, 0) and data == b"", "unknown export")
        check(client.request(0, 0)[:3] == (0, 0, 0), "stream still in step")
    imports = [r for r in server.records() if (r.get("group"), r.get("command")) == (0, 48)]
    check(imports[0]["fields"]["zip_size"] == len(body) and imports[0]["fields"]["set_id"] == 2, "recorded import")
    exports = [r for r in server.records() if (r.get("group"), r.get("command")) == (0, 50)]
    check(exports[0]["param"] == 77 and exports[0]["length"] == 36, "recorded export")


def case_faults(host):
    with ServerProcess(host, "malformed_replies") as server:
        client = admin_client(host)
        g, c, status, payload, _ = client.request(0, 0)
        check(payload.startswith(b"(|q") and payload.count(b"(") == 3 and b")" not in payload, "broken tree text")
        check(catalog(client)["type"] == "q", "second catalog is whole (times 1)")
        g, c, status, payload, _ = client.request(5, 3, struct.pack("<16sIIIIIII", b"", 2, 0, 0, 0, 0, 0, 0))
        check(struct.unpack_from("<I", payload, 28)[0] == 1000 and len(payload) == 44 + 4 * 980, "bad count")
        g, c, status, payload, _ = client.request(0, 41, navid(1, 1))
        check(len(payload) == 20, "short payload")
        g, c, status, payload, _ = client.request(0, 50, navid(1, 1, "{30000000-0000-4000-8000-000000000001}")
                                                  + b"\0" * 8)
        check(struct.unpack_from("<Q", payload, 28)[0] == 100000, "announced body")
        try:
            client.read(1)
            raise Failure("body sent or connection left open")
        except EOFError:
            pass
    # A connection broken in the middle of a reply; the next one works.
    with ServerProcess(host, "broken_connection") as server:
        client = admin_client(host)
        client.send(0, 0)
        try:
            client.message()
            raise Failure("whole reply on the first connection")
        except EOFError:
            pass
        client = admin_client(host)
        check(catalog(client)["type"] == "q", "second connection answered")


def case_events(host):
    # A header status refuses the command and leaves the data alone.
    with ServerProcess(host, "error_results") as server:
        client = admin_client(host)
        before = catalog(client)
        g, c, status, payload, _ = client.request(0, 26, copy_record(1, 1, "{30000000-0000-4000-8000-000000000001}",
                                                                      0, 0, "Копия"))
        check((g, c, status, len(payload) > 540) == (0, 26, 122, True), "status fault %d" % status)
        check(catalog(client) == before, "nothing changed")
        g, c, status, payload, _ = client.request(0, 5, rename_record(1, 1, "{30000000-0000-4000-8000-000000000001}",
                                                                      "Другая"))
        check(status == 0 and struct.unpack_from("<I", payload)[0] == 126, "result fault")
    # Server-side messages: the shutdown after the second request, then the end of the stream.
    with ServerProcess(host, "server_shutdown") as server:
        client = admin_client(host)
        check(client.request(0, 0)[:2] == (0, 0), "catalog")
        check(client.message()[:2] == (3, 1), "shutdown message")
        try:
            client.read(1)
            raise Failure("connection left open after the shutdown")
        except EOFError:
            pass


def case_cli(host):
    # Refused before any socket is made: nothing is sent anywhere.
    proc = subprocess.run([sys.executable, SERVER, "--host", "192.0.2.1"], capture_output=True, text=True, timeout=10)
    check(proc.returncode == 2 and "loopback" in proc.stderr and "READY" not in proc.stdout, "non-loopback host")
    # --once: the process ends with the first connection.
    server = ServerProcess(host, extra=("--once",))
    try:
        Client(host).close()
        server.proc.wait(5)
        check(server.proc.returncode == 0, "--once exit code %r" % server.proc.returncode)
    except subprocess.TimeoutExpired:
        raise Failure("--once server still running")
    finally:
        server.stop()
    # SIGTERM while a client is connected ends the server cleanly.
    server = ServerProcess(host)
    client = Client(host)
    client.message()
    check(server.stop() == 0, "SIGTERM exit code")
    client.close()


def read_for(sock, seconds):
    """Everything the server sends within the time, or until it closes."""
    data = b""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        ready, _, _ = select.select([sock], [], [], 0.05)
        if ready:
            chunk = sock.recv(65536)
            if not chunk:
                break
            data += chunk
    return data


def case_hostile(host):
    # The same seed gives the same stream (one run may have gone on longer);
    # the server takes the next connection after it closed one.
    streams = []
    for _ in range(2):
        with ServerProcess(host, "hostile", extra=("--seed", "7")) as server:
            client = Client(host)
            streams.append(read_for(client.sock, 1.5))
            client.close()
            Client(host).close()
            time.sleep(0.3)
            opened = [r for r in server.records() if "opened" in r]
            check(len(opened) == 2, "connections recorded: %d" % len(opened))
    short, long_ = sorted(streams, key=len)
    check(long_.startswith(short), "same seed, other stream")
    # A reply can be preceded by messages, or stop in the middle.
    scenario = os.path.join(tempfile.mkdtemp(prefix="mirel_ts_"), "s.json")
    with open(scenario, "w", encoding="utf-8") as f:
        json.dump({"base": os.path.join(HERE, "scenarios", "default.json"),
                   "faults": [{"group": 0, "command": 0, "times": 1, "before": ["no_permission"]},
                              {"group": 0, "command": 0, "stall_after_bytes": 10}]}, f)
    with ServerProcess(host, scenario) as server:
        client = admin_client(host)
        client.send(0, 0)
        check(client.message()[:2] == (3, 10), "message before the reply")
        check(client.message()[:2] == (0, 0), "the reply after it")
        client.send(0, 0)
        check(len(read_for(client.sock, 0.5)) == 10, "reply stopped after 10 bytes")


CASES = {"login": case_login, "login_refused": case_login_refused, "tree": case_tree,
         "repository": case_repository, "zip": case_zip, "faults": case_faults, "events": case_events,
         "cli": case_cli, "objects": case_objects, "hostile": case_hostile}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("case", choices=sorted(CASES))
    ap.add_argument("--host", default="127.0.6.1")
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
