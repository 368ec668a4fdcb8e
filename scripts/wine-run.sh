#!/usr/bin/env bash
# Runs one cross-built Windows program under wine and passes its output and
# exit status through; CTest uses it as the emulator of the Windows build.
#
#   scripts/wine-run.sh program.exe [arguments...]
#
# The wine prefix is the project's own (created on first use, about 10 s):
# TARVIK_WINEPREFIX, else <cache>/wine-prefix with <cache> as in
# build-qt-mingw.sh. Wine drops the caller's QT_* variables on the way into
# the Windows process; those given here as WINEQT_* arrive as QT_*.
# TARVIK_WINE_LANG=ru_RU.UTF-8 runs the program with that locale (and so with
# its ANSI code page, Windows-1251), compiled into the cache when missing.
set -uo pipefail

[ $# -ge 1 ] || { echo "usage: wine-run.sh program [arguments...]" >&2; exit 2; }

cache_dir=${TARVIK_CACHE_DIR:-}
if [ -z "$cache_dir" ]; then
  if mkdir -p /var/cache/tarvik 2>/dev/null && [ -w /var/cache/tarvik ]; then
    cache_dir=/var/cache/tarvik
  else
    cache_dir=${XDG_CACHE_HOME:-$HOME/.cache}/tarvik
  fi
fi
mkdir -p "$cache_dir"

export WINEPREFIX=${TARVIK_WINEPREFIX:-$cache_dir/wine-prefix}
export WINEDEBUG=-all
# No mono or gecko installer dialogs when the prefix is made.
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64
unset DISPLAY WAYLAND_DISPLAY

if [ ! -f "$WINEPREFIX/.tarvik-ready" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/.tarvik-ready" ]; then
      wine wineboot --init >/dev/null 2>&1 </dev/null
      wineserver -w
      touch "$WINEPREFIX/.tarvik-ready"
    fi
  ) 9>"$WINEPREFIX.lock"
fi

# Wine creates the program's sockets inside its wineserver, so a server left
# from a run in another network namespace (scripts run tests in private
# ones) would put them there: wait for such a server to end first.
own_netns=$(readlink /proc/self/ns/net)
for proc in /proc/[0-9]*; do
  case "$(readlink "$proc/exe" 2>/dev/null)" in */wineserver*) ;; *) continue ;; esac
  tr '\0' '\n' <"$proc/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" || continue
  if [ "$(readlink "$proc/ns/net" 2>/dev/null)" != "$own_netns" ]; then
    wineserver -w
    break
  fi
done

lang_env=()
if [ -n "${TARVIK_WINE_LANG:-}" ]; then
  locale_dir="$cache_dir/locale"
  if [ ! -d "$locale_dir/$TARVIK_WINE_LANG" ]; then
    mkdir -p "$locale_dir"
    (
      flock 9
      [ -d "$locale_dir/$TARVIK_WINE_LANG" ] ||
        localedef -i "${TARVIK_WINE_LANG%%.*}" -f "${TARVIK_WINE_LANG#*.}" "$locale_dir/$TARVIK_WINE_LANG" >/dev/null 2>&1
    ) 9>"$locale_dir.lock"
  fi
  lang_env=(env LOCPATH="$locale_dir" LC_ALL="$TARVIK_WINE_LANG" LANG="$TARVIK_WINE_LANG")
fi

# Wine's helper processes inherit the program's output and keep it open after
# the program has ended: a pipe would never see its end, a file does not care.
out=$(mktemp "${TMPDIR:-/tmp}/wine-run.XXXXXX")
trap 'rm -f "$out"' EXIT
"${lang_env[@]}" wine "$@" >"$out" 2>&1 </dev/null
status=$?
cat "$out"
exit $status
