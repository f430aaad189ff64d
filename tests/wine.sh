#!/usr/bin/env bash
# Runs a Windows program of a build under Wine, in that build's own Wine
# prefix: the emulator the win32 and win64 presets give CMake, and what
# tests/wine-prefix.sh sources for the same settings. The one place the Wine
# environment is written.
#
#   tests/wine.sh build-win64/unit_tests.exe [arguments]

# The build the program belongs to: its folder, or the folder given.
wine_environment() {
  local build=$1
  export WINEPREFIX=$build/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  # The 32-bit build's Windows-side DLLs, unpacked by tests/wine-prefix.sh.
  if [ -d "$build/wine-i386" ]; then export WINEDLLPATH=$build/wine-i386; fi
  # Japanese, so that the ANSI code page is 932 for the Shift_JIS names.
  export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  program=$1
  wine_environment "$(cd "$(dirname "$program")" && pwd)"
  exec /usr/lib/wine/wine64 "$@"
fi
