#!/usr/bin/env bash
# Builds Qt 5 (qtbase and qtsvg) for x86_64-w64-mingw32 from Debian's own
# source packages of the Qt version installed on this machine, and installs it
# into a cache outside the checkout. A finished build is reused: the cache key
# is made from the Qt versions, the compiler version and the configure options.
#
# Prints the installed prefix as its last line of output.
#
# Environment:
#   TARVIK_CACHE_DIR  where the cross Qt lives (default: /var/cache/tarvik when
#                     writable, else ${XDG_CACHE_HOME:-~/.cache}/tarvik)
#   QT_MINGW_JOBS     parallel jobs (default: the smaller of nproc and 8)
set -euo pipefail

cache_dir=${TARVIK_CACHE_DIR:-}
if [ -z "$cache_dir" ]; then
  if mkdir -p /var/cache/tarvik 2>/dev/null && [ -w /var/cache/tarvik ]; then
    cache_dir=/var/cache/tarvik
  else
    cache_dir=${XDG_CACHE_HOME:-$HOME/.cache}/tarvik
  fi
fi
mkdir -p "$cache_dir"

jobs=${QT_MINGW_JOBS:-$(nproc)}
[ "$jobs" -gt 8 ] && jobs=8

qtbase_version=$(dpkg-query -W -f='${Version}' libqt5core5a)
qtsvg_version=$(dpkg-query -W -f='${Version}' libqt5svg5)
gcc_version=$(x86_64-w64-mingw32-g++-posix -dumpversion)

configure_options=(
  -xplatform win32-g++ -device-option CROSS_COMPILE=x86_64-w64-mingw32-
  -opensource -confirm-license -release -shared
  -nomake examples -nomake tests
  -qt-zlib -qt-libpng -qt-libjpeg -qt-pcre -qt-freetype -qt-harfbuzz
  -opengl desktop -no-dbus -no-icu -no-openssl
  -no-sql-sqlite -no-sql-odbc -no-sql-psql -no-sql-mysql -no-sql-db2 -no-sql-ibase -no-sql-oci -no-sql-tds
  # Debian's source package ships neither ANGLE nor the EGL headers (so no
  # dynamic OpenGL) nor the wintab header the tablet events need.
  -no-feature-tabletevent
)

# Bump when the way the result is built changes without the inputs changing.
recipe=1
key=$(printf '%s\n' "$recipe" "$qtbase_version" "$qtsvg_version" "$gcc_version" "${configure_options[@]}" \
      | sha256sum | cut -c1-16)
upstream=${qtbase_version%%[+-]*}
prefix="$cache_dir/qt-$upstream-mingw64-$key"

if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

# One build per key at a time; a second caller waits and then finds it done.
exec 9>"$cache_dir/.qt-$key.lock"
flock 9
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

for tool in dpkg-source x86_64-w64-mingw32-g++-posix make perl python3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "build-qt-mingw: $tool is missing (run scripts/setup-deps.sh --windows)" >&2; exit 1; }
done

work="$cache_dir/work-$key"
rm -rf "$work" "$prefix"
mkdir -p "$work"
started=$(date +%s)

# qmake's win32-g++ spec calls the unsuffixed cross tools; point them at the
# posix-thread compilers whatever the system's alternatives say.
mkdir -p "$work/bin"
for t in gcc g++ c++ cpp; do
  ln -s "$(command -v "x86_64-w64-mingw32-$t-posix")" "$work/bin/x86_64-w64-mingw32-$t"
done
export PATH="$work/bin:$PATH"

# A private apt state whose sources are the machine's own binary sources,
# turned into source entries. Nothing under /etc/apt is changed.
apt_dir="$work/apt"
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
: > "$apt_dir/sources.list"
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] || continue
  sed -n -E 's/^[[:space:]]*deb([[:space:]])/deb-src\1/p' "$f" >> "$apt_dir/sources.list"
done
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  sed -E 's/^Types:.*$/Types: deb-src/' "$f" > "$apt_dir/sources.list.d/$(basename "$f")"
done
apt_options=(
  -o "Dir::Etc::SourceList=$apt_dir/sources.list"
  -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
  -o "Dir::State::Lists=$apt_dir/lists"
  -o "Dir::Cache=$apt_dir/cache"
  -o "Dir::State::status=/var/lib/dpkg/status"
  -o "APT::Sandbox::User=root"
)
echo "build-qt-mingw: fetching the Qt $qtbase_version sources"
apt-get "${apt_options[@]}" -qq update
(
  cd "$work"
  apt-get "${apt_options[@]}" -qq source "qtbase-opensource-src=$qtbase_version" "qtsvg-opensource-src=$qtsvg_version"
)
rm -rf "$apt_dir"
qtbase_src=$(find "$work" -maxdepth 1 -type d -name 'qtbase-opensource-src-*' | head -n1)
qtsvg_src=$(find "$work" -maxdepth 1 -type d -name 'qtsvg-opensource-src-*' | head -n1)
[ -n "$qtbase_src" ] && [ -n "$qtsvg_src" ] || { echo "build-qt-mingw: source packages not unpacked" >&2; exit 1; }

echo "build-qt-mingw: configuring qtbase"
mkdir -p "$work/qtbase-build"
(
  cd "$work/qtbase-build"
  # Without MAKEFLAGS the qmake bootstrap inside configure builds serially.
  MAKEFLAGS=-j$jobs "$qtbase_src/configure" -prefix "$prefix" "${configure_options[@]}" > "$work/configure.log" 2>&1 \
    || { tail -n 60 "$work/configure.log" >&2; exit 1; }
  echo "build-qt-mingw: building qtbase with $jobs jobs"
  make -j"$jobs" > "$work/make.log" 2>&1 || { tail -n 60 "$work/make.log" >&2; exit 1; }
  make install > "$work/install.log" 2>&1 || { tail -n 60 "$work/install.log" >&2; exit 1; }
)

echo "build-qt-mingw: building qtsvg"
mkdir -p "$work/qtsvg-build"
(
  cd "$work/qtsvg-build"
  "$prefix/bin/qmake" "$qtsvg_src" > "$work/qtsvg.log" 2>&1
  make -j"$jobs" >> "$work/qtsvg.log" 2>&1 && make install >> "$work/qtsvg.log" 2>&1
) || { tail -n 60 "$work/qtsvg.log" >&2; exit 1; }

printf 'qtbase %s\nqtsvg %s\ngcc %s\nseconds %s\n' "$qtbase_version" "$qtsvg_version" "$gcc_version" \
  "$(( $(date +%s) - started ))" > "$prefix/.complete"
rm -rf "$work"
echo "build-qt-mingw: done in $(( $(date +%s) - started )) s"
echo "$prefix"
