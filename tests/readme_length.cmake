# The READMEs are what a user reads through before the first run: what the
# program does, how to install it, the everyday commands and where the rest
# is. Each new feature tempts one more paragraph, and a README that grows
# into a reference is one nobody reads, so each is held to at most
# MAX_LINES lines; the detail belongs in the manual (paraindent.1) or in
# docs/reference.md and docs/reference.ja.md, which the READMEs point to.
#
#   cmake -DMAX_LINES=250 -P tests/readme_length.cmake README.md README.ja.md
#
# Lines are counted as an editor shows them: a last line with no line end
# counts too.
cmake_minimum_required(VERSION 3.25)

if(NOT MAX_LINES MATCHES "^[0-9]+$")
  message(FATAL_ERROR "MAX_LINES must be a whole number, not '${MAX_LINES}'")
endif()

# The files follow the script's own name on the command line.
set(files)
set(after_script FALSE)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
  if(after_script)
    list(APPEND files "${CMAKE_ARGV${i}}")
  elseif(CMAKE_ARGV${i} STREQUAL "-P")
    math(EXPR script "${i} + 1")
    set(skip ${script})
  elseif(DEFINED skip AND i EQUAL skip)
    set(after_script TRUE)
  endif()
endforeach()
if(NOT files)
  message(FATAL_ERROR "no file to check")
endif()

foreach(file IN LISTS files)
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "${file}: no such file")
  endif()
  file(READ "${file}" text)
  string(REGEX MATCHALL "\n" ends "${text}")
  list(LENGTH ends lines)
  if(NOT text STREQUAL "" AND NOT text MATCHES "\n$")
    math(EXPR lines "${lines} + 1")
  endif()
  if(lines GREATER MAX_LINES)
    message(SEND_ERROR "${file}: ${lines} lines, more than ${MAX_LINES}: move the detail to "
                       "the manual or docs/reference.md, and point to it")
  else()
    message(STATUS "${file}: ${lines} lines (at most ${MAX_LINES})")
  endif()
endforeach()
