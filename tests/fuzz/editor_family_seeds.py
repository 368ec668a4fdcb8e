#!/usr/bin/env python3
"""Writes the editor receive fuzzer's family seeds: each seed opens an object
of one family (in edit mode) and then brings one answer of one decoder shape
at a size that shape accepts, with plausible counts.

Run from anywhere:  python3 tests/fuzz/editor_family_seeds.py
It writes tests/fuzz/corpus/editor_receive/family_shape_<name>.
"""
import os
import struct

MAGIC = 0xAA05
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "editor_receive")
GUID = b"{c0000000-0000-4000-8000-000000000002}\0"


def message(command, payload, group=1):
    head = struct.pack("<HHIiIQ", MAGIC, group | (command << 5), 0, len(payload), 0, 0)
    return head + payload


def open_answer(obj_type, mode=1, extra=0):
    # the echoed open request (24 bytes of GUIDs and ids, type, id, mode,
    # extra), its status, the object's GUID text
    echo = bytes(24) + struct.pack("<IIII", obj_type, 0x10, mode, extra)
    return message(5, echo + struct.pack("<I", 0) + GUID)


def u32(*values):
    return b"".join(struct.pack("<I", v) for v in values)


def fill(n, byte=0x41):
    return bytes([byte]) * n


def answer(command, obj_type, part, data=b"", value=0, last=0):
    address = bytes(32) + u32(obj_type, part, value, last)
    return message(command, address + data)


GET, SAVE, COMMIT = 6, 7, 8

# name: (object type, the answers after the open)
SEEDS = {
    # fixed records, one or two
    "ws_sound_pair": (121, [answer(GET, 121, 10, fill(1384) + fill(18544, 0x42))]),
    "ws_connection_page": (121, [answer(GET, 121, 14, fill(2328))]),
    "server_property": (115, [answer(GET, 115, 2, fill(492))]),
    "ctrl_property_saved": (120, [answer(SAVE, 120, 3, fill(2632))]),
    "dg_sip_property": (104, [answer(GET, 104, 15, fill(500))]),
    # acknowledgements: a save, a commit longer than the address
    "ws_save_ack": (121, [answer(SAVE, 121, 14)]),
    "server_commit_longer": (115, [answer(COMMIT, 115, 6, u32(0), last=3)]),
    "dg_acks_by_step": (104, [answer(SAVE, 104, s) for s in (2, 8, 10, 15, 16, 18, 20)] +
                        [answer(COMMIT, 104, 14)]),
    # accepted without a callback, and the workstation's chain of parts
    "ws_connection_lists": (121, [answer(GET, 121, p, fill(16)) for p in range(2, 9)]),
    "group_connections": (122, [answer(GET, 122, p, fill(8)) for p in (4, 5, 6)]),
    # records after an offset
    "ws_phone_controllers": (121, [answer(GET, 121, 5, fill(2 * 672))]),
    "ws_phone_lines": (121, [answer(GET, 121, 21, fill(28) + fill(2 * 1084, 0x42))]),
    "ws_sub_list": (121, [answer(GET, 121, 26, fill(2 * 248))]),
    "ctrl_legal_types": (120, [answer(GET, 120, 6, u32(3) + fill(5))]),
    "ctrl_names": (120, [answer(GET, 120, 15, u32(2) + b"ab\0c\0"), answer(SAVE, 120, 16, u32(1) + b"x\0")]),
    "ctrl_radio_groups": (120, [answer(GET, 120, 9, u32(0) + fill(2 * 252))]),
    "ctrl_internal_abonents": (120, [answer(GET, 120, 17, u32(2) + fill(2 * 244))]),
    "dg_local_interfaces": (104, [answer(GET, 104, 7, u32(2) + fill(2 * 20))]),
    "dg_qsig_abonents": (104, [answer(GET, 104, 9, u32(2) + fill(2 * 44))]),
    "dg_qsig_config": (104, [answer(GET, 104, 10, fill(9))]),
    "phonelib_stations": (118, [answer(GET, 118, 5, u32(3) + fill(12))]),
    # lists by their layout
    "fdir_lists": (99, [answer(GET, 99, 2, fill(2 * 488) + fill(640, 0x42), value=2, last=1)]),
    "phonelib_directory": (118, [answer(GET, 118, 4, fill(488) + fill(2 * 640, 0x42), value=1, last=2)]),
    "dg_config": (104, [answer(GET, 104, 17, fill(500) + u32(6) + fill(6, 0x42)),
                        answer(GET, 104, 19, fill(500) + u32(0))]),
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, (obj_type, answers) in SEEDS.items():
        # 0xF0 first: the fuzzer feeds the rest in one read
        data = b"\xf0" + open_answer(obj_type) + b"".join(answers)
        with open(os.path.join(OUT, "family_shape_" + name), "wb") as f:
            f.write(data)
    # a changed phone list after a view-mode open: no echoed phone first
    data = b"\xf0" + open_answer(118, mode=0) + answer(SAVE, 118, 6, u32(0, 1) + fill(640))
    with open(os.path.join(OUT, "family_shape_phonelib_changed_view_mode"), "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
