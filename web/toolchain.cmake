# The browser build: Debian's emscripten, and the static libraries that scripts/web-sysroot.sh
# builds from Debian's source packages into PINFALL_WEB_SYSROOT.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

if(NOT PINFALL_WEB_SYSROOT)
  set(PINFALL_WEB_SYSROOT "$ENV{PINFALL_WEB_SYSROOT}")
endif()
if(NOT PINFALL_WEB_SYSROOT OR NOT EXISTS "${PINFALL_WEB_SYSROOT}/lib/libSDL2.a")
  message(FATAL_ERROR "PINFALL_WEB_SYSROOT must name the sysroot of scripts/web-sysroot.sh "
                      "(got '${PINFALL_WEB_SYSROOT}'); make web sets it")
endif()
set(PINFALL_WEB_SYSROOT "${PINFALL_WEB_SYSROOT}" CACHE PATH "Static libraries of the browser build" FORCE)
list(APPEND CMAKE_FIND_ROOT_PATH "${PINFALL_WEB_SYSROOT}")
