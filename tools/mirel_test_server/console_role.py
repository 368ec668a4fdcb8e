"""Console role of the TarvikAdmin test server.

A stand-in for the console server of a Mirel pair: TCP port 62003, magic
0xAA06, loopback only. It keeps the units of an installation (workstations,
COC units, gateways, controllers), a name space, the configuration sets and
which of them is current, the PTC edit mode, and the uploads it received; the
requests really change them. A JSON scenario chooses the data and injects
faults with the same keys as the admin role (see README.md); the main script
hands `--role console` to `main` here.

Choices where the protocol leaves the server free (kept plain on purpose):
- Every reply carries the request's header param (the request id) back; the
  messages the server sends on its own carry param 0.
- The connection is reported established with group 4 command 2 right after
  the accept. Group 4 also carries "configuration update required" (3),
  "request denied during the update" (4) and "no permission" (6). While an
  update runs (event `config_update`, for `duration` seconds or until
  `update_done`), every request that would change something is answered with
  group 4 command 4 only and changes nothing.
- Requests other than log-in, keep-alive and shutdown before a successful
  log-in get header status 116 and no payload. Log-in results: 1 blocked,
  3 unknown user, 4 wrong password. The log-in parameter is recorded, not
  read as a time-out: there is no inactivity log-out (an event can send one).
- Unit results (the block's last word): 0 done, 1 no such unit (also a
  controller addressed with another base), 2 no such configuration set or
  sub-configuration, 3 not in PTC edit mode, 4 request the unit cannot take
  (wrong property part, tuning record not 40 bytes, no radio test),
  5 not a controller, 6 the block's name-space words are not the current
  ones ("check_name_space": false turns this off). 7 is never used: the
  client reserves it for "no result".
- Switching units on or off, writing properties and tuning, on/off lists and
  making a configuration set current need PTC edit mode
  ("require_edit_mode": false turns this off). Edit mode is granted
  (code 0, edit byte 1) unless "ptc_edit" says "refuse" (code 2) or "deny"
  (code 0, edit byte 0); a fault's result forces the code. View mode always
  answers code 0, edit byte 0. A connection's end leaves edit mode.
- The name space reply is the two words, the current set's name in the
  226-byte name block and one 664-byte node per unit. A node is u32 type,
  number, base, on, listening, parent workstation, then name and description
  (char[240] each) and 160 zero bytes. The words stay as the scenario gives
  them; making another set current changes the name only.
- Records the protocol leaves open: unit state (24) u32 type, number, base,
  on, listening, fault; network state (20) u32 index, IPv4 address, state,
  link, 0; on/off entry (12) u32 identificator (type | number << 4 |
  base << 16), on, result; upload result (16) u32 type, number, result, size;
  connections header (248) u32 identificator, row count, char[240] name and
  rows of 256 bytes: u32 identificator, on, type, 0, char[240] name; sound
  header (36) u32 type, number, base, sequence, rate, channels, bits, 0,
  data length.
- Group 1 command 0 lists every unit for type 0 / number 0, else the units of
  that type (number 0) or that one unit. Command 1 answers the tuning record
  for the controller's tuning part and, for the unit's property part, the
  bytes last written or its name field, on and base.
- Firmware information is the unit's text with version words a, b, c; a
  firmware upload (group 1 command 7, block then file) is answered with
  command 7 (code, size low, size high, flag, 0) and then, unless
  "upload_complete_message" is false, command 10 with one upload result.
- A configuration-file upload is group 1 command 8: a 48-byte request whose
  bytes 40..47 hold the extension ("." and a NUL within them), then the
  file. It is answered with command 8: the request, u32 result, u64 size.
- Uploads are streamed: the server keeps their size, SHA-256 and first and
  last 16 bytes, never the file. A connection that ends inside an upload
  leaves a record line with the bytes that came.
- Opening a configuration (group 1 commands 2 and 10) is answered with the
  file reply, group 1 command 2: the 28-byte record with its result, 20 zero
  bytes and a small XML text of the set; an unknown set gets status 201 and
  the 48 bytes alone.
- Group 1 command 16 (network states, no block) is sent on request and as the
  event `net_state`; sound (group 2) goes out as the event `sound` and,
  with "sound_frames_on_listen", after a unit starts being listened to.
- Requests without an answer of their own (keep-alive, unknown ones) are
  recorded and not answered. A request that does not fit its record size, a
  wrong magic or an oversized length closes the connection.
"""

import hashlib
import ipaddress
import select
import socket
import struct
import sys
import time
import traceback

import mirel_test_server as base

MAGIC = 0xAA06
DEFAULT_PORT = 62003
HEADER = base.HEADER
HEADER_SIZE = base.HEADER_SIZE
MAX_PAYLOAD = 16 * 1024 * 1024

UNIT = struct.Struct("<QQIIIIIII")                # _CurUnitRequest, 44
NAME_BLOCK = 226                                  # _ConfigNameMS_UTF8
NODE = struct.Struct("<IIIIII240s240s160x")       # _NS_CONFIG_NODE_UTF8, 664
CONFIG_LIST = struct.Struct("<B3x16s240s240s")    # _CONFIG_LIST_UTF8, 500
DEVICE_STATE = struct.Struct("<IIIIII")           # _DEVICE_STATE, 24
NETSTATE = struct.Struct("<IIIII")                # _NETSTATE, 20
TUNE_SIZE = 40                                    # _TuneController
UPLOAD_RESULT = struct.Struct("<IIII")            # _UPLOAD_FW_RESULT, 16
ONOFF = struct.Struct("<III")                     # _DEVICE_STATE_ONOFF, 12
CONN_HEAD = struct.Struct("<II240s")              # _TARVIK_HEADER_CONNECTIONS_TREE, 248
CONN_ROW = struct.Struct("<IIII240s")             # one connections row, 256
SOUND = struct.Struct("<IIIIIIIII")               # HEADERPSOUND, 36
FW_HEAD = struct.Struct("<IIIII")                 # firmware reply: code, a, b, c, count
PTC_STATE = struct.Struct("<IBB2x")               # _PTC_MODE_STATE, 8
NAVID = base.NAVID                                # _NavigIdGUID, 28
FILE_REPLY_HEAD = 48
CONFIG_UPLOAD_PREFIX = 48

assert (UNIT.size, NODE.size, CONFIG_LIST.size, DEVICE_STATE.size, NETSTATE.size) == (44, 664, 500, 24, 20)
assert (UPLOAD_RESULT.size, ONOFF.size, CONN_HEAD.size, CONN_ROW.size, SOUND.size) == (16, 12, 248, 256, 36)
assert (FW_HEAD.size, PTC_STATE.size) == (20, 8)

# Requests whose file follows their fixed part: the fixed part's size.
UPLOADS = {(1, 7): UNIT.size, (1, 8): CONFIG_UPLOAD_PREFIX}

RC_OK, RC_NO_UNIT, RC_NO_CONFIG, RC_NO_EDIT_MODE, RC_BAD_REQUEST = 0, 1, 2, 3, 4
RC_NOT_CONTROLLER, RC_STALE_NAME_SPACE = 5, 6
STATUS_NO_RIGHTS = 116
STATUS_FILE_NOT_FOUND = 201

TYPE_PTC, TYPE_WS = 0, 2
CONTROLLER_TYPES = (3, 4, 5, 7, 12)
RADIO_TYPES = (3, 4)
TUNE_PART = {3: 12, 4: 13, 5: 14, 7: 15, 12: 16}
PROPERTY_PART = {2: 17, 9: 19, 10: 1, 13: 2, 1: 3, 3: 4, 4: 5, 5: 6, 7: 7, 12: 8}

# Requests that change the installation: refused while an update runs.
CHANGES = {(0, 2), (0, 4), (1, 5), (1, 6), (1, 7), (1, 8), (1, 14), (1, 15)}

MESSAGES = {
    "session": (4, 2), "config_update": (4, 3), "update_denied": (4, 4), "no_permission": (4, 6),
    "shutdown": (3, 1), "logout": (5, 1),
}

CommandError = base.CommandError
ProtocolViolation = base.ProtocolViolation


def pack(group, command, payload=b"", status=0, param=0):
    return base.pack(group, command, payload, status, param, magic=MAGIC)


def name_block(text):
    """The 226-byte configuration-name block: UTF-8, cut at a whole character."""
    raw = text.encode("utf-8")[:NAME_BLOCK].decode("utf-8", errors="ignore").encode("utf-8")
    return raw + b"\0" * (NAME_BLOCK - len(raw))


def ipv4_word(text):
    return int(ipaddress.IPv4Address(text))


# ----------------------------------------------------------------------- data

class Unit:
    def __init__(self, item, parent=0):
        self.type = int(item["type"]) & 0xF
        self.number = int(item["number"]) & 0xFFF
        self.base = int(item.get("base", 0)) & 0xFFFF
        self.name = item.get("name", "")
        self.description = item.get("description", "")
        self.on = bool(item.get("on", True))
        self.listen = False
        self.fault = int(item.get("fault", 0))
        self.parent = parent
        self.tune = bytes.fromhex(item["tune_hex"]) if "tune_hex" in item else struct.pack(
            "<10I", self.type, self.number, 50, 50, 0, 1, 0, 0, 0, 0)
        self.properties = {}
        self.firmware_text = item.get("firmware_text", default_firmware_text(self.name))
        self.firmware_version = [int(v) for v in item.get("firmware_version", [1, 0, 0])][:3]
        self.radio_test = bool(item.get("radio_test", self.type in RADIO_TYPES))
        self.last_test = None
        self.sub_configs = {s["name"]: s.get("units", []) for s in item.get("sub_configs", [])}
        self.sub_config = ""

    @property
    def ident(self):
        return self.type | self.number << 4

    def node(self):
        return NODE.pack(self.type, self.number, self.base, int(self.on), int(self.listen), self.parent,
                         base.text_field(self.name), base.text_field(self.description))

    def state(self):
        return DEVICE_STATE.pack(self.type, self.number, self.base, int(self.on), int(self.listen), self.fault)

    def property_record(self):
        return base.text_field(self.name) + struct.pack("<II", int(self.on), self.base)


def default_firmware_text(name):
    return "\n".join([name, "Build 1042", "Date 2024-05-01", "Model MR-300", "Status OK",
                      "Hardware revision: B2", "Bootloader ver.: 3", "Program ver.: 17", ""])


class ConfigSet:
    def __init__(self, item):
        self.guid = item["guid"]
        self.name = item["name"]
        self.description = item.get("description", "")
        self.current = bool(item.get("current", False))

    def record(self):
        return CONFIG_LIST.pack(1 if self.current else 0, base.guid_bytes(self.guid),
                                base.text_field(self.name), base.text_field(self.description))


class Upload:
    def __init__(self, size):
        self.size = size
        self.received = 0
        self.hash = hashlib.sha256()
        self.head = b""
        self.tail = b""

    def feed(self, chunk):
        self.hash.update(chunk)
        if len(self.head) < 16:
            self.head += chunk[:16 - len(self.head)]
        self.tail = (self.tail + chunk)[-16:]
        self.received += len(chunk)

    def summary(self):
        return {"size": self.size, "received": self.received, "sha256": self.hash.hexdigest(),
                "head_hex": self.head.hex(), "tail_hex": self.tail.hex()}


# ------------------------------------------------------------- record fields

def block_fields(p):
    w0, w1, t, n, v1, v2, dlen, v3, ret = UNIT.unpack_from(p)
    return {"ns_word0": w0, "ns_word1": w1, "unit_type": t, "number": n, "value1": v1, "value2": v2,
            "data_length": dlen, "value3": v3, "ret_code": ret}


def decode_fields(req):
    """Key fields of a console request for the record file."""
    g, c, p = req.group, req.command, req.payload
    f = {}
    try:
        if (g, c) == (5, 0):
            f = base.decode_fields(req)
        elif (g, c) == (0, 4) and len(p) >= 16:
            f["guid"] = base.guid_text(p[:16])
        elif (g, c) in ((1, 2), (1, 10)) and len(p) >= NAVID.size:
            r, pid, sid, gb = NAVID.unpack_from(p)
            f.update(result=r, project_id=pid, set_id=sid, guid=base.guid_text(gb))
        elif (g, c) == (1, 8) and len(p) >= CONFIG_UPLOAD_PREFIX:
            f["extension"] = p[40:48].split(b"\0", 1)[0].decode("utf-8", "replace")
        elif g == 1 and c != 16 and len(p) >= UNIT.size:
            f = block_fields(p)
            data = p[UNIT.size:]
            if c == 14:
                f["name"] = data[:NAME_BLOCK].split(b"\0", 1)[0].decode("utf-8", "replace")
            elif c == 15:
                f["records"] = [dict(zip(("identificator", "on", "result"), ONOFF.unpack_from(data, o)))
                                for o in range(0, len(data) - ONOFF.size + 1, ONOFF.size)]
            elif c == 6:
                f["data_hex"] = data.hex()
    except (struct.error, ValueError):
        f["decode_error"] = True
    upload = getattr(req, "upload", None)
    if upload is not None:
        f["upload"] = upload.summary()
    return f


# ------------------------------------------------------------------ the server

class ConsoleServer(base.Server):
    decode_fields = staticmethod(decode_fields)

    def __init__(self, args):
        self.init_common(args)
        sc = self.scenario
        self.repo = None
        self.units = []
        for item in sc.get("units", []):
            self.add_unit(Unit(item))
        self.sets = [ConfigSet(s) for s in sc.get("config_sets", [])]
        ns = sc.get("name_space", {})
        self.ns_words = (int(ns.get("word0", 0)) & (2 ** 64 - 1), int(ns.get("word1", 0)) & (2 ** 64 - 1))
        self.users = [dict(u) for u in sc.get("users", [])]
        self.net_states = sc.get("net_states", [])
        self.require_login = bool(sc.get("require_login", True))
        self.require_edit = bool(sc.get("require_edit_mode", True))
        self.check_ns = bool(sc.get("check_name_space", True))
        self.ptc_edit = sc.get("ptc_edit", "grant")
        self.inactivity_logout = False
        self.upload_complete = bool(sc.get("upload_complete_message", True))
        self.sound_on_listen = int(sc.get("sound_frames_on_listen", 0))
        self.notify_changes = bool(sc.get("notify_state_changes", False))
        self.uploads = []
        if self.ptc_edit not in ("grant", "refuse", "deny"):
            raise ValueError("ptc_edit must be grant, refuse or deny")

    def add_unit(self, unit):
        if self.find_unit(unit.type, unit.number) is None:
            self.units.append(unit)

    def make_connection(self, sock):
        return ConsoleConnection(self, sock)

    def find_unit(self, unit_type, number):
        for u in self.units:
            if u.type == unit_type and u.number == number:
                return u
        return None

    @property
    def current_set(self):
        return next((s for s in self.sets if s.current), None)


class ConsoleConnection(base.Connection):
    magic = MAGIC

    def __init__(self, server, sock):
        super().__init__(server, sock)
        self.edit_mode = False
        self.updating_until = None
        self.upload = None          # the request whose file is arriving
        self.followups = []
        self.sound_seq = 0

    # Server-initiated messages ----------------------------------------------
    def send_named(self, item):
        if isinstance(item, str):
            item = {"send": item}
        name = item.get("send")
        param = int(item.get("param", 0))
        if name == "update_done":
            self.updating_until = None
            return
        if name == "sound":
            u = self.server.find_unit(int(item.get("type", 0)), int(item.get("number", 0)))
            self.send_message(self.sound_frame(u, int(item.get("bytes", 160))))
            return
        if name == "net_state":
            self.send_message(pack(1, 16, self.net_state_records(), param=param))
            return
        if name == "devices_state":
            block = UNIT.pack(*self.server.ns_words, 0, 0, 0, 0, 0, 0, 0)
            self.send_message(pack(1, 4, block + b"".join(u.state() for u in self.server.units), param=param))
            return
        if name in MESSAGES:
            group, command = MESSAGES[name]
        else:
            group, command = int(item["group"]), int(item["command"])
        payload = bytes.fromhex(item["payload_hex"]) if "payload_hex" in item else b""
        self.send_message(pack(group, command, payload, int(item.get("status", 0)), param))
        if name == "config_update":
            duration = item.get("duration")
            self.updating_until = float("inf") if duration is None else time.monotonic() + float(duration)
        if name == "logout":
            self.logged_in = False
        if name == "shutdown" and not item.get("keep_open"):
            self.close()

    def sound_frame(self, unit, size):
        t, n, b = (unit.type, unit.number, unit.base) if unit else (0, 0, 0)
        self.sound_seq += 1
        data = bytes((i * 7 + self.sound_seq) & 0xFF for i in range(size))
        return pack(2, 0, SOUND.pack(t, n, b, self.sound_seq, 8000, 1, 8, 0, size) + data)

    def net_state_records(self):
        return b"".join(NETSTATE.pack(int(s.get("index", i + 1)), ipv4_word(s.get("address", "0.0.0.0")),
                                      int(s.get("state", 1)), int(s.get("link", 1)), 0)
                        for i, s in enumerate(self.server.net_states))

    @property
    def updating(self):
        if self.updating_until is not None and time.monotonic() >= self.updating_until:
            self.updating_until = None
        return self.updating_until is not None

    # Main loop --------------------------------------------------------------
    def run(self):
        try:
            self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            if self.receive_buffer:
                self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, int(self.receive_buffer))
            if self.session_delay:
                time.sleep(self.session_delay)
            if self.session_message:
                self.send_message(pack(*MESSAGES["session"]))
            for item in self.server.scenario.get("on_connect", []):
                self.send_named(item)
            while True:
                self.server.check_parent()
                if not self.stalled:
                    self.fire_events()
                wait = self.paused_until - time.monotonic()
                if wait > 0:
                    # Not reading: the client's writes fill the socket buffers.
                    time.sleep(min(wait, 0.05))
                    continue
                self.process_input()
                ready, _, _ = select.select([self.sock], [], [], 0.05)
                if not ready:
                    continue
                chunk = self.sock.recv(1 << 18)
                if not chunk:
                    self.note_cut_upload()
                    return
                if self.stalled:
                    continue
                self.inbuf += chunk
                self.process_input()
        except base.ConnectionDone:
            self.note_cut_upload()
        except (ConnectionResetError, BrokenPipeError):
            self.note_cut_upload()
        except ProtocolViolation as e:
            self.server.write_record({"conn": self.server.conn_no, "error": str(e)})
            self.server.log("protocol violation: %s" % e)
            self.end_quietly()
        except Exception as e:  # a fault of this server: say so loudly, keep serving
            traceback.print_exc()
            self.server.write_record({"conn": self.server.conn_no, "error": "server fault: %r" % e})
            self.end_quietly()

    def process_input(self):
        while not self.stalled and self.paused_until <= time.monotonic():
            req = self.take_message()
            if req is None:
                return
            self.handle(req)

    def note_cut_upload(self):
        if self.upload is not None:
            summary = self.upload.upload.summary()
            self.server.uploads.append(dict(summary, command=self.upload.command, complete=False))
            self.server.write_record({"conn": self.server.conn_no, "error": "connection ended inside an upload",
                                      "upload": summary, "upload_command": self.upload.command})
            self.server.log("upload cut after %d of %d bytes" % (summary["received"], summary["size"]))
            self.upload = None

    def take_message(self):
        if self.upload is not None:
            return self.feed_upload()
        buf = self.inbuf
        if len(buf) < HEADER_SIZE:
            return None
        magic, gc, status, length, _reserved, param = HEADER.unpack_from(buf)
        if magic != MAGIC:
            raise ProtocolViolation("wrong magic 0x%04X" % magic)
        group, command = gc & 0x1F, gc >> 5
        plen = max(0, length)
        prefix = UPLOADS.get((group, command))
        if prefix is None:
            if plen > MAX_PAYLOAD:
                raise ProtocolViolation("payload length %d too large" % plen)
            if len(buf) < HEADER_SIZE + plen:
                return None
            payload = bytes(buf[HEADER_SIZE:HEADER_SIZE + plen])
            del buf[:HEADER_SIZE + plen]
            return base.Request(group, command, status, length, param, payload)
        if plen < prefix:
            raise ProtocolViolation("upload %d/%d of %d bytes, its request needs %d" % (group, command, plen, prefix))
        if len(buf) < HEADER_SIZE + prefix:
            return None
        payload = bytes(buf[HEADER_SIZE:HEADER_SIZE + prefix])
        del buf[:HEADER_SIZE + prefix]
        req = base.Request(group, command, status, length, param, payload)
        req.upload = Upload(plen - prefix)
        req.fault = self.server.find_fault(req)
        req.paused = False
        self.upload = req
        self.server.log("upload %d/%d of %d bytes started" % (group, command, plen - prefix))
        return self.feed_upload()

    def feed_upload(self):
        req = self.upload
        up, fault = req.upload, req.fault or {}
        take = min(len(self.inbuf), up.size - up.received)
        close_at = fault.get("upload_close_after_bytes")
        pause_at = fault.get("upload_pause_after_bytes")
        if close_at is not None and up.received + take >= int(close_at):
            take = max(0, int(close_at) - up.received)
        if pause_at is not None and not req.paused and up.received + take >= int(pause_at):
            take = max(0, int(pause_at) - up.received)
            req.paused = True
            self.paused_until = time.monotonic() + float(fault.get("upload_pause_seconds", 5))
            self.server.log("upload paused after %d bytes" % (up.received + take))
        if take:
            chunk = bytes(self.inbuf[:take])
            del self.inbuf[:take]
            up.feed(chunk)
        if close_at is not None and up.received >= int(close_at):
            self.note_cut_upload()
            self.abort()
        if up.received < up.size:
            return None
        self.upload = None
        return req

    # Dispatch: the shared steps, with the console's table and checks --------
    keepalive = (3, 5)
    no_rights = STATUS_NO_RIGHTS

    def handlers(self):
        return HANDLERS

    def answer_first(self, req):
        return False

    def fault_for(self, req):
        # An upload's fault was found when its header arrived.
        return req.fault if hasattr(req, "fault") else self.server.find_fault(req)

    def refuses(self, key):
        if key in CHANGES and self.updating:
            self.send_named("update_denied")
            return True
        return False

    def begin(self, req):
        self.followups = []

    def deliver(self, req, reply, fault):
        if reply is not None:
            if fault:
                if "append_hex" in fault:
                    reply.suffix += bytes.fromhex(fault["append_hex"])
                reply.suffix += b"\0" * int(fault.get("pad_payload", 0))
            self.send_reply(req, reply, fault)
        for message in self.followups:
            self.send_message(message)

    # Helpers for the handlers -----------------------------------------------
    def need(self, req, size, exact=False):
        if len(req.payload) < size or (exact and len(req.payload) != size):
            raise ProtocolViolation("group %d command %d: payload %d bytes, record needs %d"
                                    % (req.group, req.command, len(req.payload), size))
        return req.payload

    def block(self, req):
        return list(UNIT.unpack_from(self.need(req, UNIT.size)))

    def run_command(self, forced, block, action, change=False):
        """The unit result of a request: forced by a fault (nothing changes),
        refused by the name-space or edit-mode check, or the action's own."""
        if forced is not None:
            return forced
        if self.server.check_ns and tuple(block[0:2]) != self.server.ns_words:
            return RC_STALE_NAME_SPACE
        try:
            if change and self.server.require_edit and not self.edit_mode:
                raise CommandError(RC_NO_EDIT_MODE)
            action()
            return RC_OK
        except CommandError as e:
            return e.result

    def unit(self, unit_type, number, base_word=0):
        """The unit a request names; a controller also by its base."""
        u = self.server.find_unit(unit_type & 0xF, number & 0xFFF)
        if u is None or (u.type in CONTROLLER_TYPES and (base_word & 0xFFFF) != u.base):
            raise CommandError(RC_NO_UNIT)
        return u

    @staticmethod
    def unit_reply(req, block, ret, data=b""):
        block = list(block)
        block[8] = ret & 0xFFFFFFFF
        return base.Reply(1, req.command, UNIT.pack(*block) + data)

    def after(self, message):
        self.followups.append(message)


# ------------------------------------------------------------ group 0 handlers

def h_config_sets(conn, req, forced):
    return base.Reply(0, 0, b"".join(s.record() for s in conn.server.sets))


def h_name_space(conn, req, forced):
    srv = conn.server
    current = srv.current_set
    return base.Reply(0, 1, struct.pack("<QQ", *srv.ns_words) + name_block(current.name if current else "")
                      + b"".join(u.node() for u in srv.units))


def h_ptc_mode(conn, req, forced):
    if req.command == 3:
        conn.edit_mode = False
        return base.Reply(0, 3, PTC_STATE.pack(0 if forced is None else forced, 0, 0))
    mode = conn.server.ptc_edit
    code = {"grant": 0, "deny": 0, "refuse": 2}[mode] if forced is None else forced
    granted = code == 0 and (mode != "deny" or forced is not None)
    conn.edit_mode = granted
    return base.Reply(0, 2, PTC_STATE.pack(code, 1 if granted else 0, 0))


def h_set_current(conn, req, forced):
    raw = conn.need(req, 16, exact=True)
    srv = conn.server
    wanted = base.guid_text(raw).lower()
    if forced is not None:
        result = forced
    elif srv.require_edit and not conn.edit_mode:
        result = RC_NO_EDIT_MODE
    else:
        target = next((s for s in srv.sets if s.guid.lower() == wanted), None)
        result = RC_NO_CONFIG if target is None else RC_OK
        if target is not None:
            for s in srv.sets:
                s.current = s is target
    return base.Reply(0, 4, raw + struct.pack("<I", result & 0xFFFFFFFF))


# ------------------------------------------------------------ group 1 handlers

def h_devices_state(conn, req, forced):
    b = conn.block(req)
    units = []

    def act():
        t, n = b[2], b[3]
        units.extend(u for u in conn.server.units
                     if (t == 0 and n == 0) or (u.type == t and (n == 0 or u.number == n)))
    ret = conn.run_command(forced, b, act)
    return conn.unit_reply(req, b, ret, b"".join(u.state() for u in units))


def h_get_property(conn, req, forced):
    b = conn.block(req)
    data = []

    def act():
        u = conn.unit(b[2], b[3], b[4])
        part = b[5]
        if part == TUNE_PART.get(u.type):
            data.append(u.tune)
        elif part == PROPERTY_PART.get(u.type):
            data.append(u.properties.get(part, u.property_record()))
        else:
            raise CommandError(RC_BAD_REQUEST)
    ret = conn.run_command(forced, b, act)
    return conn.unit_reply(req, b, ret, b"".join(data))


def h_set_state(conn, req, forced):
    b = conn.block(req)
    changed = []

    def act():
        u = conn.unit(b[2], b[3], b[5])
        u.on = bool(b[4] & 1)
        changed.append(u)
    ret = conn.run_command(forced, b, act, change=True)
    notify_changes(conn, changed)
    return conn.unit_reply(req, b, ret)


def h_set_property(conn, req, forced):
    b = conn.block(req)
    data = req.payload[UNIT.size:]
    if b[6] != len(data):
        raise ProtocolViolation("property write announces %d bytes and carries %d" % (b[6], len(data)))
    echo = []

    def act():
        u = conn.unit(b[2], b[3], b[4])
        part = b[5]
        if part == TUNE_PART.get(u.type):
            if len(data) != TUNE_SIZE:
                raise CommandError(RC_BAD_REQUEST)
            u.tune = bytes(data)
            echo.append(u.tune)
        elif part == PROPERTY_PART.get(u.type):
            u.properties[part] = bytes(data)
        else:
            raise CommandError(RC_BAD_REQUEST)
    ret = conn.run_command(forced, b, act, change=True)
    return conn.unit_reply(req, b, ret, b"".join(echo))


def h_firmware_upload(conn, req, forced):
    b = conn.block(req)
    up = req.upload
    target = []

    def act():
        u = conn.unit(b[2], b[3], b[4])
        if u.type not in CONTROLLER_TYPES:
            raise CommandError(RC_NOT_CONTROLLER)
        target.append(u)
    ret = conn.run_command(forced, b, act)
    conn.server.uploads.append(dict(up.summary(), command=7, complete=True, unit_type=b[2], number=b[3],
                                    result=ret))
    reply = conn.unit_reply(req, b, ret, FW_HEAD.pack(ret, up.size & 0xFFFFFFFF, up.size >> 32, b[5] & 1, 0))
    if target and conn.server.upload_complete:
        u = target[0]
        u.firmware_version[2] += 1
        done = UNIT.pack(*conn.server.ns_words, u.type, u.number, u.base, 0, 0, 0, 0)
        conn.after(pack(1, 10, done + UPLOAD_RESULT.pack(u.type, u.number, 0, up.size & 0xFFFFFFFF), param=req.param))
    return reply


def h_config_upload(conn, req, forced):
    p = req.payload
    ext = p[40:48]
    ok = ext[:1] == b"." and b"\0" in ext[1:]
    result = (RC_OK if ok else RC_BAD_REQUEST) if forced is None else forced
    up = req.upload
    conn.server.uploads.append(dict(up.summary(), command=8, complete=True, result=result,
                                    extension=ext.split(b"\0", 1)[0].decode("utf-8", "replace")))
    return base.Reply(1, 8, p + struct.pack("<IQ", result & 0xFFFFFFFF, up.size))


def h_firmware_info(conn, req, forced):
    b = conn.block(req)
    info = []

    def act():
        u = conn.unit(b[2], b[3], b[4])
        if u.type not in CONTROLLER_TYPES:
            raise CommandError(RC_NOT_CONTROLLER)
        info.append(u)
    ret = conn.run_command(forced, b, act)
    if not info or ret != RC_OK:
        return conn.unit_reply(req, b, ret, FW_HEAD.pack(ret, 0, 0, 0, 0))
    u = info[0]
    text = u.firmware_text.encode("utf-8")
    return conn.unit_reply(req, b, ret, FW_HEAD.pack(0, *u.firmware_version, len(text)) + text)


def h_listen(conn, req, forced):
    b = conn.block(req)
    heard = []

    def act():
        u = conn.unit(b[2], b[3], b[5])
        if u.type != TYPE_WS and u.type not in CONTROLLER_TYPES:
            raise CommandError(RC_BAD_REQUEST)
        u.listen = bool(b[4] & 1)
        heard.append(u)
    ret = conn.run_command(forced, b, act)
    if heard:
        b[6] = int(heard[0].listen)
        if heard[0].listen:
            for _ in range(conn.server.sound_on_listen):
                conn.after(conn.sound_frame(heard[0], 160))
    return conn.unit_reply(req, b, ret)


def h_radio_test(conn, req, forced):
    b = conn.block(req)
    tested = []

    def act():
        u = conn.unit(b[2], b[3], b[5])
        if u.type not in CONTROLLER_TYPES:
            raise CommandError(RC_NOT_CONTROLLER)
        if not u.radio_test:
            raise CommandError(RC_BAD_REQUEST)
        if req.command == 12:
            u.last_test = (b[4] & 3, b[6], b[7])
        tested.append(u)
    ret = conn.run_command(forced, b, act)
    if req.command == 13 and tested:
        last = tested[0].last_test
        b[4] = 1 | (2 if last else 0)
        b[6], b[7] = (last[1], last[2]) if last else (0, 0)
    return conn.unit_reply(req, b, ret)


def h_load_sub_ws(conn, req, forced):
    b = conn.block(req)
    conn.need(req, UNIT.size + NAME_BLOCK, exact=True)
    block = req.payload[UNIT.size:]
    name = block.split(b"\0", 1)[0].decode("utf-8", "replace")
    nodes = []

    def act():
        if b[2] != TYPE_WS:
            raise CommandError(RC_NO_UNIT)
        ws = conn.unit(b[2], b[3])
        if name not in ws.sub_configs:
            raise CommandError(RC_NO_CONFIG)
        ws.sub_config = name
        nodes.extend(Unit(item, ws.number).node() for item in ws.sub_configs[name])
    ret = conn.run_command(forced, b, act, change=True)
    return conn.unit_reply(req, b, ret, block + b"".join(nodes))


def h_on_off_list(conn, req, forced):
    b = conn.block(req)
    data = req.payload[UNIT.size:]
    if len(data) != b[4] * ONOFF.size:
        raise ProtocolViolation("on/off list of %d entries in %d bytes" % (b[4], len(data)))
    entries = [list(ONOFF.unpack_from(data, o)) for o in range(0, len(data), ONOFF.size)]
    changed = []

    def act():
        for e in entries:
            try:
                u = conn.unit(e[0] & 0xF, (e[0] >> 4) & 0xFFF, e[0] >> 16)
                u.on = bool(e[1] & 1)
                changed.append(u)
                e[2] = RC_OK
            except CommandError as err:
                e[2] = err.result
    ret = conn.run_command(forced, b, act, change=True)
    if ret != RC_OK:
        for e in entries:
            e[2] = ret
    notify_changes(conn, changed)
    return conn.unit_reply(req, b, ret, b"".join(ONOFF.pack(*e) for e in entries))


def h_net_states(conn, req, forced):
    return base.Reply(1, 16, conn.net_state_records())


def h_connection_list(conn, req, forced):
    b = conn.block(req)
    rows = []

    def act():
        # The list names its unit by the identificator alone, without a base.
        u = conn.server.find_unit(b[2], b[3])
        if u is None:
            raise CommandError(RC_NO_UNIT)
        others = [o for o in conn.server.units if o is not u and o.type != TYPE_PTC]
        rows.append(CONN_HEAD.pack(u.ident, len(others), base.text_field(u.name)))
        rows.extend(CONN_ROW.pack(o.ident, int(o.on), o.type, 0, base.text_field(o.name)) for o in others)
    ret = conn.run_command(forced, b, act)
    return conn.unit_reply(req, b, ret, b"".join(rows))


def h_open_config(conn, req, forced):
    echo = conn.need(req, NAVID.size)[:NAVID.size]
    _, _, _, gb = NAVID.unpack(echo)
    wanted = base.guid_text(gb).lower()
    target = next((s for s in conn.server.sets if s.guid.lower() == wanted), None)
    result = (RC_OK if target else RC_NO_CONFIG) if forced is None else forced
    head = conn.with_result(echo, result) + b"\0" * (FILE_REPLY_HEAD - NAVID.size)
    if target is None or forced is not None:
        return base.Reply(1, 2, head, status=0 if target else STATUS_FILE_NOT_FOUND)
    text = '<configuration guid="%s" name="%s"/>\n' % (target.guid, target.name)
    return base.Reply(1, 2, head + text.encode("utf-8"))


def notify_changes(conn, units):
    if conn.server.notify_changes and units:
        block = UNIT.pack(*conn.server.ns_words, 0, 0, 0, 0, 0, 0, 0)
        conn.after(pack(1, 4, block + b"".join(u.state() for u in units)))


# ------------------------------------------------------------ group 5 handlers

def h_login(conn, req, forced):
    p, _, result, user = base.log_in(conn, req, forced, need_rights=False)
    perm = base.permission_record(user) if user else bytes(base.PERMISSION_SIZE)
    return base.Reply(5, 0, p + struct.pack("<I", result & 0xFFFFFFFF) + perm)


def h_logout(conn, req, forced):
    conn.logged_in, conn.user, conn.edit_mode = False, None, False
    return base.Reply(5, 1)


HANDLERS = {
    (0, 0): h_config_sets, (0, 1): h_name_space, (0, 2): h_ptc_mode, (0, 3): h_ptc_mode, (0, 4): h_set_current,
    (1, 0): h_devices_state, (1, 1): h_get_property, (1, 2): h_open_config, (1, 5): h_set_state,
    (1, 6): h_set_property, (1, 7): h_firmware_upload, (1, 8): h_config_upload, (1, 9): h_firmware_info,
    (1, 10): h_open_config, (1, 11): h_listen, (1, 12): h_radio_test, (1, 13): h_radio_test,
    (1, 14): h_load_sub_ws, (1, 15): h_on_off_list, (1, 16): h_net_states, (1, 17): h_connection_list,
    (5, 0): h_login, (5, 1): h_logout,
}


def main(argv=None):
    return base.role_main(ConsoleServer, argv, "console", DEFAULT_PORT, "console_default.json")


if __name__ == "__main__":
    sys.exit(main())
