#!/usr/bin/env python3
"""Runs scripts/demo.sh offscreen for a few seconds, the way a newcomer runs it.

The demo starts the test admin server on a free loopback address it picks at
run time and the real tarvik_admin_linux against it. A Qt input plugin plays
the user: it logs in with a demo account. The server's --record shows that the
program reached it and logged in; afterwards no process of the demo may be
left and its working directory must be gone.

  test_demo.py CASE --script demo.sh --program tarvik_admin_linux --plugins DIR

CASE close: the user closes the window, the demo ends by itself with status 0.
CASE interrupt: Ctrl-C in the terminal (SIGINT to the demo's process group),
the demo ends with status 130.
CASE terminate: SIGTERM to the script alone; it ends the program and the
server itself, with status 143.
"""

import argparse
import ipaddress
import json
import os
import re
import signal
import socket
import subprocess
import sys
import tempfile
import time

# signal: how the demo is ended after the log-in; to the process group is what
# a terminal's Ctrl-C does, to the script alone what `kill PID` does.
CASES = {
    "close": {"then": "close", "signal": None, "group": False, "status": 0},
    "interrupt": {"then": "", "signal": signal.SIGINT, "group": True, "status": 130},
    "terminate": {"then": "", "signal": signal.SIGTERM, "group": False, "status": 143},
}
USER, PASSWORD = "admin", "Admin123!"  # of the default scenario
PORT = 62001
DEADLINE_S = 90  # a sanitizer build starts slowly


def wait_until(predicate, seconds, step=0.05):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(step)
    return predicate()


def records(path):
    try:
        with open(path, encoding="utf-8") as f:
            return [json.loads(line) for line in f if line.strip()]
    except FileNotFoundError:
        return []


def logged_in_and_went_on(path):
    """The log-in of USER and at least one request after it on that connection."""
    seen = records(path)
    for i, r in enumerate(seen):
        if r.get("group") == 5 and r.get("command") == 0 and r.get("fields", {}).get("user") == USER:
            return any(later.get("conn") == r.get("conn") for later in seen[i + 1:])
    return False


def session_processes(sid):
    pids = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                stat = f.read()
        except OSError:
            continue
        # pid (comm) state ppid pgrp session ...: comm may hold blanks.
        fields = stat[stat.rfind(")") + 2:].split()
        if len(fields) > 3 and int(fields[3]) == sid and fields[0] != "Z":
            pids.append(int(entry))
    return pids


def port_free(host):
    """Nobody listens there any more (connections left in TIME_WAIT do not count)."""
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        try:
            s.bind((host, PORT))
            s.listen(1)
            return True
        except OSError:
            return False


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("case", choices=sorted(CASES))
    ap.add_argument("--script", required=True)
    ap.add_argument("--program", required=True)
    ap.add_argument("--plugins", required=True)
    args = ap.parse_args()
    case = CASES[args.case]

    with tempfile.TemporaryDirectory() as tmp:
        record = os.path.join(tmp, "requests.jsonl")
        env = dict(os.environ)
        env.update({
            "QT_QPA_PLATFORM": "offscreen",
            "QT_PLUGIN_PATH": args.plugins,
            "QT_QPA_GENERIC_PLUGINS": "tarvikdemouser",
            "TARVIK_DEMO_TEST_USER": USER,
            "TARVIK_DEMO_TEST_PASSWORD": PASSWORD,
            "TARVIK_DEMO_TEST_THEN": case["then"],
            "TARVIK_ADMIN_PROGRAM": args.program,
            "DEMO_RECORD": record,
            "TMPDIR": tmp,
        })
        out_path = os.path.join(tmp, "demo.out")
        with open(out_path, "w") as out:
            # A session of its own, as a terminal gives the demo a process group.
            demo = subprocess.Popen(["bash", args.script], cwd=tmp, env=env, stdout=out,
                                    stderr=subprocess.STDOUT, start_new_session=True)
        failures = []
        try:
            reached = wait_until(lambda: logged_in_and_went_on(record) or demo.poll() is not None, DEADLINE_S)
            if not logged_in_and_went_on(record):
                failures.append("the record shows no log-in of %s followed by a request" % USER)
            if case["signal"] and reached and demo.poll() is None:
                if case["group"]:
                    os.killpg(demo.pid, case["signal"])
                else:
                    os.kill(demo.pid, case["signal"])
            try:
                status = demo.wait(timeout=30)
            except subprocess.TimeoutExpired:
                failures.append("the demo did not end")
                os.killpg(demo.pid, signal.SIGKILL)
                status = demo.wait()
            if status != case["status"]:
                failures.append("the demo ended with %d, not %d" % (status, case["status"]))
        finally:
            if demo.poll() is None:
                os.killpg(demo.pid, signal.SIGKILL)
                demo.wait()

        if not wait_until(lambda: not session_processes(demo.pid), 10):
            failures.append("left running: %s" % session_processes(demo.pid))
        with open(out_path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        if not re.search(r"^\s+%s\s+%s\s" % (re.escape(USER), re.escape(PASSWORD)), text, re.M):
            failures.append("the demo accounts were not printed")
        host = re.search(r"^Test admin server: (\S+) ", text, re.M)
        if not host or not ipaddress.ip_address(host.group(1)) in ipaddress.ip_network("127.0.0.0/8"):
            failures.append("no loopback address named")
        elif not wait_until(lambda: port_free(host.group(1)), 10):
            failures.append("%s:%d is still taken" % (host.group(1), PORT))
        work = re.search(r"^Working directory: (\S+)", text, re.M)
        if not work:
            failures.append("no working directory named")
        elif os.path.exists(work.group(1)):
            failures.append("the working directory %s was left behind" % work.group(1))

        if failures:
            print(text)
            for r in records(record):
                print(json.dumps({k: r.get(k) for k in ("conn", "group", "command", "fields")}, ensure_ascii=False))
            for f in failures:
                print("FAIL: " + f)
            return 1
        print("demo %s: log-in recorded, ended with %d, nothing left" % (args.case, case["status"]))
        return 0


if __name__ == "__main__":
    sys.exit(main())
