# Writes a plain-text copy of a document with CR LF line ends, for Windows
# users: cmake -DIN=... -DOUT=... [-DMAN=1] -P text-for-windows.cmake
# A man page (MAN=1) is first rendered by groff without any terminal escapes.
if(MAN)
  execute_process(COMMAND groff -man -Tascii -P-cbou "${IN}"
                  OUTPUT_VARIABLE text RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "groff could not render ${IN}")
  endif()
else()
  file(READ "${IN}" text)
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUT}" "${text}")
