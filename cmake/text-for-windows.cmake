# Writes a plain-text file for Windows users, one that Notepad shows right:
# CR LF line ends and, with BOM=1, UTF-8 marked as such (without the mark,
# older Notepads read Japanese text as the ANSI code page). @VERSION@ in the
# text becomes VERSION.
#   cmake -DIN=... -DOUT=... [-DBOM=1] [-DVERSION=...] -P text-for-windows.cmake
cmake_minimum_required(VERSION 3.25)
file(READ "${IN}" text)
string(REPLACE "@VERSION@" "${VERSION}" text "${text}")
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
if(BOM)
  string(ASCII 239 187 191 mark)
  set(text "${mark}${text}")
endif()
file(WRITE "${OUT}" "${text}")
