#!/usr/bin/env bash
# Gets Wine ready for `ctest --preset win64` or `ctest --preset win32`: a prefix
# of the preset's own (build-winNN/wine-prefix, the one its test preset names),
# booted once, under a server that stays up between the tests; its settings
# are those of tests/wine.sh, which runs the tests there.
#
#   bash tests/wine-prefix.sh win64|win32        set up, or make ready again
#   bash tests/wine-prefix.sh win64|win32 stop   end that prefix's server
#
# The 32-bit program runs in the 64-bit Wine (its WoW64 mode) once Wine finds
# its 32-bit Windows-side DLLs, which Debian ships in libwine:i386. Installing
# that package would replace many amd64 ones, so its DLL folder alone is
# unpacked into build-win32/wine-i386, where tests/wine.sh points WINEDLLPATH.
# Fetching it needs root (the i386 architecture is added to dpkg, and the
# package lists updated, the first time).
set -euo pipefail
cd "$(dirname "$0")/.."

preset=${1:?usage: wine-prefix.sh win64|win32 [stop]}
case $preset in win64|win32) ;; *) echo "wine-prefix.sh: $preset: not a Windows preset" >&2; exit 2 ;; esac
build=$PWD/build-$preset
wineserver=/usr/lib/wine/wineserver64
source tests/wine.sh
wine_environment "$build"

if [ "${2:-}" = stop ]; then
  "$wineserver" -k 2>/dev/null || true
  exit 0
fi

if [ "$preset" = win32 ]; then
  dlls=$build/wine-i386
  if [ ! -e "$dlls/ntdll.dll" ]; then
    # The DLLs must be those of the installed Wine, to the version.
    version=$(dpkg-query -W -f='${Version}' wine64)
    dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
    apt-cache show "libwine:i386=$version" >/dev/null 2>&1 || apt-get update -q
    download=$(mktemp -d)
    # apt downloads as its own user where it can.
    chown _apt "$download" 2>/dev/null || true
    (cd "$download" && apt-get download -q "libwine:i386=$version")
    rm -rf "$dlls.part"
    mkdir -p "$dlls.part"
    dpkg-deb --fsys-tarfile "$download"/libwine_*_i386.deb |
      tar -x -C "$dlls.part" --strip-components=6 --wildcards './usr/lib/i386-linux-gnu/wine/i386-windows/*'
    rm -rf "$download"
    mv "$dlls.part" "$dlls"
  fi
  # A prefix made without these stays 64-bit only, for good.
  wine_environment "$build"
fi

# Wine takes its ANSI code page from the locale: Japanese, for the Shift_JIS names.
locale -a | grep -qi '^ja_JP.utf8$' || localedef -i ja_JP -f UTF-8 ja_JP.UTF-8

# One persistent server for all the tests (-p fails while another server runs
# for the prefix). Wine's background services start with the prefix, and live
# as long as the server: detached from any pipe, or a test listing that
# started them would wait on their output for ever.
mkdir -p "$WINEPREFIX"
"$wineserver" -k 2>/dev/null || true
"$wineserver" -p </dev/null >/dev/null 2>&1
/usr/lib/wine/wine64 wineboot --init </dev/null >/dev/null 2>&1
