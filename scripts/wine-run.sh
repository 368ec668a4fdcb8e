#!/usr/bin/env bash
# Runs one cross-built Windows program under wine and passes its output and
# exit status through; CTest uses it as the emulator of the Windows build.
#
#   scripts/wine-run.sh [--qt PREFIX] [--path DIR]... program.exe [arguments...]
#   scripts/wine-run.sh --wait-server   waits until the prefix's wine server
#                                       and its helpers have ended
#
# --qt: the cross Qt whose libraries and plugins the program uses. Each --path
# folder is searched for DLLs, after the program's own folder and before the
# mingw runtime's.
#
# The wine prefix is the project's own (created on first use, about 10 s):
# TARVIK_WINEPREFIX, else <cache>/wine-prefix with <cache> as in
# build-qt-mingw.sh. Wine keeps the caller's QT_* variables from the Windows
# process; this script hands them over as WINEQT_*, which arrive as QT_*.
# TARVIK_WINE_DISPLAY=1 keeps DISPLAY (the program's windows then show).
# TARVIK_WINE_LANG=ru_RU.UTF-8 runs the program with that locale (and so with
# its ANSI code page, Windows-1251), compiled into the cache when missing.
set -uo pipefail

dll_dirs=()
qt_prefix=""
while [ $# -ge 2 ]; do
  case "$1" in
    --path) dll_dirs+=("$2") ;;
    --qt) qt_prefix=$2; dll_dirs+=("$2/bin") ;;
    *) break ;;
  esac
  shift 2
done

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
# Tests need no display; TARVIK_WINE_DISPLAY=1 keeps the caller's, to look.
[ -n "${TARVIK_WINE_DISPLAY:-}" ] || unset DISPLAY WAYLAND_DISPLAY

[ $# -ge 1 ] || { echo "usage: wine-run.sh [--qt PREFIX] [--path DIR]... program [arguments...]" >&2; exit 2; }

if [ "$1" = "--wait-server" ]; then
  wineserver -w
  exit 0
fi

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

# Unix path -> the same place on wine's Z: drive.
windows_path() {
  case "$1" in
    /*) local p="Z:$1"; printf '%s' "${p//\//\\}" ;;
    *) printf '%s' "$1" ;;
  esac
}

for lib in libstdc++-6.dll libwinpthread-1.dll; do
  found=$(x86_64-w64-mingw32-g++-posix -print-file-name="$lib" 2>/dev/null)
  case "$found" in /*) dll_dirs+=("$(dirname "$found")") ;; esac
  [ -f "/usr/x86_64-w64-mingw32/lib/$lib" ] && dll_dirs+=(/usr/x86_64-w64-mingw32/lib)
done
wine_path=""
for d in "${dll_dirs[@]}"; do
  wine_path+="${wine_path:+;}$(windows_path "$d")"
done
export WINEPATH="$wine_path${WINEPATH:+;$WINEPATH}"

# Wine keeps the caller's QT_* variables from the Windows process; handed over
# as WINEQT_* they arrive. Offscreen Qt on Windows finds no font of its own.
if [ "${QT_QPA_PLATFORM:-}" = offscreen ] && [ -z "${QT_QPA_FONTDIR:-}" ] && [ -d /usr/share/fonts/truetype/dejavu ]; then
  export QT_QPA_FONTDIR=/usr/share/fonts/truetype/dejavu
fi
# Without a console window Qt writes its messages (QtTest's results among
# them) to the debugger's channel, which nobody reads here.
export QT_FORCE_STDERR_LOGGING=${QT_FORCE_STDERR_LOGGING:-1}
if [ -n "$qt_prefix" ] && [ -z "${QT_PLUGIN_PATH:-}" ]; then
  export QT_PLUGIN_PATH="$qt_prefix/plugins"
fi
while IFS='=' read -r name _; do
  case "$name" in
    QT_PLUGIN_PATH|QT_QPA_FONTDIR|QT_QPA_PLATFORM_PLUGIN_PATH) export "WINE$name=$(windows_path "${!name}")" ;;
    QT_*) export "WINE$name=${!name}" ;;
  esac
done < <(env)

lang_env=()
if [ -n "${TARVIK_WINE_LANG:-}" ]; then
  locale_dir="$cache_dir/locale"
  if [ ! -d "$locale_dir/$TARVIK_WINE_LANG" ]; then
    mkdir -p "$locale_dir"
    # localedef makes the folder before it has written the locale: compile
    # under another name and rename, so a run that starts meanwhile never
    # sees a half-made locale (wine would then name files in ASCII).
    (
      flock 9
      if [ ! -d "$locale_dir/$TARVIK_WINE_LANG" ]; then
        partial="$locale_dir/.partial-$$"
        rm -rf "$partial"
        localedef -i "${TARVIK_WINE_LANG%%.*}" -f "${TARVIK_WINE_LANG#*.}" "$partial" >/dev/null 2>&1
        mv "$partial" "$locale_dir/$TARVIK_WINE_LANG"
      fi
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
