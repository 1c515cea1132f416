# The browser build: the engine with the web back end, the game, and the page (index.html,
# pinfall.js, pinfall.wasm, pinfall.data) in the build folder. Included by CMakeLists.txt when
# building with web/toolchain.cmake; tests, tools and benchmarks are desktop programs.
set(SYSROOT "${PINFALL_WEB_SYSROOT}")
# Debian's node does not look in Debian's module folder; emcc's link step needs it to.
set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK "env NODE_PATH=/usr/share/nodejs")

# Link-time optimisation: the linker sees the whole game at once and keeps less of it.
add_compile_options(-Wall -Wextra -Wno-unused-parameter -fexceptions -flto)
set(CMAKE_CXX_FLAGS_RELEASE "-Oz -DNDEBUG")
set(CMAKE_C_FLAGS_RELEASE "-Oz -DNDEBUG")

# The page's file system is the game's data folder: /scenes and /assets (scripts/web-data.sh),
# found through SDL's base path, which is / in a page.
# Every folder of the engine but the platform's, whose back ends are picked one by one.
file(GLOB_RECURSE ENGINE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/engine/*.cpp)
list(FILTER ENGINE_SOURCES EXCLUDE REGEX "/engine/platform/[^/]*\\.cpp$")
list(APPEND ENGINE_SOURCES ${CMAKE_SOURCE_DIR}/engine/platform/events.cpp
     ${CMAKE_SOURCE_DIR}/engine/platform/window_settings.cpp ${CMAKE_SOURCE_DIR}/engine/platform/pacing.cpp
     ${CMAKE_SOURCE_DIR}/engine/platform/player_keeping.cpp)
list(APPEND ENGINE_SOURCES ${CMAKE_SOURCE_DIR}/engine/platform/window.cpp
     ${CMAKE_SOURCE_DIR}/engine/platform/web.cpp ${CMAKE_SOURCE_DIR}/engine/platform/renderer_choice.cpp)
add_library(pinfall_engine STATIC ${ENGINE_SOURCES})
target_include_directories(pinfall_engine PUBLIC ${CMAKE_SOURCE_DIR})
target_include_directories(pinfall_engine SYSTEM PUBLIC ${SYSROOT}/include ${SYSROOT}/include/SDL2)
target_compile_definitions(pinfall_engine PRIVATE PINFALL_DATA_DIR="/" PINFALL_DATA_FROM_PROGRAM=".")

file(GLOB_RECURSE GAME_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/game/*.cpp)
add_library(pinfall_game OBJECT ${GAME_SOURCES})
target_link_libraries(pinfall_game PUBLIC pinfall_engine)
target_compile_definitions(pinfall_game PUBLIC PINFALL_BUG_URL="${PINFALL_BUG_URL}")
target_compile_definitions(pinfall_game PRIVATE PINFALL_VERSION="${PROJECT_VERSION}")  # shown for reports

# The data: scenes as they are, sprites from the generator (a desktop program, built by make web
# in the desktop build folder), sounds as Ogg Vorbis, the fonts cut to the characters in use.
set(PINFALL_HOST_ASSETGEN "" CACHE FILEPATH "The desktop build's pinfall_assetgen")
if(NOT EXISTS "${PINFALL_HOST_ASSETGEN}")
  message(FATAL_ERROR "PINFALL_HOST_ASSETGEN must name the desktop build's pinfall_assetgen; make web sets it")
endif()
set(WEB_DATA ${CMAKE_BINARY_DIR}/data)
file(GLOB SCENE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/scenes/*.json)
add_custom_command(OUTPUT ${WEB_DATA}/.stamp
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/web-data.sh ${WEB_DATA} ${PINFALL_HOST_ASSETGEN}
  DEPENDS ${SCENE_FILES} ${PINFALL_HOST_ASSETGEN} ${CMAKE_SOURCE_DIR}/scripts/web-data.sh
          ${CMAKE_SOURCE_DIR}/assets/fonts/DejaVu-LICENSE.txt
  COMMENT "Preparing the page's data")
add_custom_target(pinfall_web_data DEPENDS ${WEB_DATA}/.stamp)
# The game's command only (web/main.cpp): the console, screenshots and the playtest stay desktop
# programs.
add_executable(pinfall ${CMAKE_SOURCE_DIR}/web/main.cpp ${CMAKE_SOURCE_DIR}/app/game_main.cpp
               ${CMAKE_SOURCE_DIR}/app/common.cpp ${CMAKE_SOURCE_DIR}/app/options.cpp)
add_dependencies(pinfall pinfall_web_data)
target_compile_definitions(pinfall PRIVATE PINFALL_VERSION="${PROJECT_VERSION}" PINFALL_APP_ID="${PINFALL_APP_ID}")
set_target_properties(pinfall PROPERTIES SUFFIX ".js")
target_link_libraries(pinfall PRIVATE pinfall_game pinfall_engine
  ${SYSROOT}/lib/libSDL2_mixer.a ${SYSROOT}/lib/libvorbisfile.a ${SYSROOT}/lib/libvorbis.a
  ${SYSROOT}/lib/libogg.a ${SYSROOT}/lib/libSDL2_ttf.a ${SYSROOT}/lib/libfreetype.a
  ${SYSROOT}/lib/libSDL2_image.a ${SYSROOT}/lib/libSDL2.a ${SYSROOT}/lib/libbox2d.a
  ${SYSROOT}/lib/libsqlite3.a)
target_link_options(pinfall PRIVATE
  -fexceptions
  -flto
  -Oz
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=67108864
  -sFORCE_FILESYSTEM=1
  -lidbfs.js
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/pre.js"
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/tab-lock.js"
  "SHELL:--js-library ${CMAKE_SOURCE_DIR}/web/library.js"
  "SHELL:--preload-file ${WEB_DATA}/files@/"
  "-sEXPORTED_RUNTIME_METHODS=[\"ccall\",\"cwrap\",\"FS\"]"
  # SDL's audio calls these emscripten helpers (names with a '$', hence a file).
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/library-funcs.txt")
set_property(TARGET pinfall APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/pre.js ${CMAKE_SOURCE_DIR}/web/tab-lock.js
             ${CMAKE_SOURCE_DIR}/web/library.js ${CMAKE_SOURCE_DIR}/web/library-funcs.txt ${WEB_DATA}/.stamp)

# The page: the parts packed, index.html and sw.js told this version's files, the manifest, the
# icons, and the Brotli and gzip copies web/serve.py sends (web/make_page.py). Debian's python3 has brotli.
set(PAGE_SOURCES ${CMAKE_SOURCE_DIR}/web/shell.html ${CMAKE_SOURCE_DIR}/web/sw.js
    ${CMAKE_SOURCE_DIR}/web/manifest.webmanifest ${CMAKE_SOURCE_DIR}/web/make_page.py)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/index.html ${CMAKE_BINARY_DIR}/sw.js
  COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/web/make_page.py ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}
  DEPENDS pinfall pinfall_web_data ${WEB_DATA}/.stamp ${PAGE_SOURCES}
  COMMENT "Laying out the page")
add_custom_target(pinfall_page ALL DEPENDS ${CMAKE_BINARY_DIR}/index.html ${CMAKE_BINARY_DIR}/sw.js)
