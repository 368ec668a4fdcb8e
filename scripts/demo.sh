#!/usr/bin/env bash
# Shows tarvik_admin_linux at work without a server pair: installs what is
# missing, builds, starts the project's test admin server on a free loopback
# address, writes a tarvikadmin.ini that points at it into a fresh temporary
# working directory, prints the demo accounts and starts the program there.
# The test server stops when the program ends, and on Ctrl-C.
#
#   bash scripts/demo.sh [scenario]
#
# scenario: a scenario of the test server, by name (for example login_refused,
# see tools/mirel_test_server/README.md) or as a path; default: default.
#
# Environment:
#   BUILD_DIR             build directory (default: build)
#   TARVIK_ADMIN_PROGRAM  an already built tarvik_admin_linux to start; the
#                         install and build steps are skipped
#   DEMO_RECORD           a file the test server appends every request to
#                         (its --record option)
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
server_dir="$here/tools/mirel_test_server"
scenario=${1:-default}
port=62001   # the program always connects to this port

[ -n "${TARVIK_ADMIN_PROGRAM:-}" ] || bash "$here/scripts/setup-deps.sh"

# A scenario that cannot be read stops the demo before anything is built or
# started.
accounts=$(python3 - "$server_dir" "$scenario" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import mirel_test_server as server

try:
    data = server.load_scenario(sys.argv[2])
except (OSError, ValueError) as e:
    sys.exit("demo: cannot read the scenario %s: %s" % (sys.argv[2], e))
if data.get("comment"):
    print("Scenario: %s" % data["comment"])
users = data.get("users", [])
if not users:
    print("The scenario has no accounts.")
    sys.exit(0)
print("Demo accounts (test fixtures, not real secrets):")
rows = [("user name", "password", "what it shows")]
for u in users:
    if u.get("blocked"):
        what = "blocked: the log-in is refused"
    elif int(u.get("admin_mask", 0)) == 0:
        what = "no administration right: the log-in is refused"
    elif int(u.get("admin_mask", 0)) & 0x10:
        what = "every right, may edit the users"
    else:
        what = "the users page read-only"
    rows.append((str(u.get("login", "")), str(u.get("password", "")),
                 "%s (%s)" % (u.get("display_name", ""), what)))
w1 = max(len(r[0]) for r in rows)
w2 = max(len(r[1]) for r in rows)
for r in rows:
    print("  %s  %s  %s" % (r[0].ljust(w1), r[1].ljust(w2), r[2]))
PY
)

if [ -n "${TARVIK_ADMIN_PROGRAM:-}" ]; then
  program=$TARVIK_ADMIN_PROGRAM
else
  (cd "$here" && bash scripts/build.sh)
  build_dir=${BUILD_DIR:-build}
  case $build_dir in /*) ;; *) build_dir="$here/$build_dir" ;; esac
  program="$build_dir/src/tarvik_admin_linux"
fi
if [ ! -x "$program" ]; then
  echo "demo: no program at $program" >&2
  exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tarvik-demo.XXXXXX")
server_pid=
app_pid=

cleanup() {
  trap - EXIT INT TERM HUP
  if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then
    kill -TERM "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
  fi
  if [ -n "$server_pid" ]; then
    kill -TERM "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

record=()
[ -n "${DEMO_RECORD:-}" ] && record=(--record "$DEMO_RECORD")

# A free loopback address: the port is fixed, so the address is what varies.
# Each try takes a random one; the server refuses one that is taken.
host=
for _ in 1 2 3 4 5 6 7 8 9 10; do
  try="127.$((RANDOM % 200 + 20)).$((RANDOM % 250 + 1)).$((RANDOM % 250 + 2))"
  python3 "$server_dir/mirel_test_server.py" --host "$try" --port "$port" --scenario "$scenario" \
    --exit-with-parent "${record[@]}" >"$work/.server.out" 2>"$work/.server.err" &
  server_pid=$!
  for _ in $(seq 100); do
    grep -q '^READY ' "$work/.server.out" && break
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
  done
  if grep -q '^READY ' "$work/.server.out"; then
    host=$try
    break
  fi
  kill -TERM "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
  server_pid=
done
if [ -z "$host" ]; then
  echo "demo: the test server did not start:" >&2
  cat "$work/.server.err" >&2
  exit 1
fi

cat >"$work/tarvikadmin.ini" <<INI
[General]
admin_serverName1=Тестовый
admin_serverIp1=$host
INI

echo "Test admin server: $host port $port, scenario $scenario (it stops with the program)"
echo "Working directory: $work"
echo "$accounts"
echo "Starting tarvik_admin_linux; close its window or press Ctrl-C to end the demo."

# In the background, so that the script itself is waiting and a Ctrl-C (or a
# TERM) reaches its traps at once, whatever the program does with signals.
(cd "$work" && exec "$program") &
app_pid=$!
status=0
wait "$app_pid" || status=$?
app_pid=
exit "$status"
