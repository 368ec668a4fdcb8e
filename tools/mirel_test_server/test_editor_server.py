#!/usr/bin/env python3
"""Self-test of the test editor server: a small client speaks the editor
protocol to it over loopback TCP. One case per run:
test_editor_server.py CASE --host 127.0.7.N"""

import json
import os
import select
import struct
import subprocess
import sys
import tempfile
import time
import uuid

import selftest
from selftest import HEADER, SERVER, check, field, u32

MAGIC = 0xAA05
PORT = 62002

CONFIG = "{30000000-0000-4000-8000-000000000001}"
NAVID = struct.pack("<III", 0, 1, 1) + uuid.UUID(CONFIG).bytes_le
CONFIG_LE = uuid.UUID(CONFIG).bytes_le


class ServerProcess(selftest.ServerProcess):
    ROLE, PORT, SCENARIO, PREFIX = "editor", PORT, "editor_default", "mirel_es_"


class Client(selftest.WireClient):
    PORT, MAGIC = PORT, MAGIC

    def __init__(self, host):
        super().__init__(host)
        g, c, _, _, _ = self.message()
        check((g, c) == (3, 2), "session message first, got %d/%d" % (g, c))

    def message(self, body=0):
        group, command, status, length, param = self.header()
        payload = self.read(max(0, length))
        self.param = param
        return group, command, status, payload, self.read(body(payload)) if callable(body) else b""

    def send(self, group, command, payload=b"", param=0, tail=b"", length=None):
        self.sock.sendall(self.pack(group, command, payload, param, length) + tail)

    def request(self, group, command, payload=b"", param=0, tail=b"", body=0, length=None):
        self.send(group, command, payload, param, tail, length)
        g, c, status, p, extra = self.message(body)
        check((g, c) == (group, command), "answer %d/%d to %d/%d" % (g, c, group, command))
        return status, p, extra

    def login(self, user="admin", password="Admin123!"):
        u, p = user.encode() + b"\0", password.encode() + b"\0"
        return self.request(5, 0, struct.pack("<III", 0, len(u), len(p)) + u + p)

    def select(self):
        status, p, _ = self.request(1, 2, NAVID)
        check(status == 0 and u32(p, 0) == 0, "select: status %d result %d" % (status, u32(p, 0)))
        return p[28:].decode("utf-8")

    def open(self, otype, oid, mode, extra=0):
        status, p, _ = self.request(1, 5, struct.pack("<II16sIIII", 1, 1, CONFIG_LE, otype, oid, mode, extra))
        check(len(p) >= 44, "open answer of %d bytes" % len(p))
        guid = p[44:].split(b"\0", 1)[0].decode()
        return u32(p, 40), (uuid.UUID(guid).bytes_le if guid else b"\0" * 16)

    @staticmethod
    def address(obj, otype, part, value=0, last=0):
        return struct.pack("<16s16sIIII", CONFIG_LE, obj, otype, part, value, last)

    def get(self, obj, otype, part, value=0, last=0, body=0):
        return self.request(1, 6, self.address(obj, otype, part, value, last), body=body)

    def save(self, obj, otype, part, data=b"", value=0, last=0, tail=b""):
        return self.request(1, 7, self.address(obj, otype, part, value, last) + data, tail=tail)

    def commit(self, obj, otype, step):
        status, p, _ = self.request(1, 8, self.address(obj, otype, step))
        check(len(p) == 48, "commit answer of %d bytes" % len(p))
        return u32(p, 44)


def logged_in(host):
    c = Client(host)
    _, p, _ = c.login()
    check(u32(p, 12 + 6 + 10) == 0, "log-in result")
    return c


def add_record(otype, kind, number, name, parent=0, sub=0, value=0, desc=""):
    return struct.pack("<III16sIIIIII", 0, 1, 1, CONFIG_LE, otype, kind, number, parent, sub, value) \
        + field(name) + field(desc)


def delete_record(otype, number, name="", parent=0):
    return struct.pack("<III16sIII", 0, 1, 1, CONFIG_LE, otype, number, parent) + field(name)


def coc_body(payload):
    return u32(payload, 48 + 4100) + u32(payload, 48 + 4104) if len(payload) == 4156 else 0


# -------------------------------------------------------------------- cases

def case_login(host):
    with ServerProcess(host):
        c = Client(host)
        status, p, _ = c.request(1, 2, NAVID)
        check(status == 116 and p == b"", "a request before the log-in gets status 116")
        _, p, _ = c.login(password="wrong")
        check(u32(p, 12 + 6 + 6) == 4, "wrong password gives 4")
        _, p, _ = c.login()
        check(len(p) == 12 + 6 + 10 + 4 + 732 and u32(p, 28) == 0, "log-in reply: echo, result 0, 732 rights")
        check(p[40:45] == b"admin", "rights record names the user")
        status, p, _ = c.request(5, 1)
        check(status == 0 and p == b"", "log-out answered")


def case_config(host):
    with ServerProcess(host):
        c = logged_in(host)
        _, p, _ = c.request(0, 0)
        check(p.startswith(b"(|q ") and b"(|r " in p, "catalog is the navigator tree")
        tree = c.select()
        for letter in "rtyuopxadfgchlvz":
            check("(|%s " % letter in tree, "configuration tree has a %r node" % letter)
        check("[2])" in tree or "[2]|" in tree, "controller node carries its slot")
        bad = struct.pack("<III", 0, 1, 1) + b"\x01" * 16
        _, p, _ = c.request(1, 2, bad)
        check(len(p) == 28 and u32(p, 0) == 4, "unknown configuration: result 4, no tree")
        _, p, _ = c.request(1, 10, NAVID)
        check(len(p) >= 254 and (len(p) - 254) % 508 == 0 and (len(p) - 254) // 508 == 11, "name space of 11 nodes")
        check("Основная".encode() in p[28:254], "name block holds the configuration's name")


FAMILY_ROUND_TRIPS = [
    # objType, open id, get part, save part, data saved, commit step, data expected from the get
    ("workstation", 121, 0x12, 11, 11, b"\x11" * 700, 25, b"\x11" * 700),
    ("server", 115, 0x10, 2, 3, b"\x22" * 492, 6, b"\x22" * 492),
    ("controller", 120, 0x13, 2, 3, b"\x33" * 2632, 22, b"\x33" * 2632),
    ("tcp gateway", 104, 0x1D, 2, 2, b"\x44" * 500, 14, b"\x44" * 500),
    ("qsig gateway", 104, 0x2D, 8, 8, b"\x55" * 500, 14, b"\x55" * 500),
    ("workstation list", 121, 0x12, 12, 12, b"\x66" * 2160, 25, b"\x66" * 2160),
    ("controller tune", 120, 0x13, 4, 5, b"\x77" * 7208, 22, b"\x77" * 7208),
]


def case_objects(host):
    with ServerProcess(host) as srv:
        c = logged_in(host)
        c.select()
        for name, otype, oid, get_part, save_part, data, step, expect in FAMILY_ROUND_TRIPS:
            value = len(data) // 1080 if save_part == 12 else 0
            status, obj = c.open(otype, oid, 1)
            check(status == 0 and obj != b"\0" * 16, "%s: opened to edit" % name)
            _, p, _ = c.save(obj, otype, save_part, data, value)
            check(u32(p, 44) == 0, "%s: save accepted" % name)
            if otype == 120:
                check(p[48:] == data, "%s: controller save echoes the data" % name)
            _, p, _ = c.get(obj, otype, get_part)
            check(p[48:] == expect, "%s: get sees the working copy" % name)
            check(c.commit(obj, otype, step) == 0, "%s: commit" % name)
            _, p, _ = c.request(1, 9, struct.pack("<II16s16s", 1, 1, CONFIG_LE, b""))
            check(len(p) == 284 and u32(p, 0) == otype, "%s: release answers the object state" % name)
            status, obj = c.open(otype, oid, 0)
            _, p, _ = c.get(obj, otype, get_part)
            check(status == 0 and p[48:] == expect, "%s: committed data is stored" % name)
            _, p, _ = c.save(obj, otype, save_part, data, value)
            check(u32(p, 44) == 5, "%s: save while open to view gives 5" % name)
            check(c.commit(obj, otype, step) == 5, "%s: commit while open to view gives 5" % name)
        # An uncommitted save is dropped by the release.
        _, obj = c.open(115, 0x10, 1)
        c.save(obj, 115, 3, b"\x99" * 492)
        c.request(1, 9)
        _, obj = c.open(115, 0x10, 0)
        _, p, _ = c.get(obj, 115, 2)
        check(p[48:] == b"\x22" * 492, "release without commit keeps the stored object")
        # Wrong sizes, wrong objects, wrong protocol.
        _, obj = c.open(121, 0x12, 1)
        _, p, _ = c.save(obj, 121, 11, b"\0" * 699)
        check(u32(p, 44) == 6, "a fixed part of the wrong size gives 6")
        _, p, _ = c.get(b"\x01" * 16, 121, 11)
        check(len(p) == 48 and u32(p, 44) == 2, "a get for another object gives 2 and no data")
        check(c.commit(obj, 121, 24) == 6, "a commit with the wrong step gives 6")
        _, obj = c.open(104, 0x1D, 0)
        _, p, _ = c.get(obj, 104, 8)
        check(len(p) == 48 and u32(p, 44) == 7, "a QSIG part of a TCP gateway gives 7")
        _, p, _ = c.get(obj, 104, 3)
        check(u32(p, 52) == 1 and len(p) == 48 + 8 + 260 + 4, "TCP remote systems: the other gateway")
        status, _ = c.open(121, 0x99, 0)
        check(status == 4, "an unknown object gives open status 4")
        # Controller lists, radio groups, sound messages, phone lines.
        _, obj = c.open(120, 0x13, 1, 2)
        names = "Один\0Два\0".encode()
        _, p, _ = c.save(obj, 120, 16, struct.pack("<I", 2) + names)
        check(p[48:] == struct.pack("<I", 2) + names, "abonent names echoed")
        _, p, _ = c.save(obj, 120, 16, struct.pack("<I", 3) + names)
        check(u32(p, 44) == 6, "a name list whose count differs gives 6")
        _, p, _ = c.save(obj, 120, 10, struct.pack("<i", -1) + "Эфир".encode() + b"\0")
        check(struct.unpack_from("<i", p, 48)[0] == 1, "insert into a new radio group")
        _, p, _ = c.get(obj, 120, 9)
        check(len(p) == 52 + 252 and u32(p, 48 + 4 + 248) == 1, "radio group list with the controller in it")
        _, p, _ = c.save(obj, 120, 19, struct.pack("<II", 7, 8) + b"a\0b\0", 2, 4)
        check(p[48:] == struct.pack("<II", 7, 8) + b"a\0b\0", "assigned abonents echoed")
        _, p, _ = c.get(obj, 120, 18)
        check(u32(p, 40) == 2 and u32(p, 44) == 4, "assigned abonents: counts in the address")
        status, _ = c.open(120, 0x13, 0, 9)
        check(status == 4, "a controller open with another slot gives 4")
        _, obj = c.open(120, 0x27, 1)
        _, p, _ = c.save(obj, 120, 10, struct.pack("<i", -1) + b"x\0")
        check(u32(p, 44) == 6, "radio groups only for a radio public controller")
        _, obj = c.open(121, 0x12, 1)
        _, p, _ = c.get(obj, 121, 27)
        check(len(p) >= 600 - 24, "sound messages answer of at least 600 bytes")
        _, p, _ = c.get(obj, 121, 28, 1, 18)
        check(u32(p, 48) == 1 and u32(p, 52) == 18, "one sound message echoes kind and index")
        _, p, _ = c.get(obj, 121, 28, 2, 0)
        check(len(p) == 48, "sound message kind 2 refused")
        c.save(obj, 121, 22, b"\x05" * 28)
        c.save(obj, 121, 21, b"\x06" * 1084, 1)
        _, p, _ = c.get(obj, 121, 21)
        check(p[48:] == b"\x05" * 28 + b"\x06" * 1084, "phone lines: state record, then the arrangement")
        c.save(obj, 121, 5, struct.pack("<I", 0x27), 1)
        _, p, _ = c.get(obj, 121, 5)
        check(len(p) == 48 + 672 and u32(p, 48) == 0x27, "phone controllers from the saved ids")
        # Phone library, group and group folder.
        _, obj = c.open(118, 0x10, 1)
        text = "Свойство".encode() + b"\0"
        c.save(obj, 118, 3, struct.pack("<I", len(text)) + text)
        phone = struct.pack("<II", 0, 0) + field("Новый") + field("103") + bytes(152)
        _, p, _ = c.save(obj, 118, 6, phone)
        check(u32(p, 48) == 3 and u32(p, 48 + 640) == 1 and u32(p, 48 + 644) == 3, "phone added: changed list")
        _, p, _ = c.save(obj, 118, 8, b"", 1)
        check(u32(p, 48 + 644) == 2, "phone 1 deleted")
        check(c.commit(obj, 118, 12) == 0, "phone library commit")
        _, obj = c.open(118, 0x10, 0)
        _, p, _ = c.get(obj, 118, 4)
        check(u32(p, 40) == 1 and u32(p, 44) == 2 and "Свойство".encode() in p[48:48 + 488], "library stored")
        _, p, _ = c.get(obj, 118, 5)
        check(u32(p, 48) == 2 and p[52:].split(b"\0")[:2] == [b"102", b"103"], "stations of the library")
        _, obj = c.open(99, 0, 0)
        _, p, _ = c.get(obj, 99, 2)
        check(u32(p, 40) == 1 and u32(p, 44) == 2 and len(p) == 48 + 488 + 2 * 640, "directory folder list")
        _, obj = c.open(122, 0x18, 1)
        text = "Описание".encode() + b"\0"
        _, p, _ = c.save(obj, 122, 2, struct.pack("<I", len(text)) + text)
        check(len(p) == 48 + 496 + 660 and text[:-1] in p[48:], "group property save answers the members")
        c.save(obj, 122, 3, b"\x01" * 660 * 2, 2)
        check(c.commit(obj, 122, 9) == 0, "group commit")
        _, obj = c.open(108, 0, 1)
        _, p, _ = c.get(obj, 108, 2)
        check(u32(p, 40) == 1 and u32(p, 44) == 2, "group folder: one group, two items")
        groups = struct.pack("<I", 1) + field("Группа 1") + field("") + struct.pack("<I", 0) + bytes(12)
        groups += struct.pack("<I", 0) + field("Группа 2") + field("Новая") + struct.pack("<I", 0) + bytes(12)
        member = struct.pack("<I", 1) + b"\x02" * 660
        _, p, _ = c.save(obj, 108, 2, groups + member, 2, 1)
        check(len(p) == 48 and u32(p, 44) == 1, "group folder save: the echoed address")
        check(c.commit(obj, 108, 6) == 0, "group folder commit")
        _, p, _ = c.request(1, 2, NAVID)
        check("Группа 2".encode("utf-8").hex().upper().encode() in p, "the new group is in the tree")
        records = srv.records()
        check(any(r.get("fields", {}).get("part") == 6 and r["command"] == 7 for r in records), "saves recorded")


def case_coc(host):
    with ServerProcess(host):
        c = logged_in(host)
        c.select()
        _, obj = c.open(112, 0x19, 1)
        _, p, body = c.get(obj, 112, 2, body=lambda pl: u32(pl, 48 + 4100) + u32(pl, 48 + 4104))
        check(len(p) == 4156 and body == "опции=1".encode(), "property answer: record, then text1 outside the length")
        _, p, _ = c.get(obj, 112, 4, 7)
        check(u32(p, 40) == 7 and u32(p, 48) == 7 and u32(p, 52) == 5, "legal types: selector echoed, 5 kinds")
        prop = "КОЦ новый".encode().ljust(4100, b"\0")
        t1, t2 = "abc".encode(), "дв".encode()
        _, p, _ = c.save(obj, 112, 3, prop + bytes(68) + struct.pack("<II", len(t1), len(t2)), 1, tail=t1 + t2)
        check(len(p) == 48 and u32(p, 44) == 0, "four-argument save with two bodies acknowledged")
        _, p, body = c.get(obj, 112, 2, body=lambda pl: u32(pl, 48 + 4100) + u32(pl, 48 + 4104))
        check(body == t1 + t2 and p[48:48 + 9] == prop[:9], "the saved texts come back")
        _, p, _ = c.save(obj, 112, 3, prop + struct.pack("<II", 0, 2), 1, tail=b"xy")
        _, p, body = c.get(obj, 112, 2, body=lambda pl: u32(pl, 48 + 4100) + u32(pl, 48 + 4104))
        check(body == b"xy" and u32(p, 48 + 4100) == 0, "three-argument save: text1 empty, text2 xy")
        check(c.commit(obj, 112, 7) == 0, "COC commit")
        # The stream stays in step: a keep-alive and a get after the bodies.
        c.send(3, 4)
        _, p, _ = c.get(obj, 112, 4)
        check(len(p) == 48 + 8 + 20, "in step after the bodies")


def case_add_delete(host):
    with ServerProcess(host):
        c = logged_in(host)
        c.select()
        cases = [
            # command, record, expected result, what
            (14, add_record(121, 2, 5, "АРМ 5"), 0, "workstation added"),
            (14, add_record(121, 2, 5, "АРМ 6"), 113, "a used number gives 113"),
            (14, add_record(121, 2, 7, ""), 125, "an empty name gives 125"),
            (14, add_record(121, 2, 5000, "Большой"), 24, "a number above 4095 gives 24"),
            (14, add_record(120, 7, 5, "Телефон 5", parent=0x29), 2, "a controller of an unknown COC gives 2"),
            (14, add_record(120, 7, 5, "Телефон 5", parent=0x19, sub=4), 0, "controller added to COC 1"),
            (40, add_record(120, 65535, 6, "Другой", parent=1), 0, "controller by other (command 40)"),
            (14, add_record(104, 13, 0, "Шлюз SIP", sub=3), 0, "gateway with number 0 gets a number"),
            (23, add_record(118, 0, 0, "Второй справочник", parent=0xFFF0), 0, "phone library added (23)"),
            (14, add_record(118, 0, 0, "Не так", parent=0xFFF0), 3, "a phone library through command 14 gives 3"),
            (14, add_record(122, 8, 0, "Группа 3", parent=0xFFF0), 0, "group added"),
        ]
        for command, rec, result, what in cases:
            _, p, _ = c.request(1, command, rec)
            check(len(p) == 532 and u32(p, 0) == result, "%s (result %d)" % (what, u32(p, 0)))
        _, p, _ = c.request(1, 14, add_record(104, 13, 0, "Шлюз IAX", sub=4))
        check(u32(p, 36) == 4, "the assigned number is echoed")
        prop = "КОЦ 2".encode().ljust(480, b"\0") + struct.pack("<II", 0x29, 0) + bytes(4100 - 488)
        rec = add_record(112, 9, 2, "КОЦ 2") + prop + struct.pack("<II", 3, 0)
        _, p, _ = c.request(1, 42, rec, tail=b"opt")
        check(len(p) == 4640 and u32(p, 0) == 0, "COC with options added")
        _, p, _ = c.request(1, 41, add_record(112, 9, 3, "КОЦ 3") + prop + bytes(68))
        check(len(p) == 4640 and u32(p, 0) == 0, "COC add (41) answered with 4640 bytes")
        tree = c.select()
        for text in ("АРМ 5", "Телефон 5", "Шлюз SIP", "Второй справочник", "Группа 3", "КОЦ 2"):
            check(text.encode().hex().upper() in tree, "%s in the tree" % text)
        # Sub-workstations.
        sub = [(16, add_record(105, 2, 1, "Смена"), 0, "save as"), (19, add_record(105, 2, 1, "Смена", 2), 0, "copy"),
               (17, add_record(105, 2, 1, "Смена"), 0, "load"), (18, add_record(105, 2, 1, "Смена"), 0, "delete"),
               (17, add_record(105, 2, 1, "Смена"), 4, "load of a deleted one"),
               (16, add_record(105, 2, 9, "Смена"), 4, "save as of an unknown workstation")]
        for command, rec, result, what in sub:
            _, p, _ = c.request(1, command, rec)
            check(u32(p, 0) == result, "sub-workstation %s: result %d" % (what, u32(p, 0)))
        _, obj = c.open(121, 0x22, 0)
        _, p, _ = c.get(obj, 121, 26)
        check(len(p) == 48 + 248 and "Смена".encode() in p, "the copy reached workstation 2")
        # Deletes.
        dels = [(15, delete_record(121, 5, "АРМ 5"), 0, "workstation"), (15, delete_record(121, 5), 4, "again"),
                (15, delete_record(120, 0x57, parent=0x19), 0, "controller by identificator and COC"),
                (24, delete_record(118, 0, "Второй справочник", 0xFFF0), 0, "phone library by name"),
                (15, delete_record(122, 0x28), 0, "group by identificator")]
        for command, rec, result, what in dels:
            _, p, _ = c.request(1, command, rec)
            check(len(p) == 280 and u32(p, 0) == result, "delete %s: result %d" % (what, u32(p, 0)))
        ids = [0x19]
        status, p, _ = c.request(1, 37, NAVID + struct.pack("<I", len(ids)) + struct.pack("<%dI" % len(ids), *ids))
        tree = p[32 + 4 * len(ids):].decode()
        check(u32(p, 0) == 0 and "(|p " in tree and "Радио 1".encode().hex().upper() not in tree,
              "delete by list takes the COC and its controllers")
        _, p, _ = c.request(1, 29, NAVID)
        check(u32(p, 0) == 0 and "(|y " not in p[28:].decode(), "delete all empties the configuration")


def case_files(host):
    with ServerProcess(host) as srv:
        c = logged_in(host)
        c.select()
        _, obj = c.open(121, 0x12, 0)
        ext = b".cfg\0\0\0\0"
        addr = struct.pack("<16s16sII", CONFIG_LE, obj, 121, 23) + ext
        status, p, _ = c.request(1, 11, addr)
        check(status == 0 and p[48:] == b"cfg=1", "stored file comes back after the address")
        status, p, _ = c.request(1, 11, addr[:40] + b".xyz\0\0\0\0")
        check(status == 201 and len(p) == 48, "missing file: status 201")
        up = struct.pack("<16s16sII", CONFIG_LE, obj, 121, 24) + b".bin\0\0\0\0"
        _, p, _ = c.request(1, 12, up + b"data")
        check(u32(p, 44) == 5, "an upload while open to view gives 5")
        _, obj = c.open(121, 0x12, 1)
        up = struct.pack("<16s16sII", CONFIG_LE, obj, 121, 24) + b".bin\0\0\0\0"
        data = bytes(range(256)) * 1000
        _, p, _ = c.request(1, 12, up + data)
        check(u32(p, 44) == 0, "upload accepted")
        status, p, _ = c.request(1, 11, struct.pack("<16s16sII", CONFIG_LE, obj, 121, 23) + b".bin\0\0\0\0")
        check(status == 0 and p[48:] == data, "uploaded file comes back")
        big = 17 * 1024 * 1024
        c.send(1, 12, up, length=48 + big)
        block = b"\xab" * 65536
        for _ in range(big // len(block)):
            c.sock.sendall(block)
        _, _, _, p, _ = c.message()
        check(u32(p, 44) == 0, "a large upload is read through")
        last = [r for r in srv.records() if r.get("command") == 12][-1]
        check(last["fields"]["body_size"] == big, "its size is recorded")


def case_cfgset(host):
    with ServerProcess(host):
        c = logged_in(host)
        c.select()
        _, p, _ = c.request(1, 30, NAVID)
        check(p[28:] == b"192.0.2.20;\0", "log list of set 1/1")
        _, p, _ = c.request(1, 33, NAVID + b"192.0.2.50;192.0.2.51;\0")
        check(u32(p, 0) == 0 and p[28:] == b"192.0.2.50;192.0.2.51;\0", "notification list saved")
        _, p, _ = c.request(1, 32, NAVID)
        check(p[28:] == b"192.0.2.50;192.0.2.51;\0", "notification list stored")
        _, p, _ = c.request(1, 31, NAVID + b"not an address;\0")
        check(u32(p, 0) == 124 and p[28:] == b"192.0.2.20;\0", "a bad list gives 124, the old one stays")
        _, p, _ = c.request(1, 34, NAVID)
        check(p[28:] == bytes.fromhex("01000000020000000000000000000000" "0000000000000000"), "parameters")
        _, p, _ = c.request(1, 35, NAVID + b"\x07" * 24)
        _, p, _ = c.request(1, 34, NAVID)
        check(p[28:] == b"\x07" * 24, "parameters saved")
        _, p, _ = c.request(1, 36, NAVID)
        check(len(p) >= 268 and (len(p) - 268) % 504 == 0 and (len(p) - 268) // 504 == 9, "nine devices")
        _, p, _ = c.request(1, 39, struct.pack("<III16sI12s", 0, 1, 1, CONFIG_LE, 0, b""))
        check(u32(p, 32) == 2 and len(p) == 44 + 2 * 644, "two abonents")
        status, p, _ = c.request(1, 27, param=0x1234567890)
        check(c.param == 0x1234567890 and p == struct.pack("<IBBH", 0, 1, 0, 0), "PTC edit mode, param echoed")
        _, p, _ = c.request(1, 28, param=5)
        check(p[4] == 0, "PTC view mode")
        status, p, _ = c.request(1, 20)
        check(status == 0, "make current")
        _, p, _ = c.request(0, 0)
        check(b"(|r " in p, "catalog after make current")
        _, p, _ = c.request(1, 22)
        check(p == b"", "no object open: no states")
        _, obj = c.open(121, 0x12, 1)
        _, p, _ = c.request(1, 22)
        check(len(p) == 284 and u32(p, 12) == 1, "the open object's state, edit mode")


def case_faults(host):
    scenario = {
        "base": "editor_default.json",
        "faults": [
            {"group": 1, "command": 6, "obj_type": 121, "part": 11, "truncate_payload": 10},
            {"group": 1, "command": 5, "obj_type": 115, "result": 9},
            {"group": 1, "command": 8, "status": 122},
            {"group": 1, "command": 6, "obj_type": 112, "part": 2, "drop_body": True},
            {"group": 1, "command": 36, "length_delta": 100, "times": 1},
            {"group": 1, "command": 10, "close_after_bytes": 30},
        ],
        "events": [{"send": "object_changed", "after_requests": 3}],
    }
    path = os.path.join(selftest.temp_dir("mirel_es_"), "faults.json")
    with open(path, "w", encoding="utf-8") as f:
        json.dump(scenario, f)
    with ServerProcess(host, path):
        c = logged_in(host)
        c.select()
        status, _ = c.open(115, 0x10, 1)
        check(status == 9, "open status forced to 9")
        g, cmd, _, p, _ = c.message()
        check((g, cmd) == (1, 13) and len(p) == 792, "object-changed notice after the third request")
        _, obj = c.open(121, 0x12, 1)
        _, p, _ = c.get(obj, 121, 11)
        check(len(p) == 10, "get answer cut to 10 bytes")
        status, p, _ = c.request(1, 8, c.address(obj, 121, 25))
        check(status == 122, "commit answered with status 122")
        _, obj = c.open(112, 0x19, 0)
        _, p, _ = c.get(obj, 112, 2)
        check(len(p) == 4156 and u32(p, 4148) == len("опции=1".encode()), "property without its body")
        c.send(1, 36, NAVID)
        magic, gc, status, length, _, _ = HEADER.unpack(c.read(24))
        check(length == 268 + 9 * 504 + 100, "devices answer announces 100 bytes it does not send")
        c.read(length - 100)
        c.close()
        c = logged_in(host)
        c.send(1, 10, NAVID)
        got = b""
        try:
            while True:
                chunk = c.sock.recv(4096)
                if not chunk:
                    break
                got += chunk
        except OSError:
            pass
        check(len(got) == 30, "name space answer cut after 30 bytes, then closed (%d)" % len(got))


def case_cli(host):
    bad = subprocess.run([sys.executable, SERVER, "--role", "editor", "--host", "10.0.0.1", "--port", "0"],
                         capture_output=True, text=True, timeout=20)
    check(bad.returncode != 0 and "loopback" in bad.stderr, "a non-loopback host is refused")
    with ServerProcess(host, extra=("--once",)) as srv:
        c = logged_in(host)
        c.send(3, 1)
        check(c.sock.recv(1) == b"", "shutdown closes the connection")
        deadline = time.monotonic() + 5
        while srv.proc.poll() is None and time.monotonic() < deadline:
            time.sleep(0.05)
        check(srv.proc.poll() == 0, "--once: the server exits after the connection")
        rec = [r for r in srv.records() if "payload_hex" in r]   # requests, not connection lines
        check(rec and all("Admin123!" not in json.dumps(r) for r in rec), "no password recorded")
        check(rec[0]["payload_hex"].find("Admin123!".encode().hex()) < 0, "password bytes zeroed in the record")


def case_scenarios(host):
    """The shipped fault scenarios do what their comments say."""
    with ServerProcess(host, "editor_errors"):
        c = logged_in(host)
        c.select()
        status, _ = c.open(115, 0x10, 1)
        check(status == 9, "editor_errors: server open status 9")
        _, obj = c.open(121, 0x12, 1)
        _, p, _ = c.save(obj, 121, 11, bytes(700))
        check(u32(p, 44) == 6 and c.commit(obj, 121, 25) == 6, "editor_errors: save and commit give 6")
    with ServerProcess(host, "editor_faults"):
        c = logged_in(host)
        c.select()
        _, p, _ = c.request(1, 5, struct.pack("<II16sIIII", 1, 1, CONFIG_LE, 115, 0x10, 0, 0))
        check(len(p) == 40, "editor_faults: open answer without its status word")
    with ServerProcess(host, "editor_stall"):
        c = logged_in(host)
        c.select()
        c.send(1, 2, NAVID)
        ready, _, _ = select.select([c.sock], [], [], 0.5)
        check(not ready, "editor_stall: the second selection is not answered")
    with ServerProcess(host, "editor_broken"):
        c = logged_in(host)
        c.select()
        c.send(1, 10, NAVID)
        got = b""
        while True:
            chunk = c.sock.recv(4096)
            if not chunk:
                break
            got += chunk
        check(len(got) == 300, "editor_broken: closed 300 bytes into the name space")
        c = logged_in(host)
        _, p, _ = c.request(1, 10, NAVID)
        check(len(p) > 254, "editor_broken: the second connection gets the whole answer")
    with ServerProcess(host, "editor_shutdown"):
        for keep_open in (True, False):
            c = logged_in(host)
            g, cmd, _, _, _ = c.message()
            check((g, cmd) == (3, 1), "editor_shutdown: the shutdown message after the log-in")
            ready, _, _ = select.select([c.sock], [], [], 0.3)
            closed = bool(ready) and not c.sock.recv(1)
            check(closed != keep_open, "editor_shutdown: socket %s" % ("kept open" if keep_open else "closed"))
            c.close()
    with ServerProcess(host, "editor_refusals"):
        c = logged_in(host)
        c.select()
        status, p, _ = c.request(1, 5, struct.pack("<II16sIIII", 1, 1, CONFIG_LE, 115, 1, 0, 0))
        check(status == 116 and p == b"", "editor_refusals: open refused with 116 and no payload")
        status, p, _ = c.request(1, 27)
        check(status == 5 and len(p) == 8, "editor_refusals: PTC edit mode with status 5 over its payload")


CASES = {"login": case_login, "config": case_config, "objects": case_objects, "coc": case_coc,
         "add_delete": case_add_delete, "files": case_files, "cfgset": case_cfgset, "faults": case_faults,
         "cli": case_cli, "scenarios": case_scenarios}


def main():
    return selftest.run_cases(CASES, "127.0.7.1")


if __name__ == "__main__":
    sys.exit(main())
