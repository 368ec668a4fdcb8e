#!/usr/bin/env python3
"""Test editor server for TarvikAdmin (the editor role of mirel_test_server.py).

It speaks the editor protocol on TCP port 62002 (24-byte header, magic 0xAA05)
on a loopback address only, and reuses the admin role's framing, scenario
loading, record file, fault injection and repository: the projects,
configuration sets and configurations of the scenario are the ones the editor
selects, and every configuration holds objects (workstations, COCs with their
controllers, servers, ATMs, digital gateways, phone libraries, groups) that
the requests really open, read, save, commit, add and delete. Started as
`mirel_test_server.py --role editor ...`.

Choices where the protocol leaves the server free (kept plain on purpose):
- Objects are named by their unit identificator, (number << 4) | kind, which
  is also their node id in the configuration tree; a request that gives a
  plain number finds the object too (the identificator is tried first).
  Kinds: server 0, document server 11, workstation 2, COC 9, ATM 10, gateway
  13, group 8, phone library 0; controllers keep the kind of their add (3, 4,
  5, 7, 12; the by-product-type adds 65535 and 8191 become 5). Numbers are
  12-bit: an add of a number above 4095 gets 24. An add with number 0 gets
  the next free number. The folders (directory 99, gateway 103, group 108)
  are opened with id 0.
- A controller belongs to the COC its add names in `parent` (identificator or
  number); its tree slot is the add's `subKind`. An open of a controller with
  a non-zero `extra` needs that slot.
- Result codes: 2 object or COC not found (also: get, save or commit for an
  object that is not the open one), 3 object type not served, 4 object, sub-
  workstation or configuration not found, 5 the object is open to view only,
  6 a save of the wrong size or shape, 7 a part the gateway's protocol does
  not have, 24 numbers exhausted, 113 number or name already used, 124 a bad
  address list, 125 an empty name.
- Opening an object to edit starts a working copy; gets read the working copy,
  saves and file uploads change it, a commit makes it the stored object, and
  a release, a new open or the end of the connection drops it. Opening to view
  reads the stored object and refuses saves and commits with 5. The group
  folder's working copy is the list of groups, which its save replaces whole.
  Adds and deletes change the stored configuration at once.
- Saves are answered with the echoed address; controllers echo the saved data
  back after it, groups answer a save with the member list, phone libraries
  a phone change with the changed list (the saved phone record first, then
  u32 1, u32 phone count, the library record and the phones).
- A COC's property travels as the 4108-byte record followed by the two option
  texts outside the length, both ways; the four-argument save's 68 bytes after
  the 4100 property bytes are not read.
- Records whose inner layout is the server's (little-endian; sizes as the
  client frames them): name space node (508) u32 objType, u32 id, u32 parent,
  GUID, name[240], description[240]; name block (226) the configuration's
  name; object state (284) u32 objType, u32 id, u32 extra, u32 mode, GUID,
  name[240], u32 changed, u32 number, u32 0; object changed (792) the
  _NavigIdGUID of the configuration, u32 objType, u32 id, u32 change (1
  changed, 2 added, 3 deleted), GUID, name[240], description[240], 256 zero;
  device (504) u32 id, u32 objType, u32 number, u32 parent, name, description,
  8 zero; abonent (644) u32 phone id, u32 library number, name, phone, 156
  zero; phone (640) u32 id, u32 0, name, phone, 152 zero; library (488) u32
  id, u32 number, name, property text; group (496) u32 id, u32 number, name,
  description, u32 member count, u32 0; group sent (500) u32 number, name,
  description, u32 member count, 12 zero; member sent (664) u32 group number
  then the 660-byte member item; radio group (252) u32 id, name, u32 members,
  u32 1 when the open controller is a member; sub-workstation (248) u32
  workstation number, u32 index, name; phone controller (672) u32 id, u32
  number, name, 424 zero; remote system (260) u32 id, u32 number, u32
  protocol, name, 8 zero; remote-system reference 8, local address 20 (u32
  IPv4, text[16]), internal abonent 244 (u32 id, name); sound message record
  520 bytes. COC property: name at 0, description at 240, the unit and
  parent identificators at 480 and 484, subKind at 488, value at 500;
  controller property: name, description, number at 1668, slot at 1672.
- A workstation's files are kept per extension; a get of a missing one is
  answered with header status 201. Uploads above 16 MiB are read through
  and counted (size and SHA-256 in the record file) but not kept.
- The answer to a file upload (command 12) is the echoed address with result 0.
- Requests the client never sends (group 0 commands 1-5, group 1 commands
  0, 1, 3) and keep-alives are recorded and not answered. A request that does
  not fit its record, a wrong magic or an oversized length closes the
  connection.
- The log-in is the admin role's (same accounts and results); the reply ends
  with the 732-byte rights record.
"""

import argparse
import copy
import hashlib
import os
import struct
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mirel_test_server as base  # noqa: E402
from mirel_test_server import (HEADER, HEADER_SIZE, NAVID, FOLDER_BOUNDS, OBJECT_BOUNDS,  # noqa: E402
                               ProtocolViolation, CommandError, Reply, Request,
                               text_field, read_text, guid_bytes, guid_text, node_record, applies_to)

MAGIC = 0xAA05
DEFAULT_PORT = 62002
MAX_PAYLOAD = base.MAX_PAYLOAD
MAX_BODY = 64 * 1024 * 1024

# Records (sizes in bytes).
ADD = struct.Struct("<III16sIIIIII240s240s")      # add record, 532
DELETE = struct.Struct("<III16sIII240s")          # delete record, 280
OPEN = struct.Struct("<II16sIIII")                # ObjectOpenRequest, 40
ADDRESS = struct.Struct("<16s16sIIII")            # ObjectAddress, 48
OBJSTATE = struct.Struct("<IIII16s240sIII")       # object state, 284
OBJCHANGED = struct.Struct("<III16sIII16s240s240s256s")  # object changed, 792
NS_NODE = struct.Struct("<III16s240s240s")        # name-space node, 508
NS_NAME = 226
DEVICE = struct.Struct("<IIII240s240s8s")         # device, 504
ABONENT = struct.Struct("<II240s240s156s")        # abonent, 644
ABON_REQ = struct.Struct("<III16sII8s")           # abonents request and answer head, 44
PHONE = struct.Struct("<II240s240s152s")          # phone record, 640
LIBRARY = struct.Struct("<II240s240s")            # phone library, 488
GROUP = struct.Struct("<II240s240sII")            # group record received by the client, 496
GROUP_SENT = struct.Struct("<I240s240sI12s")      # group record sent by the client, 500
MEMBER_SENT = 664
MEMBER = 660
RADIO_GROUP = struct.Struct("<I240sII")           # radio group, 252
SUBWS = struct.Struct("<II240s")                  # sub-workstation item, 248
PHONE_CTRL = struct.Struct("<II240s424s")         # phone controller, 672
REMOTE = struct.Struct("<III240s8s")              # remote system, 260
REMOTE_REF = 8
LOCAL_ADDR = struct.Struct("<I16s")               # local address, 20
INTERNAL_ABONENT = struct.Struct("<I240s")        # internal abonent, 244
QSIG_ABONENT = 44
SOUND_MESSAGE = 520
PARAMS = 24
CFGNAME = 240
COC_PROPERTY = 4100
COC_BLOCK = 4168
CTRL_PROPERTY = 2632
SERVER_PROPERTY = 492
DG_PROPERTY = 500
PTC_STATE = 8

assert (ADD.size, DELETE.size, OPEN.size, ADDRESS.size, OBJSTATE.size, OBJCHANGED.size) == (532, 280, 40, 48, 284, 792)
assert (NS_NODE.size, DEVICE.size, ABONENT.size, ABON_REQ.size, PHONE.size, LIBRARY.size) == (508, 504, 644, 44, 640, 488)
assert (GROUP.size, GROUP_SENT.size, RADIO_GROUP.size, SUBWS.size, PHONE_CTRL.size) == (496, 500, 252, 248, 672)
assert (REMOTE.size, LOCAL_ADDR.size, INTERNAL_ABONENT.size) == (260, 20, 244)

# Object types (node letters of the configuration tree).
T_CTRL_FOLDER, T_DIR_FOLDER, T_ATM_FOLDER, T_ATM = 97, 99, 100, 102
T_DG_FOLDER, T_DG, T_SUBWS, T_GROUP_FOLDER = 103, 104, 105, 108
T_COC_FOLDER, T_COC, T_SERVER, T_WS_FOLDER, T_SUBWS_FOLDER = 111, 112, 115, 116, 117
T_DIRECTORY, T_CTRL, T_WS, T_GROUP, T_CONFIG = 118, 120, 121, 122, 114
FOLDERS = (T_DIR_FOLDER, T_DG_FOLDER, T_GROUP_FOLDER)
ADDABLE = (T_SERVER, T_WS, T_COC, T_ATM, T_DG, T_CTRL, T_DIRECTORY, T_GROUP)
KIND = {T_SERVER: 0, T_WS: 2, T_COC: 9, T_ATM: 10, T_DG: 13, T_GROUP: 8, T_DIRECTORY: 0}
CTRL_KINDS = (3, 4, 5, 7, 12)
DEFAULT_CTRL_KIND = 5

R_OK = 0
R_NOT_OPEN = 2
R_TYPE = 3
R_NOT_FOUND = 4
R_VIEW_ONLY = 5
R_SHAPE = 6
R_WRONG_PROTOCOL = 7
R_LIMIT = 24
R_EXISTS = 113
R_BAD_LIST = 124
R_BAD_NAME = 125
STATUS_FILE_NOT_FOUND = 201

# Gateway protocols and the parts each one has.
DG_PROPERTY_PART = {1: 2, 2: 8, 3: 15, 4: 16}
DG_PARTS = {1: {2, 3, 4, 7}, 2: {8, 9, 10, 11}, 3: {15}, 4: {16}}
DG_COMMON_PARTS = {17, 18, 19, 20}


def u32(data, off):
    return struct.unpack_from("<I", data, off)[0]


def pu32(*values):
    return struct.pack("<%dI" % len(values), *[v & 0xFFFFFFFF for v in values])


def pad(data, size):
    return (bytes(data) + b"\0" * size)[:size]


def cut_text(text, size):
    """UTF-8 zero-filled to size bytes, cut at a whole character."""
    raw = text.encode("utf-8")
    if len(raw) > size:
        raw = raw[:size].decode("utf-8", errors="ignore").encode("utf-8")
    return raw + b"\0" * (size - len(raw))


# -------------------------------------------------------------- configuration

class Obj:
    """One object of a configuration; `parts` holds the family's records by
    part code, the lists below it the rest."""

    def __init__(self, otype, number, kind, name, description="", guid="", parent=0, sub_kind=0, value=0):
        self.type, self.number, self.kind = otype, number, kind
        self.name, self.description, self.guid = name, description, guid
        self.parent, self.sub_kind, self.value = parent, sub_kind, value
        self.parts = {}
        self.texts = ["", ""]
        self.files = {}
        self.subws = []      # workstation: [{"name", "parts"}]
        self.phones = []     # phone library: 640-byte records
        self.members = []    # group: 660-byte items
        self.radio_group = 0  # controller: id of its radio group, 0 none

    @property
    def ident(self):
        if self.type in FOLDERS:
            return 0
        return ((self.number & 0xFFF) << 4) | (self.kind & 0xF)

    def state_from(self, other):
        self.__dict__.update(copy.deepcopy(other.__dict__))


class Content:
    """The objects of one configuration."""

    def __init__(self, store):
        self.objects = []
        self.folder_guids = {t: store.new_guid() for t in FOLDERS}
        self.radio_groups = []   # [{"id", "name"}]
        self.next_radio_group = 1
        self.next_phone = 1

    def of(self, otype):
        return [o for o in self.objects if o.type == otype]

    def find(self, otype, key, parent=None):
        items = self.of(otype)
        for match in (lambda o: o.ident == key, lambda o: o.number == key):
            for o in items:
                if match(o) and (parent is None or o.parent == parent):
                    return o
        return None

    def find_coc(self, key):
        return self.find(T_COC, key)

    def next_number(self, otype):
        used = {o.number for o in self.of(otype)}
        n = 1
        while n in used:
            n += 1
        return n


class Store:
    """The editor's data beside the admin repository: configuration contents by
    configuration GUID, the parameters of each configuration set."""

    def __init__(self, scenario, repo):
        self.repo = repo
        self.guid_counter = 0
        self.contents = {}
        self.params = {}
        ed = scenario.get("editor", {})
        for gtext, spec in ed.get("configs", {}).items():
            content = self.content(gtext.lower())
            for o in spec.get("objects", []):
                self.load_object(content, o)
        for key, hx in ed.get("params", {}).items():
            pid, sid = (int(x) for x in key.split("/"))
            self.params[(pid, sid)] = pad(bytes.fromhex(hx), PARAMS)

    def new_guid(self):
        self.guid_counter += 1
        return "{b0000000-0000-4000-8000-%012x}" % self.guid_counter

    def content(self, gtext):
        gtext = gtext.lower()
        if gtext not in self.contents:
            self.contents[gtext] = Content(self)
        return self.contents[gtext]

    def load_object(self, content, o):
        otype = int(o["type"])
        number = int(o.get("number", 0)) or content.next_number(otype)
        kind = int(o.get("kind", KIND.get(otype, DEFAULT_CTRL_KIND)))
        parent = 0
        if otype == T_CTRL:
            coc = content.find_coc(int(o["coc"]))
            parent = coc.ident if coc else int(o["coc"])
        obj = Obj(otype, number, kind, o.get("name", ""), o.get("description", ""),
                  o.get("guid", "").lower() or self.new_guid(), parent,
                  int(o.get("slot", o.get("protocol", 1 if otype == T_DG else 0))), int(o.get("value", 0)))
        for part, hx in o.get("parts", {}).items():
            obj.parts[int(part)] = bytes.fromhex(hx)
        obj.texts = [o.get("text1", ""), o.get("text2", "")]
        for ext, hx in o.get("files", {}).items():
            obj.files[ext] = bytes.fromhex(hx)
        for i, p in enumerate(o.get("phones", [])):
            pid = int(p.get("id", content.next_phone))
            content.next_phone = max(content.next_phone, pid + 1)
            obj.phones.append(PHONE.pack(pid, 0, text_field(p.get("name", "")), text_field(p.get("phone", "")),
                                         b"\0" * 152))
        for m in o.get("members", []):
            obj.members.append(pad(pu32(int(m.get("id", 0))) + text_field(m.get("name", "")), MEMBER))
        if otype == T_COC:
            obj.parts.setdefault(2, coc_property(obj))
        if otype == T_CTRL:
            obj.parts.setdefault(2, ctrl_property(obj))
        content.objects.append(obj)
        return obj

    def config_of(self, pid, sid, gb):
        """The repository configuration named by (projectId, setId, GUID), or None."""
        try:
            return self.repo.named_config(pid, sid, gb)[1]
        except CommandError:
            return None


def coc_property(obj):
    rec = bytearray(COC_PROPERTY)
    rec[0:240] = text_field(obj.name)
    rec[240:480] = text_field(obj.description)
    struct.pack_into("<III", rec, 480, obj.ident, obj.parent, obj.sub_kind)
    struct.pack_into("<I", rec, 500, obj.value)
    return bytes(rec)


def ctrl_property(obj):
    rec = bytearray(CTRL_PROPERTY)
    rec[0:240] = text_field(obj.name)
    rec[240:480] = text_field(obj.description)
    struct.pack_into("<II", rec, 1668, obj.number, obj.sub_kind)
    return bytes(rec)


# ----------------------------------------------------------------- tree text

FOLDER_NAMES = (
    ("t", T_WS_FOLDER, T_WS, "Рабочие места"), ("o", T_COC_FOLDER, T_COC, "КОЦ"),
    ("a", T_CTRL_FOLDER, T_SERVER, "Серверы"), ("d", T_ATM_FOLDER, T_ATM, "АТС"),
    ("g", T_DG_FOLDER, T_DG, "Цифровые шлюзы"), ("c", T_DIR_FOLDER, T_DIRECTORY, "Справочники"),
    ("l", T_GROUP_FOLDER, T_GROUP, "Группы"),
)
LETTER = {T_WS: "y", T_COC: "p", T_SERVER: "s", T_ATM: "f", T_DG: "h", T_DIRECTORY: "v", T_GROUP: "z",
          T_CTRL: "x"}


def tnode(letter, node_id, desc, desc_ex, guid, bounds, children=(), slot=None):
    rec = node_record(node_id, desc, desc_ex, guid, bounds)
    if slot is not None:
        rec += "[%u]" % (slot & 0xFFFFFFFF)
    return "(|" + letter + " " + rec + "|" + "".join(children) + ")"


def config_tree(config, content):
    folders = []
    for letter, ftype, otype, fname in FOLDER_NAMES:
        guid = content.folder_guids.get(ftype, "")
        kids = []
        for o in content.of(otype):
            sub = []
            if otype == T_WS:
                items = [tnode("i", i + 1, s["name"], "", "", FOLDER_BOUNDS) for i, s in enumerate(o.subws)]
                sub.append(tnode("u", 0, "Подконфигурации", "", "", OBJECT_BOUNDS, items))
            if otype == T_COC:
                sub = [tnode("x", c.ident, c.name, c.description, c.guid, OBJECT_BOUNDS, slot=c.sub_kind)
                       for c in content.of(T_CTRL) if c.parent == o.ident]
            kids.append(tnode(LETTER[otype], o.ident, o.name, o.description, o.guid, OBJECT_BOUNDS, sub))
        folders.append(tnode(letter, 0, fname, "", guid, FOLDER_BOUNDS, kids))
    return tnode("r", config.id, config.name, config.description, config.guid, OBJECT_BOUNDS,
                 folders).encode("utf-8")


# ------------------------------------------------------------------ families
#
# A family is its commit step and two tables: get part -> function(conn, obj,
# addr) giving (data, value, last, body) for the answer, and save part ->
# function(conn, work, addr, data) giving the data that follows the echoed
# address in the acknowledgement (None: the echo alone). A part missing from
# the table is refused with R_SHAPE.

class Refuse(Exception):
    def __init__(self, result):
        super().__init__(result)
        self.result = result


def got(data, value=None, last=None, body=b""):
    return data, value, last, body


def fixed_get(part, size):
    return lambda conn, obj, addr: got(pad(obj.parts.get(part, b""), size))


def fixed_save(part, size, echo=False):
    def save(conn, work, addr, data):
        if len(data) != size:
            raise Refuse(R_SHAPE)
        work.parts[part] = bytes(data)
        return bytes(data) if echo else None
    return save


def list_get(part):
    return lambda conn, obj, addr: got(obj.parts.get(part, b""))


def list_save(part, size):
    def save(conn, work, addr, data):
        if len(data) != addr.value * size:
            raise Refuse(R_SHAPE)
        work.parts[part] = bytes(data)
        return None
    return save


# Workstation.

def ws_phone_controllers(conn, obj, addr):
    raw = obj.parts.get(5, b"")
    out = b""
    for i in range(0, len(raw) - 3, 4):
        ident = u32(raw, i)
        c = conn.content.find(T_CTRL, ident)
        out += PHONE_CTRL.pack(ident, c.number if c else 0, text_field(c.name if c else ""), b"\0" * 424)
    return got(out)


def ws_phone_lines(conn, obj, addr):
    return got(pad(obj.parts.get(22, b""), 28) + obj.parts.get(21, b""))


def ws_subws(conn, obj, addr):
    return got(b"".join(SUBWS.pack(obj.number, i + 1, text_field(s["name"])) for i, s in enumerate(obj.subws)))


def ws_sound_messages(conn, obj, addr):
    count, raw = obj.parts.get(27, (0, b""))
    return got(pu32(count, len(raw)) + (raw + b"\0" * max(0, SOUND_MESSAGE - len(raw))))


def ws_one_sound_message(conn, obj, addr):
    if addr.value >= 2 or addr.result > 18:
        raise Refuse(R_SHAPE)
    return got(pu32(addr.value, addr.result) + pad(obj.parts.get(28, b""), SOUND_MESSAGE))


def ws_save_ids(conn, work, addr, data):
    if len(data) != 4 * addr.value:
        raise Refuse(R_SHAPE)
    work.parts[5] = bytes(data)


def ws_save_sound_messages(conn, work, addr, data):
    work.parts[27] = (addr.value, bytes(data))


def ws_save_one_sound_message(conn, work, addr, data):
    work.parts[28] = bytes(data)


WS_FIXED = {10: 19928, 11: 700, 14: 2328, 15: 64, 16: 3232, 17: 64, 18: 72, 22: 28, 29: 7064}
WS_GETS = {p: list_get(p) for p in (2, 3, 4, 6, 7, 8, 12, 19, 20)}
WS_GETS.update({p: fixed_get(p, s) for p, s in WS_FIXED.items()})
WS_GETS.update({5: ws_phone_controllers, 21: ws_phone_lines, 26: ws_subws, 27: ws_sound_messages,
                28: ws_one_sound_message})
WS_SAVES = {p: fixed_save(p, s) for p, s in WS_FIXED.items()}
WS_SAVES.update({12: list_save(12, 1080), 19: list_save(19, 1080), 20: list_save(20, 1080),
                 21: list_save(21, 1084), 5: ws_save_ids, 27: ws_save_sound_messages,
                 28: ws_save_one_sound_message})


# COC.

def coc_get_property(conn, obj, addr):
    t1, t2 = (t.encode("utf-8") for t in obj.texts)
    return got(pad(obj.parts.get(2, b""), COC_PROPERTY) + pu32(len(t1), len(t2)), body=t1 + t2)


def coc_get_legal_types(conn, obj, addr):
    types = obj.parts.get(4)
    if types is None:
        types = pu32(*CTRL_KINDS)
    return got(pu32(addr.value, len(types) // 4) + types)


def coc_save_property(conn, work, addr, data):
    # Three-argument form: 4108 bytes; four-argument form: 4168 + two counts.
    if len(data) not in (COC_PROPERTY + 8, COC_BLOCK + 8):
        raise Refuse(R_SHAPE)
    work.parts[2] = bytes(data[:COC_PROPERTY])
    n1, n2 = struct.unpack_from("<II", data, len(data) - 8)
    body = conn.current.body
    work.texts = [body[:n1].decode("utf-8", "replace"), body[n1:n1 + n2].decode("utf-8", "replace")]
    work.name = read_text(data[0:240]) or work.name
    work.description = read_text(data[240:480])


COC_GETS = {2: coc_get_property, 4: coc_get_legal_types}
COC_SAVES = {3: coc_save_property}

SERVER_GETS = {2: fixed_get(3, SERVER_PROPERTY)}
SERVER_SAVES = {3: fixed_save(3, SERVER_PROPERTY)}


# Controller.

def ctrl_names(conn, obj, addr, part):
    count, raw = obj.parts.get(part, (0, b""))
    return got(pu32(count) + raw)


def ctrl_save_names(part):
    def save(conn, work, addr, data):
        if len(data) < 4:
            raise Refuse(R_SHAPE)
        count = u32(data, 0)
        names = bytes(data[4:])
        if names and (not names.endswith(b"\0") or names.count(b"\0") != count):
            raise Refuse(R_SHAPE)
        work.parts[part] = (count, names)
        return bytes(data)
    return save


def ctrl_radio_groups(conn, obj, addr):
    groups = conn.content.radio_groups
    out = b""
    for g in groups:
        members = [c for c in conn.content.of(T_CTRL) if c.radio_group == g["id"]]
        out += RADIO_GROUP.pack(g["id"], text_field(g["name"]), len(members), 1 if obj.radio_group == g["id"] else 0)
    return got(pu32(len(groups)) + out)


def ctrl_radio_change(part):
    def save(conn, work, addr, data):
        if (work.kind & 0xF) != 3 or len(data) < 4:
            raise Refuse(R_SHAPE)
        content = conn.content
        if part == 12:
            work.radio_group = 0
            return struct.pack("<i", -1)
        name = data[4:].split(b"\0", 1)[0].decode("utf-8", "replace")
        if part == 10:
            gid = content.next_radio_group
            content.next_radio_group += 1
            content.radio_groups.append({"id": gid, "name": name})
        else:
            gid = u32(data, 0)
            if not any(g["id"] == gid for g in content.radio_groups):
                raise Refuse(R_NOT_FOUND)
        work.radio_group = gid
        return struct.pack("<i", gid) + name.encode("utf-8") + b"\0"
    return save


def ctrl_internal_abonents(conn, obj, addr):
    items = [c for c in conn.content.of(T_CTRL) if c.ident != obj.ident]
    return got(pu32(len(items)) + b"".join(INTERNAL_ABONENT.pack(c.ident, text_field(c.name)) for c in items))


def ctrl_assigned(conn, obj, addr):
    ids, names = obj.parts.get(19, (b"", b""))
    return got(ids + names, len(ids) // 4, len(names))


def ctrl_save_assigned(conn, work, addr, data):
    n_ids, size = addr.value, addr.result
    if len(data) != 4 * n_ids + size:
        raise Refuse(R_SHAPE)
    names = bytes(data[4 * n_ids:])
    if names and (not names.endswith(b"\0") or names.count(b"\0") != n_ids):
        raise Refuse(R_SHAPE)
    work.parts[19] = (bytes(data[:4 * n_ids]), names)
    return bytes(data)


def ctrl_legal_types(conn, obj, addr):
    return got(obj.parts.get(6, pu32(len(CTRL_KINDS)) + bytes(CTRL_KINDS)))


CTRL_FIXED = {2: (3, CTRL_PROPERTY), 4: (5, 7208), 13: (14, 28), 23: (24, 244), 25: (26, 16)}
CTRL_GETS = {g: fixed_get(g, size) for g, (_, size) in CTRL_FIXED.items()}
CTRL_GETS.update({6: ctrl_legal_types, 9: ctrl_radio_groups, 15: lambda c, o, a: ctrl_names(c, o, a, 16),
                  17: ctrl_internal_abonents, 18: ctrl_assigned})
CTRL_SAVES = {s: fixed_save(g, size, echo=True) for g, (s, size) in CTRL_FIXED.items()}
CTRL_SAVES.update({10: ctrl_radio_change(10), 11: ctrl_radio_change(11), 12: ctrl_radio_change(12),
                   16: ctrl_save_names(16), 21: ctrl_save_names(21), 19: ctrl_save_assigned})


# Digital gateway and its folder.

def dg_check(obj, part):
    if part not in DG_PARTS.get(obj.sub_kind, set()) | DG_COMMON_PARTS:
        raise Refuse(R_WRONG_PROTOCOL)


def dg_property(obj):
    return pad(obj.parts.get(DG_PROPERTY_PART.get(obj.sub_kind, 2), b""), DG_PROPERTY)


def dg_get(part):
    def get(conn, obj, addr):
        dg_check(obj, part)
        if part in DG_PROPERTY_PART.values():
            return got(pad(obj.parts.get(part, b""), DG_PROPERTY))
        if part == 3:
            systems = [REMOTE.pack(o.ident, o.number, o.sub_kind, text_field(o.name), b"\0" * 8)
                       for o in conn.content.of(T_DG) if o.ident != obj.ident]
            return got(pu32(0, len(systems)) + b"".join(systems) + pu32(0))
        if part == 4:
            return got(b"")
        if part == 7:
            return got(pu32(1) + LOCAL_ADDR.pack(0x0100007F, cut_text("127.0.0.1", 16)))
        if part == 9:
            raw = obj.parts.get(9, b"")
            return got(pu32(len(raw) // QSIG_ABONENT) + raw)
        if part == 11:
            raw, cfg = obj.parts.get(9, b""), obj.parts.get(10, b"")
            return got(pad(obj.parts.get(8, b""), DG_PROPERTY) + pu32(len(raw) // QSIG_ABONENT) + raw
                       + pu32(len(cfg)) + cfg)
        stored = obj.parts.get(part + 1, b"")   # 17 reads what 18 saved, 19 what 20 saved
        return got(dg_property(obj) + pu32(len(stored)) + stored)
    return get


def dg_save(part):
    def save(conn, work, addr, data):
        dg_check(work, part)
        if part in DG_PROPERTY_PART.values():
            if len(data) != DG_PROPERTY:
                raise Refuse(R_SHAPE)
            work.parts[part] = bytes(data)
            return None
        if len(data) < DG_PROPERTY + 4 or len(data) != DG_PROPERTY + 4 + u32(data, DG_PROPERTY):
            raise Refuse(R_SHAPE)
        work.parts[DG_PROPERTY_PART.get(work.sub_kind, 2) if part != 10 else 8] = bytes(data[:DG_PROPERTY])
        work.parts[part] = bytes(data[DG_PROPERTY + 4:])
        return None
    return save


DG_GETS = {p: dg_get(p) for p in (2, 3, 4, 7, 8, 9, 11, 15, 16, 17, 19)}
DG_SAVES = {p: dg_save(p) for p in (2, 8, 10, 15, 16, 18, 20)}


def dg_folder_systems(conn, obj, addr):
    systems = [REMOTE.pack(o.ident, o.number, o.sub_kind, text_field(o.name), b"\0" * 8)
               for o in conn.content.of(T_DG)]
    return got(pu32(len(systems), 0) + b"".join(systems))


# Directories, phone libraries, groups.

def library_record(lib):
    return LIBRARY.pack(lib.ident, lib.number, text_field(lib.name), text_field(lib.parts.get(3, "")))


def dir_folder_list(conn, obj, addr):
    libs = conn.content.of(T_DIRECTORY)
    phones = [p for lib in libs for p in lib.phones]
    return got(b"".join(library_record(lib) for lib in libs) + b"".join(phones), len(libs), len(phones))


def lib_list(conn, obj, addr):
    return got(library_record(obj) + b"".join(obj.phones), 1, len(obj.phones))


def lib_stations(conn, obj, addr):
    stations = b"".join(read_text(p[248:488]).encode("utf-8") + b"\0" for p in obj.phones)
    return got(pu32(len(obj.phones)) + stations)


def counted_text(data, limit=None):
    if len(data) < 4 or len(data) != 4 + u32(data, 0) or u32(data, 0) < 1 or data[-1:] != b"\0":
        raise Refuse(R_SHAPE)
    if limit is not None and u32(data, 0) > limit:
        raise Refuse(R_SHAPE)
    return bytes(data[4:-1]).decode("utf-8", "replace")


def lib_save_property(conn, work, addr, data):
    work.parts[3] = counted_text(data)


def lib_save_phone(part):
    def save(conn, work, addr, data):
        content = conn.content
        echo = bytes(PHONE.size)
        if part in (6, 7):
            if len(data) != PHONE.size:
                raise Refuse(R_SHAPE)
            rec = bytearray(data)
            pid = u32(rec, 0)
            if part == 6:
                if pid == 0 or any(u32(p, 0) == pid for p in work.phones):
                    pid = content.next_phone
                struct.pack_into("<I", rec, 0, pid)
                content.next_phone = max(content.next_phone, pid + 1)
                work.phones.append(bytes(rec))
            else:
                idx = [i for i, p in enumerate(work.phones) if u32(p, 0) == pid]
                if not idx:
                    raise Refuse(R_NOT_FOUND)
                work.phones[idx[0]] = bytes(rec)
            echo = bytes(rec)
        elif part == 8:
            before = len(work.phones)
            work.phones = [p for p in work.phones if u32(p, 0) != addr.value]
            if len(work.phones) == before:
                raise Refuse(R_NOT_FOUND)
        else:
            if len(data) != PHONE.size * addr.value:
                raise Refuse(R_SHAPE)
            gone = {u32(data, i) for i in range(0, len(data), PHONE.size)}
            work.phones = [p for p in work.phones if u32(p, 0) not in gone]
            if len(data):
                echo = bytes(data[:PHONE.size])
        head = echo if conn.open_mode == 1 else b""
        conn.ack_words = (1, len(work.phones))
        return head + pu32(1, len(work.phones)) + library_record(work) + b"".join(work.phones)
    return save


def group_record(g):
    return GROUP.pack(g.ident, g.number, text_field(g.name), text_field(g.description), len(g.members), 0)


def group_folder_list(conn, obj, addr):
    groups = conn.work if isinstance(conn.work, list) else conn.content.of(T_GROUP)
    items = [m for g in groups for m in g.members]
    return got(b"".join(group_record(g) for g in groups) + b"".join(items), len(groups), len(items))


def group_folder_save(conn, work, addr, data):
    n, m = addr.value, addr.result
    if len(data) != n * GROUP_SENT.size + m * MEMBER_SENT:
        raise Refuse(R_SHAPE)
    old = {g.number: g for g in work}
    groups = []
    for i in range(n):
        number, name, desc, _, _ = GROUP_SENT.unpack_from(data, i * GROUP_SENT.size)
        g = old.get(number)
        if g is None:
            used = {x.number for x in groups} | set(old)
            number = number or next(k for k in range(1, 4097) if k not in used)
            g = Obj(T_GROUP, number, KIND[T_GROUP], "", guid=conn.server.store.new_guid())
        g.name, g.description, g.members = read_text(name), read_text(desc), []
        if not g.name:
            raise Refuse(R_BAD_NAME)
        groups.append(g)
    by_number = {g.number: g for g in groups}
    for j in range(m):
        off = n * GROUP_SENT.size + j * MEMBER_SENT
        g = by_number.get(u32(data, off))
        if g is None:
            raise Refuse(R_NOT_FOUND)
        g.members.append(bytes(data[off + 4:off + MEMBER_SENT]))
    work[:] = groups


def group_members(conn, obj, addr):
    return got(group_record(obj) + b"".join(obj.members), 1, len(obj.members))


def group_save(part):
    def save(conn, work, addr, data):
        if part == 2:
            work.description = counted_text(data, 240)
        else:
            if len(data) != MEMBER * addr.value:
                raise Refuse(R_SHAPE)
            work.members = [bytes(data[i:i + MEMBER]) for i in range(0, len(data), MEMBER)]
        conn.ack_words = (1, len(work.members))
        return group_record(work) + b"".join(work.members)
    return save


class Family:
    def __init__(self, commit, gets, saves):
        self.commit, self.gets, self.saves = commit, gets, saves


FAMILIES = {
    T_WS: Family(25, WS_GETS, WS_SAVES),
    T_COC: Family(7, COC_GETS, COC_SAVES),
    T_SERVER: Family(6, SERVER_GETS, SERVER_SAVES),
    T_CTRL: Family(22, CTRL_GETS, CTRL_SAVES),
    T_DG: Family(14, DG_GETS, DG_SAVES),
    T_DG_FOLDER: Family(None, {2: dg_folder_systems}, {}),
    T_DIR_FOLDER: Family(None, {2: dir_folder_list}, {}),
    T_DIRECTORY: Family(12, {4: lib_list, 5: lib_stations},
                        {3: lib_save_property, 6: lib_save_phone(6), 7: lib_save_phone(7),
                         8: lib_save_phone(8), 9: lib_save_phone(9)}),
    T_GROUP_FOLDER: Family(6, {2: group_folder_list}, {2: group_folder_save}),
    T_GROUP: Family(9, {3: group_members, 4: lambda c, o, a: got(b""), 5: lambda c, o, a: got(b""),
                        6: lambda c, o, a: got(b"")},
                    {2: group_save(2), 3: group_save(3)}),
}


# ------------------------------------------------------------------ requests

class Addr:
    def __init__(self, payload):
        self.config, self.obj, self.type, self.part, self.value, self.result = ADDRESS.unpack_from(payload)
        self.ext = payload[40:48].split(b"\0", 1)[0].decode("ascii", "replace")

    def pack(self, value=None, result=None):
        return ADDRESS.pack(self.config, self.obj, self.type, self.part,
                            self.value if value is None else value, self.result if result is None else result)


def object_keys(req):
    """(objType, part) of a request, for matching faults."""
    p, c = req.payload, req.command
    if req.group != 1:
        return None, None
    if c == 5 and len(p) >= OPEN.size:
        return u32(p, 24), u32(p, 32)
    if c in (6, 7, 8, 11, 12) and len(p) >= ADDRESS.size:
        return u32(p, 32), u32(p, 36)
    if c in (14, 15, 16, 17, 18, 19, 23, 24, 40, 41, 42) and len(p) >= 36:
        return u32(p, 28), u32(p, 32)
    return None, None


def decode_fields(req):
    """Key fields of a request for the record file."""
    g, c, p = req.group, req.command, req.payload
    if g != 1:
        return base.decode_fields(req)
    f = {}
    try:
        if c in (2, 10, 29, 30, 31, 32, 33, 34, 35, 36, 37) and len(p) >= NAVID.size:
            r, pid, sid, gb = NAVID.unpack_from(p)
            f.update(result=r, project_id=pid, set_id=sid, guid=guid_text(gb))
            if c in (31, 33):
                f["list"] = p[28:].split(b"\0", 1)[0].decode("utf-8", "replace")
            if c == 35:
                f["params_hex"] = p[28:52].hex()
            if c == 37 and len(p) >= 32:
                n = u32(p, 28)
                f["ids"] = [u32(p, 32 + 4 * i) for i in range(min(n, (len(p) - 32) // 4))]
        elif c == 5 and len(p) >= OPEN.size:
            pid, sid, gb, ot, oid, mode, extra = OPEN.unpack_from(p)
            f.update(project_id=pid, set_id=sid, guid=guid_text(gb), obj_type=ot, obj_id=oid, mode=mode,
                     extra=extra)
        elif c in (6, 7, 8, 11, 12) and len(p) >= ADDRESS.size:
            a = Addr(p)
            f.update(guid=guid_text(a.config), object_guid=guid_text(a.obj), obj_type=a.type, part=a.part,
                     value=a.value, last=a.result, data_length=len(p) - ADDRESS.size)
            if c in (11, 12):
                f["extension"] = a.ext
        elif c == 9 and len(p) >= 24:
            pid, sid, gb = struct.unpack_from("<II16s", p)
            f.update(project_id=pid, set_id=sid, guid=guid_text(gb))
        elif c in (14, 16, 17, 18, 19, 23, 40, 41, 42) and len(p) >= ADD.size:
            r, pid, sid, gb, ot, kind, num, parent, sub, val, name, desc = ADD.unpack_from(p)
            f.update(result=r, project_id=pid, set_id=sid, guid=guid_text(gb), obj_type=ot, kind=kind, number=num,
                     parent=parent, sub_kind=sub, value=val, name=read_text(name), description=read_text(desc))
        elif c in (15, 24) and len(p) >= DELETE.size:
            r, pid, sid, gb, ot, num, parent, name = DELETE.unpack_from(p)
            f.update(result=r, project_id=pid, set_id=sid, guid=guid_text(gb), obj_type=ot, number=num,
                     parent=parent, name=read_text(name))
        elif c == 39 and len(p) >= ABON_REQ.size:
            f["selector"] = u32(p, 28)
    except (struct.error, ValueError):
        f["decode_error"] = True
    if req.body or getattr(req, "body_size", None) is not None:
        size = getattr(req, "body_size", None)
        f["body_size"] = len(req.body) if size is None else size
        f["body_sha256"] = getattr(req, "body_sha256", None) or hashlib.sha256(req.body).hexdigest()
    return f


# ------------------------------------------------------------------ handlers

def echo_navid(payload, result):
    return struct.pack("<I", result & 0xFFFFFFFF) + payload[4:NAVID.size]


def h_login(conn, req, forced):
    reply = base.h_login(conn, req, forced)
    reply.prefix = reply.prefix[:-base.SERVER_STATE_SIZE]
    return reply


def h_catalog(conn, req, forced):
    return Reply(0, 0, b"", conn.repo.tree(conn.server.server_name))


def h_select_config(conn, req, forced):
    rec = conn.need(req, NAVID.size)
    _, pid, sid, gb = NAVID.unpack_from(rec)
    config = conn.server.store.config_of(pid, sid, gb)
    result = R_OK if config else R_NOT_FOUND
    if forced is not None:
        result = forced
    if config is None or result != R_OK:
        return Reply(1, req.command, echo_navid(rec, result))
    conn.drop_edit()
    conn.selected = (pid, sid, config)
    content = conn.server.store.content(config.guid)
    if req.command == 2:
        return Reply(1, 2, echo_navid(rec, result), config_tree(config, content))
    name = cut_text(config.name, NS_NAME)
    nodes = b"".join(NS_NODE.pack(o.type, o.ident, o.parent, guid_bytes(o.guid), text_field(o.name),
                                  text_field(o.description)) for o in content.objects)
    return Reply(1, 10, echo_navid(rec, result) + name + nodes)


def h_open(conn, req, forced):
    rec = conn.need(req, OPEN.size)
    pid, sid, gb, otype, oid, mode, extra = OPEN.unpack_from(rec)
    conn.drop_edit()
    status, obj = R_OK, None
    if not conn.selected or guid_bytes(conn.selected[2].guid) != gb:
        status = R_NOT_FOUND
    elif otype not in FAMILIES or mode > 1:
        status = R_TYPE
    else:
        content = conn.content
        if otype in FOLDERS:
            obj = Obj(otype, 0, 0, "", guid=content.folder_guids[otype])
        else:
            obj = content.find(otype, oid)
            if obj is not None and otype == T_CTRL and extra and obj.sub_kind != extra:
                obj = None
        if obj is None:
            status = R_NOT_FOUND
    if forced is not None:
        status = forced
    if status != R_OK:
        return Reply(1, 5, rec + pu32(status))
    conn.opened, conn.open_mode, conn.open_echo = obj, mode, rec
    if mode == 1:
        conn.work = ([copy.deepcopy(g) for g in conn.content.of(T_GROUP)] if otype == T_GROUP_FOLDER
                     else copy.deepcopy(obj))
    return Reply(1, 5, rec + pu32(status) + obj.guid.encode("ascii") + b"\0")


def view_of(conn):
    """What gets read: the working copy while editing, else the stored object."""
    if conn.work is not None and not isinstance(conn.work, list):
        return conn.work
    return conn.opened


def check_address(conn, a):
    if conn.opened is None or guid_bytes(conn.opened.guid) != a.obj or a.type != conn.opened.type:
        return R_NOT_OPEN
    if guid_bytes(conn.selected[2].guid) != a.config:
        return R_NOT_OPEN
    return R_OK


def h_get(conn, req, forced):
    a = Addr(conn.need(req, ADDRESS.size))
    result = check_address(conn, a)
    data, value, last, body = b"", None, None, b""
    if result == R_OK:
        fam = FAMILIES[conn.opened.type]
        fn = fam.gets.get(a.part)
        try:
            if fn is None:
                raise Refuse(R_SHAPE)
            data, value, last, body = fn(conn, view_of(conn), a)
        except Refuse as e:
            result = e.result
    if forced is not None:
        result = forced
    if result != R_OK:
        return Reply(1, 6, a.pack(result=result))
    return Reply(1, 6, a.pack(value, last) + data, body=body)


def h_save(conn, req, forced):
    a = Addr(conn.need(req, ADDRESS.size))
    data = req.payload[ADDRESS.size:]
    result = check_address(conn, a)
    ack = None
    if result == R_OK and conn.open_mode != 1:
        result = R_VIEW_ONLY
    conn.ack_words = (None, None)
    if result == R_OK and forced is None:
        fn = FAMILIES[conn.opened.type].saves.get(a.part)
        try:
            if fn is None:
                raise Refuse(R_SHAPE)
            ack = fn(conn, conn.work, a, data)
            conn.changed = True
        except Refuse as e:
            result = e.result
    if forced is not None:
        result = forced
    value, last = conn.ack_words
    if result != R_OK:
        return Reply(1, 7, a.pack(result=result))
    return Reply(1, 7, a.pack(value, last) + (ack or b""))


def h_commit(conn, req, forced):
    a = Addr(conn.need(req, ADDRESS.size))
    result = check_address(conn, a)
    if result == R_OK and conn.open_mode != 1:
        result = R_VIEW_ONLY
    if result == R_OK and FAMILIES[conn.opened.type].commit != a.part:
        result = R_SHAPE
    if result == R_OK and forced is None:
        conn.commit_work()
    if forced is not None:
        result = forced
    return Reply(1, 8, a.pack(result=result))


def h_get_file(conn, req, forced):
    a = Addr(conn.need(req, ADDRESS.size))
    result = check_address(conn, a)
    obj = view_of(conn) if result == R_OK else None
    data = obj.files.get(a.ext) if obj is not None and conn.opened.type == T_WS and a.part == 23 else None
    if forced is not None or data is None:
        return Reply(1, 11, a.pack(), status=STATUS_FILE_NOT_FOUND if forced is None else forced)
    return Reply(1, 11, a.pack() + data)


def h_send_file(conn, req, forced):
    a = Addr(conn.need(req, ADDRESS.size))
    result = check_address(conn, a)
    if result == R_OK and conn.open_mode != 1:
        result = R_VIEW_ONLY
    if result == R_OK and (conn.opened.type != T_WS or a.part != 24 or not a.ext.startswith(".")):
        result = R_SHAPE
    if forced is not None:
        result = forced
    if result == R_OK and getattr(req, "body_size", None) is None:
        conn.work.files[a.ext] = req.body
        conn.changed = True
    return Reply(1, 12, a.pack(result=result))


def object_state(conn, obj, mode):
    return OBJSTATE.pack(obj.type, obj.ident, u32(conn.open_echo, 36) if conn.open_echo else 0, mode,
                         guid_bytes(obj.guid), text_field(obj.name), 1 if conn.changed else 0, obj.number, 0)


def h_release(conn, req, forced):
    if req.payload:
        conn.need(req, 40)
    state = b""
    if conn.opened is not None:
        state = object_state(conn, conn.opened, conn.open_mode)
    conn.drop_edit()
    return Reply(1, 9, state)


def h_states(conn, req, forced):
    states = object_state(conn, conn.opened, conn.open_mode) if conn.opened is not None else b""
    return Reply(1, 22, states)


def h_set_current(conn, req, forced):
    if not conn.selected:
        return Reply(1, 20, status=R_NOT_FOUND)
    pid, sid, config = conn.selected
    if forced is None:
        for c in conn.repo.set(pid, sid).configs:
            c.active = c is config
        conn.repo.fix_working_active()
    return Reply(1, 20)


def h_ptc(conn, req, forced):
    edit = 1 if req.command == 27 else 0
    code = R_OK if forced is None else forced
    if code == R_OK:
        conn.ptc_edit = bool(edit)
    return Reply(1, req.command, pu32(code) + bytes([edit if code == R_OK else 0, 0, 0, 0]))


def selected_content(conn):
    if not conn.selected:
        raise Refuse(R_NOT_FOUND)
    return conn.content


def parse_add(req):
    if req.command in (14, 23) and len(req.payload) not in (ADD.size, ADD.size + CTRL_PROPERTY):
        raise ProtocolViolation("add of %d bytes" % len(req.payload))
    if req.command == 41 and len(req.payload) != ADD.size + COC_BLOCK:
        raise ProtocolViolation("COC add of %d bytes" % len(req.payload))
    if req.command == 42 and len(req.payload) != ADD.size + COC_PROPERTY + 8:
        raise ProtocolViolation("COC add with options of %d bytes" % len(req.payload))
    if req.command in (16, 17, 18, 19, 40) and len(req.payload) != ADD.size:
        raise ProtocolViolation("add of %d bytes" % len(req.payload))
    return list(ADD.unpack_from(req.payload))


def add_object(conn, req, f):
    _, pid, sid, gb, otype, kind, number, parent, sub, value, name, desc = f
    content = selected_content(conn)
    if guid_bytes(conn.selected[2].guid) != gb:
        raise Refuse(R_NOT_FOUND)
    if otype not in ADDABLE or (req.command == 23) != (otype == T_DIRECTORY):
        raise Refuse(R_TYPE)
    name, desc = read_text(name), read_text(desc)
    if not name:
        raise Refuse(R_BAD_NAME)
    if otype == T_CTRL:
        coc = content.find_coc(parent)
        if coc is None:
            raise Refuse(R_NOT_OPEN)
        parent = coc.ident
        kind = kind if kind in CTRL_KINDS else DEFAULT_CTRL_KIND
    elif otype == T_SERVER:
        kind = 11 if kind == 11 else 0
    else:
        kind = KIND[otype]
    if number == 0:
        number = content.next_number(otype)
    if number > 0xFFF:
        raise Refuse(R_LIMIT)
    if any(o.number == number for o in content.of(otype)) or any(o.name == name for o in content.of(otype)):
        raise Refuse(R_EXISTS)
    obj = Obj(otype, number, kind, name, desc, conn.server.store.new_guid(), parent, sub, value)
    if otype == T_COC:
        prop = req.payload[ADD.size:ADD.size + COC_PROPERTY]
        obj.parts[2] = bytes(prop) if prop else coc_property(obj)
        if req.command == 42:
            n1, n2 = struct.unpack_from("<II", req.payload, ADD.size + COC_PROPERTY)
            body = req.body
            obj.texts = [body[:n1].decode("utf-8", "replace"), body[n1:n1 + n2].decode("utf-8", "replace")]
    if otype == T_CTRL:
        prop = req.payload[ADD.size:ADD.size + CTRL_PROPERTY]
        obj.parts[2] = bytes(prop) if prop else ctrl_property(obj)
    content.objects.append(obj)
    f[6] = number
    return obj


def h_add(conn, req, forced):
    f = parse_add(req)
    result = R_OK
    if forced is None:
        try:
            add_object(conn, req, f)
        except Refuse as e:
            result = e.result
    else:
        result = forced
    f[0] = result
    echo = ADD.pack(*f) + req.payload[ADD.size:]
    if req.command == 41:
        echo = echo[:ADD.size + COC_PROPERTY] + pu32(0, 0)
    return Reply(1, req.command, echo)


def h_delete(conn, req, forced):
    if len(req.payload) != DELETE.size:
        raise ProtocolViolation("delete of %d bytes" % len(req.payload))
    f = list(DELETE.unpack_from(req.payload))
    _, pid, sid, gb, otype, number, parent, name = f
    result = forced if forced is not None else R_OK
    if forced is None:
        try:
            content = selected_content(conn)
            if guid_bytes(conn.selected[2].guid) != gb or (req.command == 24) != (otype == T_DIRECTORY):
                raise Refuse(R_NOT_FOUND)
            if otype == T_DIRECTORY:
                obj = next((o for o in content.of(T_DIRECTORY) if o.name == read_text(name)), None)
            else:
                coc = None
                if otype == T_CTRL and parent:
                    coc = content.find_coc(parent)
                    if coc is None:
                        raise Refuse(R_NOT_FOUND)
                obj = content.find(otype, number, coc.ident if coc else None)
            if obj is None:
                raise Refuse(R_NOT_FOUND)
            gone = [obj] + [c for c in content.of(T_CTRL) if otype == T_COC and c.parent == obj.ident]
            content.objects = [o for o in content.objects if o not in gone]
            if conn.opened in gone:
                conn.drop_edit()
        except Refuse as e:
            result = e.result
    f[0] = result
    return Reply(1, req.command, DELETE.pack(*f))


def h_subconfig(conn, req, forced):
    f = parse_add(req)
    result = forced if forced is not None else R_OK
    if forced is None:
        try:
            content = selected_content(conn)
            name = read_text(f[10])
            ws = content.find(T_WS, f[6])
            if f[4] != T_SUBWS or f[5] != 2 or not name or ws is None:
                raise Refuse(R_NOT_FOUND)
            sub = next((s for s in ws.subws if s["name"] == name), None)
            if req.command == 16:
                if sub is None:
                    ws.subws.append({"name": name, "parts": copy.deepcopy(ws.parts)})
                else:
                    sub["parts"] = copy.deepcopy(ws.parts)
            elif sub is None:
                raise Refuse(R_NOT_FOUND)
            elif req.command == 17:
                ws.parts = copy.deepcopy(sub["parts"])
            elif req.command == 18:
                ws.subws.remove(sub)
            else:
                target = content.find(T_WS, f[7])
                if target is None:
                    raise Refuse(R_NOT_FOUND)
                other = next((s for s in target.subws if s["name"] == name), None)
                if other is None:
                    target.subws.append(copy.deepcopy(sub))
                else:
                    other["parts"] = copy.deepcopy(sub["parts"])
        except Refuse as e:
            result = e.result
    f[0] = result
    return Reply(1, req.command, ADD.pack(*f))


def h_delete_all(conn, req, forced):
    p = req.payload
    if req.command == 29 and len(p) != 28:
        raise ProtocolViolation("delete-all of %d bytes" % len(p))
    if req.command == 37 and (len(p) < 32 or len(p) != 32 + 4 * u32(p, 28)):
        raise ProtocolViolation("delete-by-list of %d bytes" % len(p))
    result = forced if forced is not None else R_OK
    content, config = None, None
    if conn.selected and guid_bytes(conn.selected[2].guid) == p[12:28]:
        content, config = conn.content, conn.selected[2]
    elif result == R_OK:
        result = R_NOT_FOUND
    if result == R_OK:
        if req.command == 29:
            gone = list(content.objects)
        else:
            ids = {u32(p, 32 + 4 * i) for i in range(u32(p, 28))}
            gone = [o for o in content.objects if o.ident in ids]
            gone += [c for c in content.of(T_CTRL) if any(o.type == T_COC and o.ident == c.parent for o in gone)]
        content.objects = [o for o in content.objects if o not in gone]
        if conn.opened in gone:
            conn.drop_edit()
    head = pu32(result) + p[4:]
    tree = config_tree(config, content) if content is not None else b""
    return Reply(1, req.command, head, tree)


def h_address_list(conn, req, forced):
    rec = conn.need(req, NAVID.size)
    _, pid, sid, _ = NAVID.unpack_from(rec)
    attr = "log_list" if req.command in (30, 31) else "notify_list"
    try:
        cs = conn.repo.set(pid, sid)
    except CommandError as e:
        return Reply(1, req.command, echo_navid(rec, e.result))
    result = R_OK
    if req.command in (31, 33):
        if len(req.payload) < NAVID.size + 1 or req.payload[-1:] != b"\0":
            raise ProtocolViolation("address list without its NUL")
        text = req.payload[NAVID.size:-1].decode("utf-8", "replace")
        result = R_OK if base.address_list_ok(text) and "\0" not in text else R_BAD_LIST
        if forced is not None:
            result = forced
        if result == R_OK:
            setattr(cs, attr, text)
    elif forced is not None:
        result = forced
    return Reply(1, req.command, echo_navid(rec, result) + getattr(cs, attr).encode("utf-8") + b"\0")


def h_params(conn, req, forced):
    rec = conn.need(req, NAVID.size)
    _, pid, sid, _ = NAVID.unpack_from(rec)
    try:
        conn.repo.set(pid, sid)
    except CommandError as e:
        return Reply(1, req.command, echo_navid(rec, e.result))
    store = conn.server.store
    result = R_OK if forced is None else forced
    if req.command == 35:
        if len(req.payload) != NAVID.size + PARAMS:
            raise ProtocolViolation("parameters of %d bytes" % len(req.payload))
        if result == R_OK:
            store.params[(pid, sid)] = bytes(req.payload[NAVID.size:])
    return Reply(1, req.command, echo_navid(rec, result) + store.params.get((pid, sid), bytes(PARAMS)))


def h_devices(conn, req, forced):
    rec = conn.need(req, NAVID.size)
    _, pid, sid, gb = NAVID.unpack_from(rec)
    config = conn.server.store.config_of(pid, sid, gb)
    if config is None or forced is not None:
        return Reply(1, 36, echo_navid(rec, R_NOT_FOUND if forced is None else forced))
    content = conn.server.store.content(config.guid)
    devices = [DEVICE.pack(o.ident, o.type, o.number, o.parent, text_field(o.name), text_field(o.description),
                           b"\0" * 8) for o in content.objects if o.type in (T_WS, T_COC, T_CTRL, T_SERVER, T_DG, T_ATM)]
    return Reply(1, 36, echo_navid(rec, R_OK) + text_field(config.name) + b"".join(devices))


def h_abonents(conn, req, forced):
    rec = conn.need(req, ABON_REQ.size)
    _, pid, sid, gb, selector, _, _ = ABON_REQ.unpack_from(rec)
    result = forced if forced is not None else R_OK
    records = []
    if result == R_OK:
        if conn.selected:
            for lib in conn.content.of(T_DIRECTORY):
                if selector in (0, lib.number, lib.ident):
                    for p in lib.phones:
                        records.append(ABONENT.pack(u32(p, 0), lib.number, p[8:248], p[248:488], b"\0" * 156))
        else:
            result = R_NOT_FOUND
    head = ABON_REQ.pack(result, pid, sid, gb, selector, len(records), b"\0" * 8)
    return Reply(1, 39, head + b"".join(records))


HANDLERS = {
    (0, 0): h_catalog,
    (1, 2): h_select_config, (1, 5): h_open, (1, 6): h_get, (1, 7): h_save, (1, 8): h_commit,
    (1, 9): h_release, (1, 10): h_select_config, (1, 11): h_get_file, (1, 12): h_send_file,
    (1, 14): h_add, (1, 15): h_delete, (1, 16): h_subconfig, (1, 17): h_subconfig, (1, 18): h_subconfig,
    (1, 19): h_subconfig, (1, 20): h_set_current, (1, 22): h_states, (1, 23): h_add, (1, 24): h_delete,
    (1, 27): h_ptc, (1, 28): h_ptc, (1, 29): h_delete_all, (1, 30): h_address_list, (1, 31): h_address_list,
    (1, 32): h_address_list, (1, 33): h_address_list, (1, 34): h_params, (1, 35): h_params,
    (1, 36): h_devices, (1, 37): h_delete_all, (1, 39): h_abonents, (1, 40): h_add, (1, 41): h_add,
    (1, 42): h_add,
    (5, 0): h_login, (5, 1): base.h_logout,
}

EDITOR_MESSAGES = {"object_changed": (1, 13), "states_changed": (1, 21)}


# ---------------------------------------------------------------- the server

class EditorServer(base.Server):
    decode_fields = staticmethod(decode_fields)

    def __init__(self, args):
        super().__init__(args)
        self.store = Store(self.scenario, self.repo)

    def make_connection(self, sock):
        return EditorConnection(self, sock)

    def find_fault(self, req, kind=None):
        otype, part = object_keys(req)
        for f in self.faults:
            if f.get("group") != req.group or f.get("command") != req.command:
                continue
            if ("obj_type" in f and f["obj_type"] != otype) or ("part" in f and f["part"] != part):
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


class EditorConnection(base.Connection):
    magic = MAGIC

    def __init__(self, server, sock):
        super().__init__(server, sock)
        self.selected = None     # (projectId, setId, repository Config)
        self.opened = None       # the open object (a folder stand-in for 99, 103, 108)
        self.open_mode = 0
        self.open_echo = b""
        self.work = None         # working copy while open to edit
        self.changed = False
        self.ack_words = (None, None)
        self.ptc_edit = False
        self.current = None
        self.sink = None         # an upload too large to keep, read through

    @property
    def content(self):
        return self.server.store.content(self.selected[2].guid)

    def drop_edit(self):
        self.opened, self.open_mode, self.open_echo, self.work, self.changed = None, 0, b"", None, False

    def commit_work(self):
        if isinstance(self.work, list):
            content = self.content
            content.objects = [o for o in content.objects if o.type != T_GROUP] + self.work
            self.work = [copy.deepcopy(g) for g in self.work]
        else:
            self.opened.state_from(self.work)
        self.changed = False

    # Sending ----------------------------------------------------------------
    def send_named(self, spec):
        if isinstance(spec, str):
            spec = {"send": spec}
        name = spec.get("send")
        if name not in EDITOR_MESSAGES:
            return super().send_named(spec)
        group, command = EDITOR_MESSAGES[name]
        if "payload_hex" in spec:
            payload = bytes.fromhex(spec["payload_hex"])
        elif name == "object_changed":
            payload = self.object_changed(spec)
        else:
            payload = object_state(self, self.opened, self.open_mode) if self.opened is not None else b""
        self.send_message(self.pack(group, command, payload, int(spec.get("status", 0)), int(spec.get("param", 0))))

    def object_changed(self, spec):
        """The 792-byte notice for the open object, or the first object of the
        selected configuration (change 1 by default)."""
        obj, pid, sid, cguid = self.opened, 0, 0, b"\0" * 16
        if self.selected:
            pid, sid, config = self.selected
            cguid = guid_bytes(config.guid)
            if obj is None and self.content.objects:
                obj = self.content.objects[0]
        otype, ident, guid, name, desc = 0, 0, b"\0" * 16, "", ""
        if obj is not None:
            otype, ident, guid, name, desc = obj.type, obj.ident, guid_bytes(obj.guid), obj.name, obj.description
        return OBJCHANGED.pack(0, pid, sid, cguid, otype, ident, int(spec.get("change", 1)), guid,
                               text_field(name), text_field(desc), b"\0" * 256)

    # Framing ----------------------------------------------------------------
    def take_message(self):
        buf = self.inbuf
        if self.sink is not None:
            return self.feed_sink()
        if len(buf) < HEADER_SIZE:
            return None
        magic, gc, status, length, _reserved, param = HEADER.unpack_from(buf)
        if magic != self.magic:
            raise ProtocolViolation("wrong magic 0x%04X" % magic)
        group, command = gc & 0x1F, gc >> 5
        plen = max(0, length)
        if (group, command) == (1, 12) and plen > MAX_PAYLOAD:
            if len(buf) < HEADER_SIZE + ADDRESS.size:
                return None
            req = Request(group, command, status, length, param, bytes(buf[HEADER_SIZE:HEADER_SIZE + ADDRESS.size]))
            del buf[:HEADER_SIZE + ADDRESS.size]
            self.sink = {"req": req, "left": plen - ADDRESS.size, "hash": hashlib.sha256()}
            return self.feed_sink()
        if length > MAX_PAYLOAD:
            raise ProtocolViolation("payload length %d too large" % length)
        if len(buf) < HEADER_SIZE + plen:
            return None
        payload = bytes(buf[HEADER_SIZE:HEADER_SIZE + plen])
        body_len = self.body_length(group, command, payload)
        total = HEADER_SIZE + plen + body_len
        if len(buf) < total:
            return None
        body = bytes(buf[HEADER_SIZE + plen:total])
        del buf[:total]
        if (group, command) == (1, 12) and plen >= ADDRESS.size:
            payload, body = payload[:ADDRESS.size], payload[ADDRESS.size:]
        return Request(group, command, status, length, param, payload, body)

    @staticmethod
    def body_length(group, command, payload):
        """Bytes that follow the request outside its length: the COC option texts."""
        counts = None
        if (group, command) == (1, 7) and len(payload) >= ADDRESS.size and u32(payload, 32) == T_COC \
                and u32(payload, 36) == 3 and len(payload) in (ADDRESS.size + COC_PROPERTY + 8,
                                                               ADDRESS.size + COC_BLOCK + 8):
            counts = len(payload) - 8
        if (group, command) == (1, 42) and len(payload) == ADD.size + COC_PROPERTY + 8:
            counts = len(payload) - 8
        if counts is None:
            return 0
        n = u32(payload, counts) + u32(payload, counts + 4)
        if n > MAX_BODY:
            raise ProtocolViolation("option texts of %d bytes" % n)
        return n

    def feed_sink(self):
        s = self.sink
        take = min(s["left"], len(self.inbuf))
        if take:
            s["hash"].update(self.inbuf[:take])
            del self.inbuf[:take]
            s["left"] -= take
        if s["left"]:
            return None
        self.sink = None
        req = s["req"]
        req.body_size = req.length - ADDRESS.size
        req.body_sha256 = s["hash"].hexdigest()
        return req

    # Dispatch ---------------------------------------------------------------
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
        if key == (3, 4):
            return
        fault = self.server.find_fault(req)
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
        handler = HANDLERS.get(key)
        if handler is None:
            self.server.log("no answer for group %d command %d" % key)
            return
        if self.server.require_login and not self.logged_in and key != (5, 0):
            self.send_reply(req, Reply(req.group, req.command, status=base.R_NO_RIGHTS), fault)
            return
        forced = None
        if fault and ("result" in fault or "status" in fault):
            forced = int(fault.get("result", 0))
        self.status_fault = bool(fault and "status" in fault)
        self.current = req
        reply = handler(self, req, forced)
        if reply is not None:
            self.send_reply(req, reply, fault)


# ---------------------------------------------------------------------- main

def main(argv=None):
    ap = argparse.ArgumentParser(description="Test editor server for TarvikAdmin (loopback only).")
    base.add_common_options(ap, DEFAULT_PORT, "editor_default.json")
    return base.run_server(EditorServer, base.parse_args(ap, argv))


if __name__ == "__main__":
    sys.exit(main())
