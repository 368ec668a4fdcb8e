#!/usr/bin/env python3
"""Test admin server for TarvikAdmin.

A small stand-in for the admin server of a Mirel pair, written for tests and
for trying the program without a real server. It speaks the admin protocol on
TCP (24-byte header, magic 0xAA07, fixed-size little-endian records), keeps a
small repository, user accounts, address lists and zip bodies in memory, and
really changes them on request. A scenario file (JSON) chooses the data and
injects faults.

Only Python's standard library is used. The server listens on a loopback
address only and serves one client at a time.

Choices where the protocol leaves the server free (kept plain on purpose):
- Every repository command is answered with its echoed record (result field
  filled in) followed by the whole tree, also when the command failed, so the
  client always sees the current state. Add project (group 0 command 1) puts
  its result in the last four bytes of the message, behind the tree.
- A command that fails, or whose result or header status a scenario forces,
  leaves the data unchanged.
- Result codes: 2 project, 3 configuration set, 4 configuration not found;
  8 configuration name longer than "max_config_name_chars" characters;
  10 the active configuration of the working set cannot be deleted;
  24 no configuration id left; 113 name already used under the same parent;
  118 / 119 an import body that is not a zip file; 124 a control character in
  a name or a malformed address list; 125 an empty name.
  Log-in: 1 blocked, 2 no admin rights (admin mask 0), 3 unknown user,
  4 wrong password. User list: 7 no right to edit users (admin bit 0x10),
  12 two accounts with the same login.
- Requests other than log-in, keep-alive and shutdown before a successful
  log-in are answered with header status 116 and no payload
  ("require_login": false turns this off).
- The working set is project 0, set 0. It is always shown first in the tree.
  A non-empty working set always has one active configuration: when the
  active one goes away or none is set, the first configuration becomes active.
  Making a configuration current in a repository set marks it active within
  that set only.
- Configuration ids are 16-bit and unique on the server; the node id of a
  configuration carries 0x10000 when it is active. Set ids are unique on the
  server too. New objects get GUIDs from a counter, so runs are repeatable.
- Group 0 command 3 (default configuration) reads the set id from the u32 at
  offset 8 of its record (project 0, set 0 is the working set).
- Copying a set (command 46) into the working set appends copies of its
  configurations; copying the working set into a project makes a new set with
  copies of the working configurations. Active flags are not copied.
- Node texts in the tree are cut at a whole UTF-8 character where the record
  field bounds of the node would otherwise be exceeded; the stored text keeps
  its full length.
- Passwords are never sent back: user lists carry an empty password field,
  and a saved account whose password field is empty keeps its old password.
  The record file leaves passwords out unless --record-secrets is given.
- Address lists are kept per configuration set (the working set included);
  a saved list must be dotted quads each followed by ";", at most 10.
- Exports send the stored zip body of the object; an object without one gets
  a zip made on the fly that lists it (manifest.json).
- Requests without an answer of their own (keep-alive, group 1 command 20,
  unknown ones) are recorded and not answered. A request that does not fit
  its record size, a wrong magic or an oversized length closes the connection.
- With a log-in time-out (the log-in parameter, seconds) above 0 the server
  sends the log-out message (group 5 command 1) after that long without a
  request ("inactivity_logout": false turns this off).
"""

import argparse
import copy
import hashlib
import io
import ipaddress
import json
import os
import random
import re
import select
import signal
import socket
import struct
import sys
import time
import traceback
import uuid
import zipfile

MAGIC = 0xAA07
DEFAULT_PORT = 62001
HEADER = struct.Struct("<HHIiIQ")
HEADER_SIZE = HEADER.size
TEXT = 240
MAX_PAYLOAD = 16 * 1024 * 1024
MAX_ZIP_BODY = 256 * 1024 * 1024

# Records (sizes in bytes).
NAVID = struct.Struct("<III16s")                  # _NavigIdGUID / _NavigIdGUIDEX, 28
RENAME = struct.Struct("<III16s240s240s")         # _NavigIdGUIDRenameUTF8, 508
COPYTO = struct.Struct("<III16sII240s240s")       # _NavigIdGUIDCopyToUTF8, 516
PROPERTY = struct.Struct("<IIIII16s240s")         # _NavigIdGUIDPropertyUTF8, 276
NAVCS = struct.Struct("<III8s")                   # _NavigIdCS, 20 (u32 at 8 read as set id)
IMPORT_CFG = struct.Struct("<III240s240s")        # _NavigIdImportCfgUTF8, 492
IMPORT_SET = struct.Struct("<II240s240s")         # _NavigIdImportCfgSetUTF8, 488
ACCESS = struct.Struct("<16sIIIIIII")             # _CurAccessRequest, 44
USER = struct.Struct("<B3xI240s240s240s240sIII")  # _ACS_USER_DATA_UTF8, 980
PERMISSION_SIZE = 732
SERVER_STATE_SIZE = 12
REPOSITORY_NODE = struct.Struct("<IIII16s64s")    # _REPOSITORY_NODE, 96
UNIT_BLOCK = 44
PTC_ECHO = 40

assert (NAVID.size, RENAME.size, COPYTO.size, PROPERTY.size, NAVCS.size) == (28, 508, 516, 276, 20)
assert (IMPORT_CFG.size, IMPORT_SET.size, ACCESS.size, USER.size, REPOSITORY_NODE.size) == (492, 488, 44, 980, 96)

# Node kinds and their record field bounds (closing bracket positions).
TYPE_ROOT, TYPE_PROJECT, TYPE_SET, TYPE_CONFIG = 113, 119, 101, 114
FOLDER_BOUNDS = (256, 256, 256)
OBJECT_BOUNDS = (226, 452, 678)
ACTIVE_FLAG = 0x10000

R_OK = 0
R_NO_PROJECT, R_NO_SET, R_NO_CONFIG = 2, 3, 4
R_NAME_TOO_LONG = 8
R_ACTIVE_DELETE = 10
R_LIMIT = 24
R_NO_RIGHTS = 116
R_NAME_EXISTS = 113
R_NOT_CONFIG_ZIP, R_NOT_SET_ZIP = 118, 119
R_BAD_CHAR = 124
R_BAD_NAME = 125

LOGIN_BLOCKED, LOGIN_NO_RIGHTS, LOGIN_UNKNOWN, LOGIN_BAD_PASSWORD = 1, 2, 3, 4
ACCESS_NO_RIGHTS, ACCESS_DUPLICATE = 7, 12
RIGHT_EDIT_USERS = 0x10

SCENARIO_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "scenarios")


class ProtocolViolation(Exception):
    """The client sent something the server cannot frame or decode."""


class ConnectionDone(Exception):
    """The connection is over (closed by either side or by a fault)."""


# ---------------------------------------------------------------- text helpers

def text_field(text):
    """A char[240] field: UTF-8, zero-filled, cut at 240 bytes."""
    raw = text.encode("utf-8")[:TEXT]
    return raw + b"\0" * (TEXT - len(raw))


def read_text(field):
    raw = bytes(field).split(b"\0", 1)[0]
    return raw.decode("utf-8", errors="replace")


def guid_bytes(text):
    return uuid.UUID(text).bytes_le if text else b"\0" * 16


def guid_text(raw):
    raw = bytes(raw)
    if raw == b"\0" * 16:
        return ""
    return "{" + str(uuid.UUID(bytes_le=raw)) + "}"


def hex_upper(text, max_digits):
    """Upper-case hex of the UTF-8 text, cut at a whole character to fit."""
    raw = text.encode("utf-8")
    if len(raw) * 2 > max_digits:
        raw = raw[:max_digits // 2].decode("utf-8", errors="ignore").encode("utf-8")
    return raw.hex().upper()


# GUID texts in the tree: "{...}" by default; --tree-guids bare writes the
# 36-character form, the only one the Windows program reads.
TREE_GUID_BRACES = True


def node_record(node_id, desc, desc_ex, guid, bounds):
    """"[%10u][desc][descEx][guid]" with every field closing below its bound."""
    if not TREE_GUID_BRACES and guid.startswith("{") and guid.endswith("}"):
        guid = guid[1:-1]
    parts = ["[%10u]" % (node_id & 0xFFFFFFFF)]
    pos = len(parts[0])
    for text, bound in zip((desc, desc_ex, guid), bounds):
        digits = hex_upper(text, bound - pos - 2)
        parts.append("[" + digits + "]")
        pos += len(digits) + 2
    return "".join(parts)


def node(letter, node_id, desc, desc_ex, guid, bounds, children):
    # The character after the type letter is not read by the client: a blank.
    return "(|" + letter + " " + node_record(node_id, desc, desc_ex, guid, bounds) + "|" + "".join(children) + ")"


ADDRESS_RE = re.compile(r"^(?:(?:25[0-5]|2[0-4]\d|1?\d?\d)\.){3}(?:25[0-5]|2[0-4]\d|1?\d?\d)$")


def address_list_ok(text):
    if text == "":
        return True
    if not text.endswith(";"):
        return False
    entries = text[:-1].split(";")
    return len(entries) <= 10 and all(ADDRESS_RE.match(e) for e in entries)


def name_problem(name, max_chars=0):
    if name == "":
        return R_BAD_NAME
    if any(ord(c) < 0x20 for c in name):
        return R_BAD_CHAR
    if max_chars and len(name) > max_chars:
        return R_NAME_TOO_LONG
    return R_OK


# ------------------------------------------------------------------ repository

class Config:
    def __init__(self, cid, guid, name, description="", active=False, body=None):
        self.id, self.guid, self.name, self.description = cid, guid, name, description
        self.active, self.body = active, body


class ConfigSet:
    def __init__(self, sid, guid, name, description="", log_list="", notify_list="", body=None):
        self.id, self.guid, self.name, self.description = sid, guid, name, description
        self.configs = []
        self.log_list, self.notify_list, self.body = log_list, notify_list, body


class Project:
    def __init__(self, pid, guid, name, description=""):
        self.id, self.guid, self.name, self.description = pid, guid, name, description
        self.sets = []


class CommandError(Exception):
    def __init__(self, result):
        super().__init__(result)
        self.result = result


class Repository:
    """Projects, sets and configurations; project 0 / set 0 is the working set."""

    def __init__(self, scenario):
        self.max_name = int(scenario.get("max_config_name_chars", 20))
        self.guid_counter = 0
        self.projects = []
        self.next_project = 1
        self.next_set = 1
        self.next_config = 1
        work = scenario.get("working_set", {})
        wp = Project(0, work.get("project_guid") or self.new_guid(), work.get("project_name", "Рабочий набор"))
        ws = ConfigSet(0, work.get("guid") or self.new_guid(), work.get("name", "Рабочий набор"),
                       work.get("description", ""), work.get("log_list", ""), work.get("notify_list", ""))
        wp.sets.append(ws)
        self.projects.append(wp)
        self._load_configs(ws, work.get("configs", []))
        for p in scenario.get("projects", []):
            pid = int(p.get("id", self.next_project))
            project = Project(pid, p.get("guid") or self.new_guid(), p["name"], p.get("description", ""))
            self.next_project = max(self.next_project, pid + 1)
            for s in p.get("sets", []):
                sid = int(s.get("id", self.next_set))
                cs = ConfigSet(sid, s.get("guid") or self.new_guid(), s["name"], s.get("description", ""),
                               s.get("log_list", ""), s.get("notify_list", ""),
                               bytes.fromhex(s["zip_hex"]) if "zip_hex" in s else None)
                self.next_set = max(self.next_set, sid + 1)
                self._load_configs(cs, s.get("configs", []))
                project.sets.append(cs)
            self.projects.append(project)
        self.fix_working_active()

    def _load_configs(self, cs, items):
        for c in items:
            cid = int(c.get("id", self.next_config))
            self.next_config = max(self.next_config, cid + 1)
            cs.configs.append(Config(cid, c.get("guid") or self.new_guid(), c["name"], c.get("description", ""),
                                     bool(c.get("active", False)),
                                     bytes.fromhex(c["zip_hex"]) if "zip_hex" in c else None))

    def new_guid(self):
        self.guid_counter += 1
        return "{a0000000-0000-4000-8000-%012x}" % self.guid_counter

    def alloc_config_id(self):
        if self.next_config > 0xFFFF:
            raise CommandError(R_LIMIT)
        cid = self.next_config
        self.next_config += 1
        return cid

    # Lookups ----------------------------------------------------------------
    def project(self, pid):
        for p in self.projects:
            if p.id == pid:
                return p
        raise CommandError(R_NO_PROJECT)

    def set(self, pid, sid):
        for s in self.project(pid).sets:
            if s.id == sid:
                return s
        raise CommandError(R_NO_SET)

    def config(self, cs, guid=None, cid=None):
        for c in cs.configs:
            if (guid and c.guid.lower() == guid.lower()) or (not guid and cid is not None and c.id == cid):
                return c
        raise CommandError(R_NO_CONFIG)

    def named_config(self, pid, sid, raw_guid):
        """The set and the configuration a request names by ids and a GUID."""
        cs = self.set(pid, sid)
        return cs, self.config(cs, guid_text(raw_guid) or None)

    @property
    def working(self):
        return self.projects[0].sets[0]

    def fix_working_active(self):
        ws = self.working
        active = [c for c in ws.configs if c.active]
        for c in active[1:]:
            c.active = False
        if ws.configs and not active:
            ws.configs[0].active = True

    # Checks -----------------------------------------------------------------
    @staticmethod
    def check_unique(items, name, skip=None):
        if any(i.name == name and i is not skip for i in items):
            raise CommandError(R_NAME_EXISTS)

    @staticmethod
    def check_guid(raw_guid, item, result):
        """A GUID the request gives besides the id must be the item's own."""
        text = guid_text(raw_guid)
        if text and text.lower() != item.guid.lower():
            raise CommandError(result)

    def check_name(self, name, config=False):
        problem = name_problem(name, self.max_name if config else 0)
        if problem:
            raise CommandError(problem)

    # New objects (the caller adds them where they belong) --------------------
    def new_project(self, name, description):
        self.check_name(name)
        self.check_unique(self.projects, name)
        p = Project(self.next_project, self.new_guid(), name, description)
        self.next_project += 1
        return p

    def new_set(self, pid, name, description, body=None):
        """A set for a repository project; returns the project and the set."""
        if pid == 0:
            raise CommandError(R_NO_PROJECT)
        project = self.project(pid)
        self.check_name(name)
        self.check_unique(project.sets, name)
        cs = ConfigSet(self.next_set, self.new_guid(), name, description, body=body)
        self.next_set += 1
        return project, cs

    def copy_config(self, src, dst_set, name=None, description=None):
        name = src.name if name is None else name
        self.check_name(name, config=True)
        self.check_unique(dst_set.configs, name)
        c = Config(self.alloc_config_id(), self.new_guid(), name,
                   src.description if description is None else description, False, src.body)
        dst_set.configs.append(c)
        return c

    # Tree text --------------------------------------------------------------
    def tree(self, server_name, working_only=False):
        projects = [self.projects[0]] if working_only else self.projects
        out = []
        for p in projects:
            sets = []
            for s in p.sets:
                configs = [node("r", c.id | (ACTIVE_FLAG if c.active else 0), c.name, c.description, c.guid,
                                OBJECT_BOUNDS, []) for c in s.configs]
                sets.append(node("e", s.id, s.name, s.description, s.guid, OBJECT_BOUNDS, configs))
            out.append(node("w", p.id, p.name, p.description, p.guid, OBJECT_BOUNDS, sets))
        return node("q", 0, server_name, "", "", FOLDER_BOUNDS, out).encode("ascii")

    def repository_nodes(self):
        out = b""
        for p in self.projects:
            for s in p.sets:
                for c in s.configs:
                    out += REPOSITORY_NODE.pack(p.id, s.id, c.id, 1 if c.active else 0, guid_bytes(c.guid),
                                                c.name.encode("utf-8")[:64])
        return out


def is_zip(body):
    return body[:4] in (b"PK\x03\x04", b"PK\x05\x06")


def manifest_configs(body):
    """Configuration names listed by a set zip that this server exported, else none."""
    try:
        with zipfile.ZipFile(io.BytesIO(body)) as z:
            manifest = json.loads(z.read("manifest.json").decode("utf-8"))
        if manifest.get("kind") != "configuration set":
            return []
        return [str(c["name"]) for c in manifest.get("configurations", [])][:1000]
    except (zipfile.BadZipFile, KeyError, ValueError, TypeError, AttributeError, OSError):
        return []


def make_zip(manifest):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as z:
        info = zipfile.ZipInfo("manifest.json", date_time=(2020, 1, 1, 0, 0, 0))
        z.writestr(info, json.dumps(manifest, ensure_ascii=False, indent=1))
    return buf.getvalue()


# ------------------------------------------------------------------- scenario

def load_scenario(path, depth=0):
    if depth > 8:
        raise ValueError("scenario bases nest too deep")
    if not os.path.exists(path) and os.path.exists(os.path.join(SCENARIO_DIR, path)):
        path = os.path.join(SCENARIO_DIR, path)
    if not os.path.exists(path) and os.path.exists(os.path.join(SCENARIO_DIR, path + ".json")):
        path = os.path.join(SCENARIO_DIR, path + ".json")
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    base = data.pop("base", None)
    if base is None:
        return data
    if not os.path.isabs(base) and os.path.exists(os.path.join(os.path.dirname(path), base)):
        base = os.path.join(os.path.dirname(path), base)
    merged = load_scenario(base, depth + 1)
    for key, value in data.items():
        if isinstance(value, dict) and isinstance(merged.get(key), dict):
            merged[key] = {**merged[key], **value}
        else:
            merged[key] = value
    return merged


def applies_to(item, conn_no):
    conns = item.get("connections")
    return conns is None or conn_no in conns


# ------------------------------------------------------------------- messages

def pack(group, command, payload=b"", status=0, param=0, length=None, magic=MAGIC):
    return HEADER.pack(magic, (group & 0x1F) | (command << 5), status & 0xFFFFFFFF,
                       len(payload) if length is None else length, 0, param) + payload


NAMED_MESSAGES = {
    "session": (3, 2), "shutdown": (3, 1), "config_update": (3, 3), "no_permission": (3, 10),
    "server_state": (3, 5), "need_update": (3, 7), "logout": (5, 1),
}


class Reply:
    """One answer: header fields, payload (prefix + tree + suffix) and a body that
    follows the payload uncounted (export)."""

    def __init__(self, group, command, prefix=b"", tree=None, suffix=b"", body=b"", status=0):
        self.group, self.command, self.status = group, command, status
        self.prefix, self.tree, self.suffix, self.body = prefix, tree, suffix, body


class Request:
    def __init__(self, group, command, status, length, param, payload, body=b""):
        self.group, self.command, self.status = group, command, status
        self.length, self.param, self.payload, self.body = length, param, payload, body


def decode_fields(req):
    """Key fields of a request for the record file."""
    g, c, p = req.group, req.command, req.payload
    f = {}
    try:
        if (g, c) == (5, 0) and len(p) >= 12:
            param, ulen, plen = struct.unpack_from("<III", p)
            f.update(timeout=param, user_length=ulen, password_length=plen)
            f["user"] = p[12:12 + ulen].split(b"\0", 1)[0].decode("utf-8", "replace")
        elif g == 0 and c == 1 and len(p) >= 480:
            f.update(name=read_text(p[:240]), description=read_text(p[240:480]))
        elif g == 0 and c in (2, 3) and len(p) >= 20:
            r, pid, sid, _ = NAVCS.unpack_from(p)
            f.update(result=r, project_id=pid, set_id=sid)
            if c == 2 and len(p) >= 500:
                f.update(name=read_text(p[20:260]), description=read_text(p[260:500]))
        elif (g == 0 and c in (4, 21, 22, 41, 42, 43, 44, 50, 51)) or (g == 1 and c in (2, 10)):
            if len(p) >= 28:
                r, pid, sid, gb = NAVID.unpack_from(p)
                f.update(result=r, project_id=pid, set_id=sid, guid=guid_text(gb))
            if g == 0 and c in (42, 44):
                f["list"] = p[28:].split(b"\0", 1)[0].decode("utf-8", "replace")
                f["list_length"] = max(0, len(p) - 29)
            if g == 0 and c in (50, 51) and len(p) >= 36:
                f["tail"] = struct.unpack_from("<Q", p, 28)[0]
        elif g == 0 and c in (5, 9, 25, 30, 31, 45) and len(p) >= 508:
            r, pid, sid, gb, name, desc = RENAME.unpack_from(p)
            f.update(result=r, project_id=pid, set_id=sid, guid=guid_text(gb), name=read_text(name),
                     description=read_text(desc))
        elif g == 0 and c in (26, 46, 47) and len(p) >= 516:
            r, sp, ss, gb, dp, ds, name, desc = COPYTO.unpack_from(p)
            f.update(result=r, src_project_id=sp, src_set_id=ss, guid=guid_text(gb), dst_project_id=dp,
                     dst_set_id=ds, name=read_text(name), description=read_text(desc))
        elif g == 0 and c == 27 and len(p) >= 276:
            r, ot, pid, sid, cid, gb, text = PROPERTY.unpack_from(p)
            f.update(result=r, obj_type=ot, project_id=pid, set_id=sid, config_id=cid, guid=guid_text(gb),
                     text=read_text(text))
        elif g == 0 and c == 48 and len(p) >= 500:
            r, pid, sid, name, desc = IMPORT_CFG.unpack_from(p)
            f.update(result=r, project_id=pid, set_id=sid, name=read_text(name), description=read_text(desc),
                     file_size=struct.unpack_from("<Q", p, 492)[0])
        elif g == 0 and c == 49 and len(p) >= 496:
            r, pid, name, desc = IMPORT_SET.unpack_from(p)
            f.update(result=r, project_id=pid, name=read_text(name), description=read_text(desc),
                     file_size=struct.unpack_from("<Q", p, 488)[0])
        elif g == 5 and c in (2, 3, 4) and len(p) >= 44:
            gb, kind, r, detail, p1, p2, p3, p4 = ACCESS.unpack_from(p)
            f.update(kind=kind, result=r, detail=detail, p1=p1, p2=p2, p3=p3, p4=p4)
            if c == 4 and kind == 2:
                users = []
                for off in range(44, len(p) - USER.size + 1, USER.size):
                    users.append(user_from_record(p[off:off + USER.size]))
                f["users"] = users
        elif g == 1 and c == 5 and len(p) >= UNIT_BLOCK:
            f.update(zip(("unit_type", "number", "on", "base"), struct.unpack_from("<IIII", p, 16)))
    except (struct.error, ValueError):
        f["decode_error"] = True
    if req.body or (g == 0 and c in (48, 49)):
        f["zip_size"] = len(req.body)
        f["zip_sha256"] = hashlib.sha256(req.body).hexdigest()
    return f


def user_from_record(rec):
    blocked, uid, login, password, display, desc, edit, watch, admin = USER.unpack(rec)
    return {"id": uid, "blocked": bool(blocked), "login": read_text(login), "password": read_text(password),
            "display_name": read_text(display), "description": read_text(desc),
            "edit_mask": edit, "watch_mask": watch, "admin_mask": admin}


def user_record(u, with_password=False):
    return USER.pack(1 if u.get("blocked") else 0, int(u["id"]), text_field(u.get("login", "")),
                     text_field(u.get("password", "") if with_password else ""),
                     text_field(u.get("display_name", "")), text_field(u.get("description", "")),
                     int(u.get("edit_mask", 0)), int(u.get("watch_mask", 0)), int(u.get("admin_mask", 0)))


def redacted_payload(req):
    """The payload with password bytes zeroed (log-in and saved user records)."""
    p = bytearray(req.payload)
    if (req.group, req.command) == (5, 0) and len(p) >= 12:
        ulen, plen = struct.unpack_from("<II", p, 4)
        start = 12 + ulen
        end = min(len(p), start + plen)
        if start < end:
            p[start:end] = b"\0" * (end - start)
    elif (req.group, req.command) == (5, 4) and len(p) >= 44 and struct.unpack_from("<I", p, 16)[0] == 2:
        for off in range(44, len(p) - USER.size + 1, USER.size):
            p[off + 248:off + 488] = b"\0" * 240
    return bytes(p)


# -------------------------------------------------------------- hostile mode

class Hostile:
    """A server that misbehaves at random (scenario key "hostile"): between
    and instead of its answers it sends event messages, headers with random
    fields, lengths that lie about the bytes that follow, replies with random
    statuses, pieces of messages, and it closes connections at random. One
    seed gives the same run for the same requests: each connection draws from
    its own generator, seeded with the seed and the connection number."""

    EVENTS = ("session", "no_permission", "config_update", "server_state", "need_update", "logout")
    # Per loop turn (about 20 a second): the chance that something unasked is sent.
    NOISE_PER_TURN = 0.1
    # What is sent unasked, and how often, relative to each other.
    NOISE_WEIGHTS = (("event", 3.0), ("random_header", 3.0), ("lying_reply", 2.0),
                     ("piece_then_close", 0.4), ("close", 0.5), ("shutdown", 0.3))
    # What becomes of a request.
    ANSWER_WEIGHTS = (("normal", 6.0), ("status", 1.5), ("drop", 1.0), ("garbage", 1.0), ("close", 0.5))
    STATUSES = (4, 5, 116, 122, 123, 1, 0xFFFFFFFF)
    MAX_RANDOM_PAYLOAD = 64

    def __init__(self, settings, conn_no):
        self.seed = int(settings.get("seed", 1))
        self.rng = random.Random(self.seed * 1000003 + conn_no)
        self.noise = float(settings.get("noise_per_turn", self.NOISE_PER_TURN))

    def pick(self, weights):
        total = sum(w for _, w in weights)
        x = self.rng.uniform(0, total)
        for name, w in weights:
            x -= w
            if x <= 0:
                return name
        return weights[-1][0]

    def random_bytes(self, n):
        return bytes(self.rng.getrandbits(8) for _ in range(n))

    def random_status(self):
        return self.rng.choice(self.STATUSES) if self.rng.random() < 0.8 else self.rng.getrandbits(32)

    def random_length(self, actual):
        """A header length that may lie: the truth, a little more or less,
        negative, or far more than will ever come."""
        choice = self.rng.random()
        if choice < 0.3:
            return actual
        if choice < 0.55:
            return max(-(1 << 31), min((1 << 31) - 1, actual + self.rng.randint(-16, 64)))
        if choice < 0.65:
            return -self.rng.randint(1, 1 << 31)
        return self.rng.randint(actual, (1 << 31) - 1)

    def random_header(self):
        magic = MAGIC if self.rng.random() < 0.8 else self.rng.getrandbits(16)
        group, command = self.rng.randint(0, 31), self.rng.randint(0, 2047)
        if self.rng.random() < 0.5:
            group, command = self.rng.choice(((0, 0), (0, 1), (5, 0), (5, 2), (5, 3), (0, 42), (0, 51), (3, 10)))
        payload = self.random_bytes(self.rng.randint(0, self.MAX_RANDOM_PAYLOAD))
        length = self.random_length(len(payload))
        status = self.random_status() if self.rng.random() < 0.5 else 0
        return HEADER.pack(magic, (group & 0x1F) | (command << 5), status & 0xFFFFFFFF, length, 0,
                           self.rng.getrandbits(64)) + payload

    def lying_reply(self, conn):
        """A navigator reply whose header length does not match its bytes."""
        payload = bytes(NAVID.size) + conn.tree()
        cut = self.rng.randint(0, len(payload))
        return pack(0, self.rng.choice((0, 1, 4)), payload[:cut], 0, 0, self.random_length(len(payload)))

    def opening(self, conn):
        """Whether the session message is sent, after a random pause."""
        time.sleep(self.rng.uniform(0, 0.3))
        return self.rng.random() < 0.85

    def tick(self, conn):
        if self.rng.random() >= self.noise:
            return
        what = self.pick(self.NOISE_WEIGHTS)
        conn.server.log("hostile: %s" % what)
        if what == "event":
            conn.send_named(self.rng.choice(self.EVENTS))
        elif what == "random_header":
            conn.send_message(self.random_header())
        elif what == "lying_reply":
            conn.send_message(self.lying_reply(conn))
        elif what == "piece_then_close":
            data = self.random_header()
            conn.send_raw(data[:self.rng.randint(1, len(data))])
            conn.close()
        elif what == "close":
            conn.close()
        else:
            conn.send_named("shutdown")

    def answer(self, conn, req):
        """True when the request was dealt with here; False lets the server
        answer it as usual."""
        what = self.pick(self.ANSWER_WEIGHTS)
        if what == "normal":
            return False
        conn.server.log("hostile answer to %d/%d: %s" % (req.group, req.command, what))
        if what == "status":
            conn.send_message(pack(req.group, req.command, b"", self.random_status() & 0xFFFFFFFF, req.param))
        elif what == "garbage":
            payload = self.random_bytes(self.rng.randint(0, self.MAX_RANDOM_PAYLOAD))
            conn.send_message(pack(req.group, req.command, payload, 0, req.param, self.random_length(len(payload))))
        elif what == "close":
            conn.close()
        return True


# ------------------------------------------------------------------ the server

class Server:
    # The other roles subclass the server and its connection; these are the
    # points where a role differs.
    decode_fields = staticmethod(decode_fields)

    def make_connection(self, sock):
        return Connection(self, sock)

    def __init__(self, args):
        self.init_common(args)
        self.repo = Repository(self.scenario)
        self.users = [dict(u) for u in self.scenario.get("users", [])]
        self.next_user_id = max([int(u["id"]) for u in self.users] + [0]) + 1
        self.server_name = self.scenario.get("server_name", "Mirel")
        self.server_state = bytes.fromhex(self.scenario.get("server_state_hex", "01000000" "01000000" "00000000"))
        self.server_state = (self.server_state + b"\0" * SERVER_STATE_SIZE)[:SERVER_STATE_SIZE]
        self.require_login = bool(self.scenario.get("require_login", True))
        self.inactivity_logout = bool(self.scenario.get("inactivity_logout", True))
        self.check_zip = bool(self.scenario.get("check_zip_signature", True))

    def init_common(self, args):
        """What every role's server keeps: options, scenario, faults, record file."""
        self.args = args
        self.scenario = load_scenario(args.scenario)
        self.faults = [dict(f, _seen=0, _used=0) for f in self.scenario.get("faults", [])]
        self.conn_settings = self.scenario.get("connection", {})
        self.hostile = self.scenario.get("hostile")
        if self.hostile is not None and getattr(args, "seed", None) is not None:
            self.hostile = dict(self.hostile, seed=args.seed)
        self.record = open(args.record, "a", encoding="utf-8") if args.record else None
        self.seq = 0
        self.conn_no = 0
        self.started = time.monotonic()
        self.listener = None
        self.parent_pid = os.getppid()

    # Logging ----------------------------------------------------------------
    def log(self, text):
        if self.args.verbose:
            print("[mirel_test_server] " + text, file=sys.stderr, flush=True)

    def write_record(self, entry):
        if self.record:
            self.record.write(json.dumps(entry, ensure_ascii=False) + "\n")
            self.record.flush()

    def record_request(self, req):
        self.log("request %d/%d length %d%s" % (req.group, req.command, req.length,
                                                  " + %d body bytes" % len(req.body) if req.body else ""))
        self.seq += 1
        fields = self.decode_fields(req)
        payload = req.payload if self.args.record_secrets else redacted_payload(req)
        if not self.args.record_secrets:
            fields.pop("password", None)
            for u in fields.get("users", []):
                u["password_set"] = u.pop("password") != ""
        self.write_record({"seq": self.seq, "conn": self.conn_no, "time": round(time.monotonic() - self.started, 3),
                           "group": req.group, "command": req.command, "status": req.status,
                           "length": req.length, "param": req.param, "payload_hex": payload.hex(),
                           "fields": fields})

    # Listening --------------------------------------------------------------
    def serve(self):
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind((self.args.host, self.args.port))
        self.listener.listen(4)
        host, port = self.listener.getsockname()
        print("READY %s:%d" % (host, port), flush=True)
        ready_file = getattr(self.args, "ready_file", None)
        if ready_file:
            with open(ready_file, "w", encoding="utf-8") as f:
                f.write("READY %s:%d\n" % (host, port))
        self.listener.settimeout(0.5)
        while True:
            self.check_parent()
            try:
                sock, peer = self.listener.accept()
            except socket.timeout:
                continue
            sock.settimeout(None)
            self.conn_no += 1
            self.log("connection %d from %s:%d" % (self.conn_no, peer[0], peer[1]))
            self.write_record({"conn": self.conn_no, "opened": round(time.monotonic() - self.started, 3)})
            try:
                self.make_connection(sock).run()
            finally:
                try:
                    sock.close()
                except OSError:
                    pass
            self.log("connection %d ended" % self.conn_no)
            if self.args.once:
                return

    def check_parent(self):
        """With --exit-with-parent: a test that died must not leave its server
        holding the address, so the server ends when its parent is gone.
        --watch-pid does the same for a given process, --stop-file ends the
        server once that file exists (for a starter that can neither wait
        for nor signal its child, a Windows test under wine)."""
        if self.args.exit_with_parent and os.getppid() != self.parent_pid:
            raise SystemExit(0)
        watch_pid = getattr(self.args, "watch_pid", None)
        if watch_pid:
            try:
                os.kill(watch_pid, 0)
            except ProcessLookupError:
                raise SystemExit(0)
            except PermissionError:
                pass
        stop_file = getattr(self.args, "stop_file", None)
        if stop_file and os.path.exists(stop_file):
            raise SystemExit(0)

    # Faults -----------------------------------------------------------------
    def fault_matches(self, f, req, kind):
        """Whether fault f, already of the request's group and command, is for
        this request; a role with more keys than the access kind adds them."""
        return not ("kind" in f and f["kind"] != kind)

    def find_fault(self, req, kind=None):
        for f in self.faults:
            if f.get("group") != req.group or f.get("command") != req.command:
                continue
            if not self.fault_matches(f, req, kind):
                continue
            if not applies_to(f, self.conn_no):
                continue
            f["_seen"] += 1
            if f["_seen"] <= int(f.get("skip", 0)):
                continue
            if "times" in f and f["_used"] >= int(f["times"]):
                continue
            f["_used"] += 1
            return f
        return None


class Connection:
    magic = MAGIC

    def pack(self, group, command, payload=b"", status=0, param=0, length=None):
        return pack(group, command, payload, status, param, length, self.magic)

    def __init__(self, server, sock):
        self.server = server
        self.repo = server.repo
        self.sock = sock
        self.inbuf = bytearray()
        self.logged_in = False
        self.user = None
        self.timeout_s = 0
        self.last_request = time.monotonic()
        self.requests = 0
        self.sent = 0
        self.stalled = False
        self.status_fault = False
        self.opened = time.monotonic()
        self.events = [dict(e) for e in server.scenario.get("events", []) if applies_to(e, server.conn_no)]
        settings = server.conn_settings
        self.close_after_requests = settings.get("close_after_requests") if applies_to(settings, server.conn_no) else None
        self.stall_after_requests = settings.get("stall_after_requests") if applies_to(settings, server.conn_no) else None
        self.session_message = settings.get("session_message", True) or not applies_to(settings, server.conn_no)
        self.session_delay = float(settings.get("session_message_delay", 0)) if applies_to(settings, server.conn_no) else 0
        self.close_after_sent = settings.get("close_after_sent") if applies_to(settings, server.conn_no) else None
        self.receive_buffer = settings.get("receive_buffer") if applies_to(settings, server.conn_no) else None
        self.paused_until = 0.0     # not reading the socket until then
        self.import_fault = None    # the fault of the zip import whose body is arriving
        self.import_paused = False
        self.hostile = Hostile(server.hostile, server.conn_no) if server.hostile is not None else None

    # Sending ----------------------------------------------------------------
    def send_raw(self, data):
        try:
            self.sock.sendall(data)
        except OSError:
            raise ConnectionDone()

    def send_message(self, data):
        self.send_raw(data)
        self.sent += 1
        if self.close_after_sent is not None and self.sent >= int(self.close_after_sent):
            self.close()

    def close(self):
        """Ends the connection the way a server process would: no more writes,
        the rest of what the client sent drained, then the socket closed."""
        try:
            self.sock.shutdown(socket.SHUT_WR)
            self.sock.settimeout(0.2)
            while self.sock.recv(65536):
                pass
        except OSError:
            pass
        raise ConnectionDone()

    def abort(self):
        """Ends the connection at once, the way a crashed server would: the
        client's next write fails instead of filling a drain."""
        try:
            self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        except OSError:
            pass
        raise ConnectionDone()

    def send_named(self, spec):
        if isinstance(spec, str):
            spec = {"send": spec}
        name = spec.get("send")
        if name in NAMED_MESSAGES:
            group, command = NAMED_MESSAGES[name]
        else:
            group, command = int(spec["group"]), int(spec["command"])
        command = int(spec.get("command", command))
        payload = bytes.fromhex(spec["payload_hex"]) if "payload_hex" in spec else b""
        if name == "server_state" and "payload_hex" not in spec:
            payload = self.server.server_state
        self.send_message(self.pack(group, command, payload, int(spec.get("status", 0)), int(spec.get("param", 0))))
        if name == "logout":
            self.logged_in = False
        if name == "shutdown" and not spec.get("keep_open"):
            self.close()

    def send_reply(self, req, reply, fault):
        if fault:
            if "tree_text" in fault and reply.tree is not None:
                reply.tree = fault["tree_text"].encode("utf-8")
            if "tree_hex" in fault and reply.tree is not None:
                reply.tree = bytes.fromhex(fault["tree_hex"])
            if "status" in fault:
                reply.status = int(fault["status"])
        payload = bytearray(reply.prefix + (reply.tree or b"") + reply.suffix)
        length = None
        body = reply.body
        if fault:
            for patch in fault.get("patch", []):
                width = int(patch.get("width", 4))
                off = int(patch["offset"])
                if off < 0:
                    off += len(payload)
                fmt = {1: "<B", 2: "<H", 4: "<I", 8: "<Q"}[width]
                if off + width > len(payload):
                    payload.extend(b"\0" * (off + width - len(payload)))
                struct.pack_into(fmt, payload, off, int(patch["value"]) & ((1 << (8 * width)) - 1))
            if "truncate_payload" in fault:
                del payload[int(fault["truncate_payload"]):]
            if "length" in fault:
                length = int(fault["length"])
            if "length_delta" in fault:
                length = len(payload) + int(fault["length_delta"])
            if fault.get("drop_body"):
                body = b""
        data = self.pack(reply.group, reply.command, bytes(payload), reply.status, req.param, length) + body
        if fault:
            for spec in fault.get("before", []):
                self.send_named(spec)
            if "stall_after_bytes" in fault:
                # The reply stops in the middle: the connection stays open,
                # nothing more is sent.
                self.send_raw(data[:int(fault["stall_after_bytes"])])
                self.stalled = True
                return
            if "magic" in fault:
                data = struct.pack("<H", int(fault["magic"])) + data[2:]
            if "raw_hex" in fault:
                data = bytes.fromhex(fault["raw_hex"])
            if "close_after_bytes" in fault:
                self.send_raw(data[:int(fault["close_after_bytes"])])
                self.close()
            if "split" in fault:
                # The reply in pieces with a pause between, to exercise reassembly.
                step = max(1, int(fault["split"]))
                for i in range(0, len(data), step):
                    self.send_raw(data[i:i + step])
                    time.sleep(float(fault.get("split_pause", 0.01)))
                self.sent += 1
                data = b""
            if "extra_hex" in fault:
                data += bytes.fromhex(fault["extra_hex"])
        if data:
            self.server.log("reply %d/%d status %d length %d%s%s" % (
                reply.group, reply.command, reply.status, len(payload),
                " + %d body bytes" % len(body) if body else "", " (fault)" if fault else ""))
            self.send_message(data)
        if fault:
            for spec in fault.get("then", []):
                self.send_named(spec)
            if fault.get("close_after"):
                self.close()

    # Main loop --------------------------------------------------------------
    def run(self):
        try:
            self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            if self.receive_buffer:
                self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, int(self.receive_buffer))
            if self.session_delay:
                time.sleep(self.session_delay)
            if self.hostile is not None and not self.hostile.opening(self):
                self.session_message = False
            if self.session_message:
                self.send_message(self.pack(3, 2))
            for spec in self.server.scenario.get("on_connect", []):
                self.send_named(spec)
            while True:
                self.server.check_parent()
                if not self.stalled:
                    self.fire_events()
                    if self.hostile is not None:
                        self.hostile.tick(self)
                wait = self.paused_until - time.monotonic()
                if wait > 0:
                    # Not reading: the client's writes fill the socket buffers.
                    time.sleep(min(wait, 0.05))
                    continue
                ready, _, _ = select.select([self.sock], [], [], 0.05)
                if not ready:
                    continue
                chunk = self.sock.recv(65536)
                if not chunk:
                    return
                if self.stalled:
                    continue
                self.inbuf += chunk
                while not self.stalled:
                    req = self.take_message()
                    if req is None:
                        break
                    self.handle(req)
        except ConnectionDone:
            return
        except (ConnectionResetError, BrokenPipeError):
            return
        except ProtocolViolation as e:
            self.server.write_record({"conn": self.server.conn_no, "error": str(e)})
            self.server.log("protocol violation: %s" % e)
            self.end_quietly()
        except Exception as e:  # a fault of this server: say so loudly, keep serving
            traceback.print_exc()
            self.server.write_record({"conn": self.server.conn_no, "error": "server fault: %r" % e})
            self.end_quietly()

    def end_quietly(self):
        try:
            self.close()
        except ConnectionDone:
            pass

    def fire_events(self):
        now = time.monotonic()
        for e in self.events:
            if e.get("_done"):
                continue
            due = False
            if "after_seconds" in e and now - self.opened >= float(e["after_seconds"]):
                due = True
            if "after_requests" in e and self.requests >= int(e["after_requests"]):
                due = True
            if e.get("after_login") and self.logged_in:
                due = True
            if due:
                e["_done"] = True
                self.send_named(e)
        if (self.logged_in and self.timeout_s > 0 and self.server.inactivity_logout
                and now - self.last_request >= self.timeout_s):
            self.server.log("inactivity log-out")
            self.send_named("logout")

    def take_message(self):
        buf = self.inbuf
        if len(buf) < HEADER_SIZE:
            return None
        magic, gc, status, length, _reserved, param = HEADER.unpack_from(buf)
        if magic != self.magic:
            raise ProtocolViolation("wrong magic 0x%04X" % magic)
        if length > MAX_PAYLOAD:
            raise ProtocolViolation("payload length %d too large" % length)
        plen = max(0, length)
        if len(buf) < HEADER_SIZE + plen:
            return None
        group, command = gc & 0x1F, gc >> 5
        payload = bytes(buf[HEADER_SIZE:HEADER_SIZE + plen])
        body_len = 0
        if group == 0 and command in (48, 49):
            expect = (IMPORT_CFG.size if command == 48 else IMPORT_SET.size) + 8
            if plen != expect:
                raise ProtocolViolation("zip import with payload length %d" % plen)
            body_len = struct.unpack_from("<Q", payload, plen - 8)[0]
            if body_len > MAX_ZIP_BODY:
                raise ProtocolViolation("zip body of %d bytes too large" % body_len)
            if self.import_fault is None:
                self.import_fault = self.server.find_fault(Request(group, command, status, length, param, payload)) or {}
                self.import_paused = False
            self.import_body_fault(self.import_fault, len(buf) - HEADER_SIZE - plen, body_len)
        total = HEADER_SIZE + plen + body_len
        if len(buf) < total:
            return None
        body = bytes(buf[HEADER_SIZE + plen:total])
        del buf[:total]
        self.import_fault = None
        return Request(group, command, status, length, param, payload, body)

    def import_body_fault(self, fault, received, size):
        """The import faults that act while the body arrives: a reset once
        upload_close_after_bytes of it are in, or a pause in reading
        (upload_pause_seconds, 5 by default) once upload_pause_after_bytes
        are."""
        close_at = fault.get("upload_close_after_bytes")
        if close_at is not None and received >= int(close_at) and received < size:
            self.server.write_record({"conn": self.server.conn_no, "error": "connection ended inside an import",
                                      "received": received, "size": size})
            self.server.log("import cut after %d of %d bytes" % (received, size))
            self.abort()
        pause_at = fault.get("upload_pause_after_bytes")
        if pause_at is not None and not self.import_paused and received >= int(pause_at) and received < size:
            self.import_paused = True
            self.paused_until = time.monotonic() + float(fault.get("upload_pause_seconds", 5))
            self.server.log("import paused after %d of %d bytes" % (received, size))

    # Dispatch ---------------------------------------------------------------
    # Every role runs a request through these same steps; a role's connection
    # names its table, keep-alive and refusal status, and adds its own checks
    # through the hooks below.
    keepalive = (3, 4)
    no_rights = R_NO_RIGHTS

    def handlers(self):
        return HANDLERS

    def answer_first(self, req):
        """True when the request was answered before faults and the table are consulted."""
        return self.hostile is not None and self.hostile.answer(self, req)

    def fault_for(self, req):
        kind = None
        if req.group == 5 and req.command in (2, 3, 4) and len(req.payload) >= ACCESS.size:
            kind = ACCESS.unpack_from(req.payload)[1]
        return self.server.find_fault(req, kind)

    def refuses(self, key):
        """True when the role refuses a logged-in request in its present state (it answers itself)."""
        return False

    def begin(self, req):
        """Runs just before the handler."""

    def deliver(self, req, reply, fault):
        if reply is not None:
            self.send_reply(req, reply, fault)

    def handle(self, req):
        self.requests += 1
        self.last_request = time.monotonic()
        self.server.record_request(req)
        if self.close_after_requests is not None and self.requests >= int(self.close_after_requests):
            self.close()
        if self.stall_after_requests is not None and self.requests >= int(self.stall_after_requests):
            self.stalled = True
            return
        key = (req.group, req.command)
        if key == (3, 1):
            self.close()
        if key == self.keepalive:
            return
        if self.answer_first(req):
            return
        fault = self.fault_for(req)
        if fault:
            if "delay" in fault:
                time.sleep(float(fault["delay"]))
            if fault.get("stall"):
                self.stalled = True
                return
            if fault.get("close"):
                self.close()
            if fault.get("drop"):
                return
        handler = self.handlers().get(key)
        if handler is None:
            self.server.log("no answer for group %d command %d" % key)
            return
        if self.server.require_login and not self.logged_in and key != (5, 0):
            self.send_reply(req, Reply(req.group, req.command, status=self.no_rights), fault)
            return
        if self.refuses(key):
            return
        forced = None
        if fault and ("result" in fault or "status" in fault):
            forced = int(fault.get("result", 0))
        self.status_fault = bool(fault and "status" in fault)
        self.begin(req)
        self.deliver(req, handler(self, req, forced), fault)

    # Helpers for the repository handlers ------------------------------------
    def need(self, req, size):
        if len(req.payload) < size:
            raise ProtocolViolation("group %d command %d: payload %d bytes, record needs %d"
                                    % (req.group, req.command, len(req.payload), size))
        return req.payload[:size]

    def apply(self, forced, action):
        """Runs a repository change unless a fault forces the outcome; returns the result."""
        if forced is not None:
            return forced
        snapshot = copy.deepcopy((self.repo.projects, self.repo.next_project, self.repo.next_set,
                                  self.repo.next_config, self.repo.guid_counter))
        try:
            action()
            self.repo.fix_working_active()
            return R_OK
        except CommandError as e:
            (self.repo.projects, self.repo.next_project, self.repo.next_set,
             self.repo.next_config, self.repo.guid_counter) = snapshot
            return e.result

    def tree(self, working_only=False):
        return self.repo.tree(self.server.server_name, working_only)

    @staticmethod
    def with_result(record, result):
        return struct.pack("<I", result & 0xFFFFFFFF) + record[4:]

    def nav_reply(self, req, echo, result):
        return Reply(0, req.command, self.with_result(echo, result), self.tree())


# --------------------------------------------------------- repository handlers

def h_catalog(conn, req, forced):
    return Reply(0, 0, b"", conn.tree())


def h_add_project(conn, req, forced):
    echo = conn.need(req, 480)
    name, desc = read_text(echo[:240]), read_text(echo[240:])
    repo = conn.repo

    def act():
        repo.projects.append(repo.new_project(name, desc))
    result = conn.apply(forced, act)
    return Reply(0, 1, echo, conn.tree(), struct.pack("<I", result & 0xFFFFFFFF))


def h_add_set(conn, req, forced):
    echo = conn.need(req, 500)
    _, pid, _, _ = NAVCS.unpack_from(echo)
    name, desc = read_text(echo[20:260]), read_text(echo[260:500])
    repo = conn.repo

    def act():
        project, cs = repo.new_set(pid, name, desc)
        project.sets.append(cs)
    return conn.nav_reply(req, echo, conn.apply(forced, act))


def h_add_default_config(conn, req, forced):
    echo = conn.need(req, 20)
    _, pid, sid, _ = NAVCS.unpack_from(echo)
    repo = conn.repo

    def act():
        cs = repo.set(pid, sid)
        n = 1
        while any(c.name == "Конфигурация %d" % n for c in cs.configs):
            n += 1
        cs.configs.append(Config(repo.alloc_config_id(), repo.new_guid(), "Конфигурация %d" % n))
    return conn.nav_reply(req, echo, conn.apply(forced, act))


def h_delete_config(conn, req, forced):
    echo = conn.need(req, 28)
    _, pid, sid, gb = NAVID.unpack_from(echo)
    repo = conn.repo

    def act():
        cs, c = repo.named_config(pid, sid, gb)
        if cs is repo.working and c.active:
            raise CommandError(R_ACTIVE_DELETE)
        cs.configs.remove(c)
    return conn.nav_reply(req, echo, conn.apply(forced, act))


def h_rename_config(conn, req, forced):
    echo = conn.need(req, 508)
    _, pid, sid, gb, name, _ = RENAME.unpack_from(echo)
    name = read_text(name)
    repo = conn.repo

    def act():
        cs, c = repo.named_config(pid, sid, gb)
        repo.check_name(name, config=True)
        repo.check_unique(cs.configs, name, skip=c)
        c.name = name
    return conn.nav_reply(req, echo, conn.apply(forced, act))


def h_copy_config(conn, req, forced):
    echo = conn.need(req, 508)
    _, pid, sid, gb, name, desc = RENAME.unpack_from(echo)
    repo = conn.repo

    def act():
        cs, src = repo.named_config(pid, sid, gb)
        repo.copy_config(src, cs, read_text(name), read_text(desc))
    return conn.nav_reply(req, echo, conn.apply(forced, act))


def h_delete_set(conn, req, forced):
    echo = conn.need(req, 28)
    _, pid, sid, gb = NAVID.unpack_from(echo)
    repo = conn.repo

    def act():
        if pid == 0:
            raise CommandError(R_NO_SET)
        cs = repo.set(pid, sid)
        repo.check_guid(gb, cs, R_NO_SET)
        repo.project(pid).sets.remove(cs)
    return conn.nav_reply(req, echo, conn.apply(forced, act))


def h_delete_project(conn, req, forced):
    echo = conn.need(req, 28)
    _, pid, _, gb = NAVID.unpack_from(echo)
    repo = conn.repo

    def act():
        if pid == 0:
            raise CommandError(R_NO_PROJECT)
        p = repo.project(pid)
        repo.check_guid(gb, p, R_NO_PROJECT)
        repo.projects.remove(p)
    return conn.nav_reply(req, echo, conn.apply(forced, act))


def h_repository(conn, req, forced):
    return Reply(0, 23, conn.repo.repository_nodes())


def h_work_config_set(conn, req, forced):
    return Reply(0, 24, b"", conn.tree(working_only=True))


def h_set_current(conn, req, forced):
    echo = conn.need(req, 508)
    _, pid, sid, gb, _, _ = RENAME.unpack_from(echo)
    repo = conn.repo

    def act():
        cs, target = repo.named_config(pid, sid, gb)
        for c in cs.configs:
            c.active = c is target
    return conn.nav_reply(req, echo, conn.apply(forced, act))


def h_copy_to(conn, req, forced):
    """Commands 26 (configuration between repository and working set),
    46 (a whole set) and 47 (configuration into another repository set)."""
    echo = conn.need(req, 516)
    _, sp, ss, gb, dp, ds, name, desc = COPYTO.unpack_from(echo)
    name, desc = read_text(name), read_text(desc)
    guid = guid_text(gb) or None
    repo = conn.repo

    def act():
        src_set = repo.set(sp, ss)
        if req.command in (26, 47):
            src = repo.config(src_set, guid)
            dst = repo.set(dp, ds)
            if dst is src_set:
                raise CommandError(R_NO_SET)
            repo.copy_config(src, dst, name or src.name, desc)
            return
        # Command 46: a set.
        if dp == 0 and ds == 0:
            dst = repo.working
            if src_set is dst:
                raise CommandError(R_NO_SET)
            for c in list(src_set.configs):
                repo.copy_config(c, dst)
            return
        project = repo.project(dp)
        if project.id == 0:
            raise CommandError(R_NO_PROJECT)
        repo.check_name(name)
        repo.check_unique(project.sets, name)
        new = ConfigSet(repo.next_set, repo.new_guid(), name, desc, src_set.log_list, src_set.notify_list)
        repo.next_set += 1
        for c in src_set.configs:
            new.configs.append(Config(repo.alloc_config_id(), repo.new_guid(), c.name, c.description, False, c.body))
        project.sets.append(new)
    return conn.nav_reply(req, echo, conn.apply(forced, act))


def h_set_description(conn, req, forced):
    echo = conn.need(req, 276)
    _, ot, pid, sid, cid, gb, text = PROPERTY.unpack_from(echo)
    text = read_text(text)
    repo = conn.repo

    def act():
        if any(ord(c) < 0x20 and c not in "\t\n\r" for c in text):
            raise CommandError(R_BAD_CHAR)
        if ot == TYPE_PROJECT:
            repo.project(pid).description = text
        elif ot == TYPE_SET:
            repo.set(pid, sid).description = text
        elif ot == TYPE_CONFIG:
            repo.config(repo.set(pid, sid), guid_text(gb) or None, cid).description = text
        else:
            raise CommandError(R_NO_CONFIG)
    return conn.nav_reply(req, echo, conn.apply(forced, act))


def h_ptc(conn, req, forced):
    echo = (req.payload + b"\0" * PTC_ECHO)[:PTC_ECHO]
    code = 0 if forced is None else forced
    edit = 1 if req.command == 28 and code == 0 else 0
    return Reply(0, req.command, echo + struct.pack("<IBB2x", code, edit, 0))


def h_rename_folder(conn, req, forced):
    echo = conn.need(req, 508)
    _, pid, sid, gb, name, _ = RENAME.unpack_from(echo)
    name = read_text(name)
    repo = conn.repo

    def act():
        if pid == 0:
            raise CommandError(R_NO_PROJECT if req.command == 30 else R_NO_SET)
        repo.check_name(name)
        if req.command == 30:
            p = repo.project(pid)
            repo.check_unique(repo.projects, name, skip=p)
            p.name = name
        else:
            project = repo.project(pid)
            cs = repo.set(pid, sid)
            repo.check_unique(project.sets, name, skip=cs)
            cs.name = name
    return conn.nav_reply(req, echo, conn.apply(forced, act))


def h_get_address(conn, req, forced):
    echo = conn.need(req, 28)
    _, pid, sid, _ = NAVID.unpack_from(echo)
    result, text = R_OK, ""
    try:
        cs = conn.repo.set(pid, sid)
        text = cs.log_list if req.command == 41 else cs.notify_list
    except CommandError as e:
        result = e.result
    if forced is not None:
        result = forced
    return Reply(0, req.command, conn.with_result(echo, result) + text.encode("utf-8") + b"\0")


def h_send_address(conn, req, forced):
    echo = conn.need(req, 29)
    _, pid, sid, _ = NAVID.unpack_from(echo)
    text = req.payload[28:].split(b"\0", 1)[0].decode("utf-8", "replace")
    repo = conn.repo

    def act():
        cs = repo.set(pid, sid)
        if not address_list_ok(text):
            raise CommandError(R_BAD_CHAR)
        if req.command == 42:
            cs.log_list = text
        else:
            cs.notify_list = text
    result = conn.apply(forced, act)
    # The answer carries the list as it now stands.
    try:
        cs = repo.set(pid, sid)
        stored = cs.log_list if req.command == 42 else cs.notify_list
    except CommandError:
        stored = ""
    return Reply(0, req.command, conn.with_result(echo[:28], result) + stored.encode("utf-8") + b"\0")


def h_copy_project(conn, req, forced):
    echo = conn.need(req, 508)
    _, pid, _, _, name, desc = RENAME.unpack_from(echo)
    name, desc = read_text(name), read_text(desc)
    repo = conn.repo

    def act():
        if pid == 0:
            raise CommandError(R_NO_PROJECT)
        src = repo.project(pid)
        p = repo.new_project(name, desc)
        for s in src.sets:
            ns = ConfigSet(repo.next_set, repo.new_guid(), s.name, s.description, s.log_list, s.notify_list, s.body)
            repo.next_set += 1
            for c in s.configs:
                ns.configs.append(Config(repo.alloc_config_id(), repo.new_guid(), c.name, c.description, c.active,
                                         c.body))
            p.sets.append(ns)
        repo.projects.append(p)
    return conn.nav_reply(req, echo, conn.apply(forced, act))


def h_import(conn, req, forced):
    echo = conn.need(req, 500 if req.command == 48 else 496)
    repo = conn.repo
    body = req.body

    def act():
        if req.command == 48:
            _, pid, sid, name, desc = IMPORT_CFG.unpack_from(echo)
            name, desc = read_text(name), read_text(desc)
            if conn.server.check_zip and not is_zip(body):
                raise CommandError(R_NOT_CONFIG_ZIP)
            cs = repo.set(pid, sid)
            repo.check_name(name, config=True)
            repo.check_unique(cs.configs, name)
            cs.configs.append(Config(repo.alloc_config_id(), repo.new_guid(), name, desc, False, body))
        else:
            _, pid, name, desc = IMPORT_SET.unpack_from(echo)
            name, desc = read_text(name), read_text(desc)
            if conn.server.check_zip and not is_zip(body):
                raise CommandError(R_NOT_SET_ZIP)
            project, cs = repo.new_set(pid, name, desc, body)
            for cname in manifest_configs(body):
                if name_problem(cname, repo.max_name) == R_OK and all(c.name != cname for c in cs.configs):
                    cs.configs.append(Config(repo.alloc_config_id(), repo.new_guid(), cname))
            project.sets.append(cs)
    return conn.nav_reply(req, echo, conn.apply(forced, act))


def h_export(conn, req, forced):
    echo = conn.need(req, 28)
    _, pid, sid, gb = NAVID.unpack_from(echo)
    repo = conn.repo
    body, result = b"", R_OK
    try:
        cs = repo.set(pid, sid)
        if req.command == 50:
            c = repo.config(cs, guid_text(gb) or None)
            body = c.body if c.body is not None else make_zip(
                {"kind": "configuration", "id": c.id, "guid": c.guid, "name": c.name, "description": c.description})
        else:
            body = cs.body if cs.body is not None else make_zip(
                {"kind": "configuration set", "id": cs.id, "guid": cs.guid, "name": cs.name,
                 "description": cs.description,
                 "configurations": [{"id": c.id, "guid": c.guid, "name": c.name} for c in cs.configs]})
    except CommandError as e:
        result = e.result
    if forced is not None:
        result = forced
    if result != R_OK:
        body = b""
    return Reply(0, req.command, conn.with_result(echo, result) + struct.pack("<Q", len(body)), body=body)


# ------------------------------------------------------------ group 1 handlers

def h_devices(conn, req, forced):
    return Reply(1, 0, b"")


def h_open_config(conn, req, forced):
    echo = conn.need(req, 28)
    _, pid, sid, gb = NAVID.unpack_from(echo)
    try:
        _, c = conn.repo.named_config(pid, sid, gb)
        result = R_OK if forced is None else forced
        return Reply(1, req.command, conn.with_result(echo, result) + text_field(c.name))
    except CommandError as e:
        return Reply(1, req.command, conn.with_result(echo, e.result if forced is None else forced))


def h_unit(conn, req, forced):
    return Reply(1, 5, conn.need(req, UNIT_BLOCK))


def h_session_list(conn, req, forced):
    return Reply(4, 0, struct.pack("<I", 0))


# ------------------------------------------------------------ group 5 handlers

def permission_record(u):
    rec = bytearray(PERMISSION_SIZE)
    struct.pack_into("<I", rec, 4, int(u["id"]))
    rec[8:248] = text_field(u.get("login", ""))
    rec[248:488] = text_field(u.get("display_name", ""))
    rec[488:728] = text_field(u.get("description", ""))
    struct.pack_into("<I", rec, 728, int(u.get("admin_mask", 0)))
    return bytes(rec)


def log_in(conn, req, forced, need_rights=True):
    """Checks a log-in request against the scenario's users and marks the
    connection: (the payload, its first word, the result, the user let in or
    None). With need_rights a user without any admin right is refused."""
    p = req.payload
    if len(p) < 12:
        raise ProtocolViolation("log-in payload of %d bytes" % len(p))
    value, ulen, plen = struct.unpack_from("<III", p)
    if 12 + ulen + plen != len(p) or ulen < 1 or plen < 1:
        raise ProtocolViolation("log-in lengths %d + %d do not match payload %d" % (ulen, plen, len(p)))
    login = p[12:12 + ulen - 1].decode("utf-8", "replace")
    password = p[12 + ulen:12 + ulen + plen - 1].decode("utf-8", "replace")
    user = next((u for u in conn.server.users if u.get("login") == login), None)
    if user is None:
        result = LOGIN_UNKNOWN
    elif user.get("blocked"):
        result = LOGIN_BLOCKED
    elif user.get("password", "") != password:
        result = LOGIN_BAD_PASSWORD
    elif need_rights and int(user.get("admin_mask", 0)) == 0:
        result = LOGIN_NO_RIGHTS
    else:
        result = R_OK
    if forced is not None:
        result = forced
    # A reply with an error status is no log-in, whatever its result says.
    ok = result == R_OK and not conn.status_fault
    if ok and user is None:
        # A scenario forced success for an unknown name: let it in with no rights to users.
        user = {"id": 0, "login": login, "display_name": login}
        if need_rights:
            user["admin_mask"] = 0x0F
    conn.logged_in, conn.user = ok, (user if ok else None)
    return p, value, result, conn.user


def h_login(conn, req, forced):
    p, timeout, result, user = log_in(conn, req, forced)
    conn.timeout_s = timeout if user else 0
    perm = permission_record(user) if user else bytes(PERMISSION_SIZE)
    return Reply(5, 0, p + struct.pack("<I", result & 0xFFFFFFFF) + perm + conn.server.server_state)


def h_logout(conn, req, forced):
    conn.logged_in, conn.user = False, None
    return Reply(5, 1)


def user_list_reply(conn, command):
    users = conn.server.users
    head = ACCESS.pack(b"\0" * 16, 2, R_OK, 0, len(users), conn.server.next_user_id, 0, 0)
    return Reply(5, command, head + b"".join(user_record(u) for u in users))


def h_access_read(conn, req, forced):
    rec = conn.need(req, ACCESS.size)
    gb, kind, _, _, p1, p2, p3, p4 = ACCESS.unpack(rec)
    rights = int(conn.user.get("admin_mask", 0)) if conn.user else 0
    if kind == 2:
        if forced is not None:
            return Reply(5, req.command, ACCESS.pack(gb, 2, forced, 0, 0, conn.server.next_user_id, 0, 0))
        return user_list_reply(conn, req.command)
    if kind in (0, 1):
        result, edit = R_OK, 0
        if kind == 1 and p1:
            if rights & RIGHT_EDIT_USERS:
                edit = 1
            else:
                result = ACCESS_NO_RIGHTS
        if forced is not None:
            result, edit = forced, 0 if forced else edit
        return Reply(5, req.command, ACCESS.pack(gb, kind, result, 0, edit, p2, p3, p4))
    if kind == 6:
        return Reply(5, req.command, ACCESS.pack(gb, 6, forced or 0, 0, 0, 0, 0, 0) + bytes(20))
    if kind == 3:
        return Reply(5, req.command, ACCESS.pack(gb, 3, forced or 0, 0, 0, 0, 0, 0) + bytes(16))
    return Reply(5, req.command, ACCESS.pack(gb, kind, forced or 0, 0, 0, 0, 0, 0))


def h_access_save(conn, req, forced):
    rec = conn.need(req, ACCESS.size)
    gb, kind, _, _, p1, p2, p3, p4 = ACCESS.unpack(rec)
    if kind != 2:
        return Reply(5, 4, ACCESS.pack(gb, kind, forced or 0, 0, 0, p2, 0, 0))
    if len(req.payload) != ACCESS.size + p1 * USER.size:
        raise ProtocolViolation("user list of %d records in %d bytes" % (p1, len(req.payload)))
    incoming = [user_from_record(req.payload[o:o + USER.size])
                for o in range(ACCESS.size, len(req.payload), USER.size)]
    rights = int(conn.user.get("admin_mask", 0)) if conn.user else 0
    result = R_OK
    if not rights & RIGHT_EDIT_USERS:
        result = ACCESS_NO_RIGHTS
    elif len({u["login"] for u in incoming}) != len(incoming):
        result = ACCESS_DUPLICATE
    if forced is not None:
        result = forced
    if forced is None and result == R_OK:
        old = {int(u["id"]): u for u in conn.server.users}
        for u in incoming:
            if u["password"] == "" and u["id"] in old:
                u["password"] = old[u["id"]].get("password", "")
        conn.server.users = incoming
        conn.server.next_user_id = max([p2, conn.server.next_user_id] + [u["id"] + 1 for u in incoming])
    head = ACCESS.pack(gb, 2, result, 0, len(incoming), conn.server.next_user_id, p3, p4)
    return Reply(5, 4, head + b"".join(user_record(u) for u in incoming))


HANDLERS = {
    (0, 0): h_catalog, (0, 1): h_add_project, (0, 2): h_add_set, (0, 3): h_add_default_config,
    (0, 4): h_delete_config, (0, 5): h_rename_config, (0, 9): h_copy_config, (0, 21): h_delete_set,
    (0, 22): h_delete_project, (0, 23): h_repository, (0, 24): h_work_config_set, (0, 25): h_set_current,
    (0, 26): h_copy_to, (0, 27): h_set_description, (0, 28): h_ptc, (0, 29): h_ptc,
    (0, 30): h_rename_folder, (0, 31): h_rename_folder, (0, 41): h_get_address, (0, 42): h_send_address,
    (0, 43): h_get_address, (0, 44): h_send_address, (0, 45): h_copy_project, (0, 46): h_copy_to,
    (0, 47): h_copy_to, (0, 48): h_import, (0, 49): h_import, (0, 50): h_export, (0, 51): h_export,
    (1, 0): h_devices, (1, 2): h_open_config, (1, 5): h_unit, (1, 10): h_open_config,
    (4, 0): h_session_list,
    (5, 0): h_login, (5, 1): h_logout, (5, 2): h_access_read, (5, 3): h_access_read, (5, 4): h_access_save,
}


# ------------------------------------------------------------------------ main

def loopback_host(text):
    try:
        addr = ipaddress.IPv4Address(text)
    except ValueError:
        raise argparse.ArgumentTypeError("not an IPv4 address: %r" % text)
    if addr not in ipaddress.IPv4Network("127.0.0.0/8"):
        raise argparse.ArgumentTypeError("%s is not a loopback address (127.0.0.0/8 only)" % text)
    return str(addr)


ROLES = ("admin", "editor", "console")


def main(argv=None):
    # The editor and console roles live in modules of their own beside this
    # script (editor_role.py, console_role.py), each with a main(argv).
    pre = argparse.ArgumentParser(add_help=False)
    pre.add_argument("--role", choices=ROLES, default="admin")
    known, rest = pre.parse_known_args(argv)
    if known.role != "admin":
        import importlib
        sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
        return importlib.import_module(known.role + "_role").main(rest)

    return role_main(Server, argv, "admin", DEFAULT_PORT, "default.json")


def role_main(server_class, argv, role, default_port, default_scenario):
    """Parses one role's options and serves them; the exit code."""
    ap = argparse.ArgumentParser(description="Test %s server for TarvikAdmin (loopback only)." % role)
    ap.add_argument("--role", choices=ROLES, default=role,
                    help="server role: admin (port 62001), editor (62002) or console (62003)")
    add_common_options(ap, default_port, default_scenario)
    return run_server(server_class, parse_args(ap, argv))


def add_common_options(ap, default_port, default_scenario):
    """The options every role's server takes."""
    ap.add_argument("--host", type=loopback_host, default="127.0.0.1", help="loopback address 127.x.y.z")
    ap.add_argument("--port", type=int, default=default_port,
                    help="TCP port (default %d; 0 picks one)" % default_port)
    ap.add_argument("--scenario", default=os.path.join(SCENARIO_DIR, default_scenario),
                    help="scenario file, or the name of one in the scenarios folder")
    ap.add_argument("--record", help="append every received request to this file, one JSON line each")
    ap.add_argument("--record-secrets", action="store_true", help="keep passwords in the record file")
    ap.add_argument("--once", action="store_true", help="exit after the first connection ends")
    ap.add_argument("--exit-with-parent", action="store_true",
                    help="exit when the process that started the server ends")
    ap.add_argument("--watch-pid", type=int, help="exit when the process with this id ends")
    ap.add_argument("--stop-file", help="exit once this file exists")
    ap.add_argument("--ready-file",
                    help="write the READY line to this file as well, and EXIT once the server has ended")
    ap.add_argument("--tree-guids", choices=("braced", "bare"), default="braced",
                    help="GUID texts in the navigator tree with or without braces")
    ap.add_argument("--seed", type=int, help="seed of a hostile scenario (replaces the scenario's)")
    ap.add_argument("--verbose", action="store_true", help="log connections and faults on stderr")


def announce_exit(ready_file):
    # A starter that cannot wait for this process (under wine) learns from
    # the EXIT line that the server has ended and freed its address.
    if ready_file:
        with open(ready_file, "a", encoding="utf-8") as f:
            f.write("EXIT\n")


def parse_args(ap, argv):
    """ap.parse_args, with EXIT written to the ready file when it fails."""
    try:
        args = ap.parse_args(argv)
    except SystemExit:
        pre = argparse.ArgumentParser(add_help=False)
        pre.add_argument("--ready-file")
        announce_exit(pre.parse_known_args(argv)[0].ready_file)
        raise
    global TREE_GUID_BRACES
    TREE_GUID_BRACES = args.tree_guids == "braced"
    return args


def run_server(server_class, args):
    """Builds the server, serves until a signal or --once; the exit code."""
    def on_term(signum, frame):
        raise SystemExit(0)
    signal.signal(signal.SIGTERM, on_term)
    signal.signal(signal.SIGINT, on_term)
    try:
        server = server_class(args)
    except (OSError, ValueError, KeyError) as e:
        print("mirel_test_server: cannot start: %s" % e, file=sys.stderr)
        announce_exit(args.ready_file)
        return 2
    try:
        server.serve()
    except OSError as e:
        print("mirel_test_server: %s" % e, file=sys.stderr)
        return 1
    finally:
        if server.record:
            server.record.close()
        # The address is free once EXIT is written.
        if server.listener:
            server.listener.close()
        announce_exit(args.ready_file)
    return 0


if __name__ == "__main__":
    sys.exit(main())
