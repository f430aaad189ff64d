# Windows, i686: see mingw-common.cmake.
set(MINGW_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
# Every CPU that runs a 32-bit Windows of today has SSE2, which Debian's i686
# compiler does not assume: the formatter's vector kernel needs it.
set(CMAKE_C_FLAGS_INIT "-msse2")
set(CMAKE_CXX_FLAGS_INIT "-msse2")
