#!/bin/sh
# Builds the static libraries of the browser build from Debian's source packages into one
# sysroot: SDL2, SDL2_image (PNG through stb_image), freetype + SDL2_ttf, libogg + libvorbis +
# SDL2_mixer (WAV and Ogg Vorbis), Box2D and SQLite (amalgamation made with the host compiler).
#
#   scripts/web-sysroot.sh [CACHE]      CACHE defaults to $PINFALL_WEB_CACHE or ~/.cache/pinfall-web
#
# The sysroot is CACHE/sysroot and is kept between builds (make clean leaves it). Each library has a
# stamp holding its recipe: a library whose options changed is built again, the others are reused,
# and an interrupted build resumes. Sources are fetched once into CACHE/src with apt-get source; a
# deb-src entry is added when the machine has none. Prints the sysroot path as its last line.
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
CACHE=${1:-${PINFALL_WEB_CACHE:-$HOME/.cache/pinfall-web}}
SYSROOT=$CACHE/sysroot
SRC=$CACHE/src
WORK=$CACHE/work
JOBS=${JOBS:-$(nproc)}
export NODE_PATH=/usr/share/nodejs
mkdir -p "$SYSROOT/include" "$SYSROOT/lib" "$SRC" "$WORK"

log() { echo "web-sysroot: $*" >&2; }

# --- sources ---------------------------------------------------------------------------------
. "$HERE/debian-source.sh"

# --- builds ---------------------------------------------------------------------------------
# done_ NAME RECIPE: the library was built with this recipe; mark NAME RECIPE records it.
done_() { [ -f "$SYSROOT/.done-$1" ] && [ "$(cat "$SYSROOT/.done-$1")" = "$2" ]; }
mark() { printf '%s' "$2" > "$SYSROOT/.done-$1"; }

# Every library is built for size: the page's first frame waits for the whole wasm, and -O3's
# inlining and unrolling cost more download than they give back in speed here.
OPT="-Oz -DNDEBUG"
CFLAGS_EXTRA= RECIPE_EXTRA=

# cmake_lib NAME SRCDIR [cmake options]  (CFLAGS_EXTRA: more C flags for this library; RECIPE_EXTRA:
# what else its build depends on)
cmake_lib() {
  name=$1; src=$2; shift 2
  recipe="$(basename "$src") $OPT $CFLAGS_EXTRA $RECIPE_EXTRA $*"
  done_ "$name" "$recipe" && return 0
  log "building $name"
  started=$(date +%s)
  rm -rf "$WORK/$name"
  # Configure checks that only compile (no link) are much faster with emcc.
  fast=-DCMAKE_TRY_COMPILE_TARGET_TYPE=STATIC_LIBRARY
  emcmake cmake -S "$src" -B "$WORK/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_INSTALL_PREFIX="$SYSROOT" \
    -DCMAKE_FIND_ROOT_PATH="$SYSROOT" -DCMAKE_PREFIX_PATH="$SYSROOT" \
    "-DCMAKE_C_FLAGS_RELEASE=$OPT $CFLAGS_EXTRA" "-DCMAKE_CXX_FLAGS_RELEASE=$OPT" \
    $fast "$@" >"$WORK/$name.log" 2>&1 \
    || { tail -n 40 "$WORK/$name.log" >&2; exit 1; }
  cmake --build "$WORK/$name" -j "$JOBS" >>"$WORK/$name.log" 2>&1 \
    && cmake --install "$WORK/$name" >>"$WORK/$name.log" 2>&1 \
    || { tail -n 40 "$WORK/$name.log" >&2; exit 1; }
  mark "$name" "$recipe"
  log "built $name in $(($(date +%s) - started)) s"
}

SDL=$(fetch libsdl2)
# Without what a page never runs: the disk and dummy drivers, haptics, sensors, power, locale,
# the C library's iconv (its tables of every legacy character set; SDL's own converts the UTF-8,
# UTF-16/32 and Latin-1 it needs), YUV and RLE surfaces, and the blitters for blended, scaled or 16-bit blits (the game blits
# nothing itself; SDL's own conversions on loading go through the plain ones or the generic one).
CFLAGS_EXTRA="-DSDL_HAVE_BLIT_A=0 -DSDL_HAVE_BLIT_AUTO=0 -DSDL_HAVE_BLIT_N_RGB565=0 -DSDL_HAVE_RLE=0 \
  -DSDL_HAVE_YUV=0"
cmake_lib sdl2 "$SDL" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF \
  -DSDL_PTHREADS=OFF -DSDL_DISKAUDIO=OFF -DSDL_DUMMYAUDIO=OFF -DSDL_DUMMYVIDEO=OFF \
  -DSDL_OFFSCREEN=OFF -DSDL_HIDAPI=OFF -DSDL_HAPTIC=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF \
  -DSDL_LOCALE=OFF -DSDL_SYSTEM_ICONV=OFF
CFLAGS_EXTRA=

BOX2D=$(fetch box2d)
cmake_lib box2d "$BOX2D" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF \
  -DBOX2D_BUILD_DOCS=OFF

IMG=$(fetch libsdl2-image)
cmake_lib sdl2_image "$IMG" -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=OFF \
  -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON \
  -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_JPG=OFF \
  -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF \
  -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_TIF=OFF \
  -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF

FT=$(fetch freetype)
# FreeType for the page's two fonts only: hinted TrueType outlines (DejaVu, cut by
# scripts/web-data.sh, cmap format 4), drawn by the smooth rasteriser with the font's own hints
# (SDL_ttf's normal hinting takes the bytecode interpreter for a hinted font, never the
# autohinter). No other font driver, no compressed, Mac, colour, bitmap, SVG or variable fonts.
FT_MODULES="tt_driver_class:FT_Driver_ClassRec sfnt_module_class:FT_Module_Class \
  ft_smooth_renderer_class:FT_Renderer_Class"
FT_UNDEF="FT_CONFIG_OPTION_USE_LZW FT_CONFIG_OPTION_USE_ZLIB FT_CONFIG_OPTION_SVG \
  FT_CONFIG_OPTION_MAC_FONTS FT_CONFIG_OPTION_GUESSING_EMBEDDED_RFORK FT_CONFIG_OPTION_INCREMENTAL \
  FT_CONFIG_OPTION_POSTSCRIPT_NAMES FT_CONFIG_OPTION_ADOBE_GLYPH_LIST TT_CONFIG_OPTION_POSTSCRIPT_NAMES \
  TT_CONFIG_OPTION_EMBEDDED_BITMAPS TT_CONFIG_OPTION_COLOR_LAYERS TT_SUPPORT_COLRV1 \
  TT_CONFIG_OPTION_GX_VAR_SUPPORT TT_CONFIG_OPTION_BDF TT_CONFIG_CMAP_FORMAT_0 TT_CONFIG_CMAP_FORMAT_2 \
  TT_CONFIG_CMAP_FORMAT_6 TT_CONFIG_CMAP_FORMAT_8 TT_CONFIG_CMAP_FORMAT_10 TT_CONFIG_CMAP_FORMAT_13 \
  TT_CONFIG_CMAP_FORMAT_14"
# Both headers are named from a header forced into every file, as FreeType's ftheader.h allows;
# the options header takes the build's own (as CMake wrote it) and takes the rest away.
FTCONF=$WORK/freetype-config
mkdir -p "$FTCONF"
{ echo '#include <freetype/config/ftoption.h>'
  for o in $FT_UNDEF; do echo "#undef $o"; done; } > "$FTCONF/pinfall-ftoption.h"
for m in $FT_MODULES; do echo "FT_USE_MODULE( ${m#*:}, ${m%%:*} )"; done > "$FTCONF/pinfall-ftmodule.h"
{ echo "#define FT_CONFIG_OPTIONS_H \"$FTCONF/pinfall-ftoption.h\""
  echo "#define FT_CONFIG_MODULES_H \"$FTCONF/pinfall-ftmodule.h\""; } > "$FTCONF/pinfall-ftconfig.h"
CFLAGS_EXTRA="-include $FTCONF/pinfall-ftconfig.h"
RECIPE_EXTRA="modules: $FT_MODULES; without: $FT_UNDEF"
cmake_lib freetype "$FT" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON \
  -DFT_DISABLE_PNG=ON -DFT_DISABLE_ZLIB=ON
CFLAGS_EXTRA= RECIPE_EXTRA=

TTF=$(fetch libsdl2-ttf)
cmake_lib sdl2_ttf "$TTF" -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF

OGG=$(fetch libogg)
# CMake's type-size checks cannot read emcc's output: the sizes of wasm32 are given.
cmake_lib ogg "$OGG" -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF \
  -DHAVE_INT16_SIZE=1 -DINT16_SIZE=2 -DHAVE_UINT16_SIZE=1 -DUINT16_SIZE=2 \
  -DHAVE_U_INT16_SIZE=1 -DU_INT16_SIZE=2 -DHAVE_INT32_SIZE=1 -DINT32_SIZE=4 \
  -DHAVE_UINT32_SIZE=1 -DUINT32_SIZE=4 -DHAVE_U_INT32_SIZE=1 -DU_INT32_SIZE=4 \
  -DHAVE_INT64_SIZE=1 -DINT64_SIZE=8 -DHAVE_SHORT_SIZE=1 -DSHORT_SIZE=2 -DHAVE_INT_SIZE=1 \
  -DINT_SIZE=4 -DHAVE_LONG_SIZE=1 -DLONG_SIZE=4 -DHAVE_LONG_LONG_SIZE=1 -DLONG_LONG_SIZE=8

VORBIS=$(fetch libvorbis)
cmake_lib vorbis "$VORBIS" -DBUILD_TESTING=OFF

MIX=$(fetch libsdl2-mixer)
cmake_lib sdl2_mixer "$MIX" -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF \
  -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_WAVE=ON \
  -DSDL2MIXER_VORBIS=VORBISFILE -DSDL2MIXER_VORBIS_VORBISFILE_SHARED=OFF \
  -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
  -DSDL2MIXER_MP3=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_WAVPACK=OFF

SQ=$(fetch sqlite3)
# The store's SQL is one table of keys (CREATE TABLE, INSERT OR REPLACE, SELECT, DELETE, a few
# pragmas, transactions, WAL): the rest of the language is left out. The parser and the keyword
# table come from the amalgamation, so the same options make it.
SQ_OMIT="-DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_OMIT_DEPRECATED -DSQLITE_OMIT_ALTERTABLE \
  -DSQLITE_OMIT_ANALYZE -DSQLITE_OMIT_AUTHORIZATION -DSQLITE_OMIT_AUTOINCREMENT \
  -DSQLITE_OMIT_AUTOMATIC_INDEX -DSQLITE_OMIT_BLOB_LITERAL -DSQLITE_OMIT_CHECK -DSQLITE_OMIT_COMPLETE \
  -DSQLITE_OMIT_COMPILEOPTION_DIAGS -DSQLITE_OMIT_COMPOUND_SELECT -DSQLITE_OMIT_CTE \
  -DSQLITE_OMIT_DATETIME_FUNCS -DSQLITE_OMIT_DECLTYPE -DSQLITE_OMIT_DESERIALIZE -DSQLITE_OMIT_EXPLAIN \
  -DSQLITE_OMIT_FOREIGN_KEY -DSQLITE_OMIT_GENERATED_COLUMNS -DSQLITE_OMIT_GET_TABLE \
  -DSQLITE_OMIT_HEX_INTEGER -DSQLITE_OMIT_INCRBLOB -DSQLITE_OMIT_INTROSPECTION_PRAGMAS \
  -DSQLITE_OMIT_JSON -DSQLITE_OMIT_LIKE_OPTIMIZATION -DSQLITE_OMIT_LOCALTIME \
  -DSQLITE_OMIT_OR_OPTIMIZATION -DSQLITE_OMIT_PROGRESS_CALLBACK -DSQLITE_OMIT_REINDEX \
  -DSQLITE_OMIT_SHARED_CACHE -DSQLITE_OMIT_TCL_VARIABLE -DSQLITE_OMIT_TRACE \
  -DSQLITE_OMIT_TRIGGER -DSQLITE_OMIT_UPSERT -DSQLITE_OMIT_UTF16 \
  -DSQLITE_OMIT_VIEW -DSQLITE_OMIT_VIRTUALTABLE -DSQLITE_OMIT_WINDOWFUNC -DSQLITE_OMIT_XFER_OPT"
# One connection per page and no threads.
SQ_FLAGS="-Oz -DSQLITE_THREADSAFE=0 -DSQLITE_DEFAULT_MEMSTATUS=0 -DSQLITE_DQS=0 $SQ_OMIT"
if ! done_ sqlite "$(basename "$SQ") $SQ_FLAGS"; then
  log "building sqlite"
  started=$(date +%s)
  rm -rf "$WORK/sqlite" && mkdir -p "$WORK/sqlite"
  # The source package has no amalgamation: make it with the host compiler and tclsh.
  (cd "$WORK/sqlite" && "$SQ/configure" --disable-tcl >"$WORK/sqlite.log" 2>&1 \
     && make -j "$JOBS" OPTS="$SQ_OMIT" sqlite3.c >>"$WORK/sqlite.log" 2>&1) || { tail -n 40 "$WORK/sqlite.log" >&2; exit 1; }
  # shellcheck disable=SC2086
  emcc $SQ_FLAGS -c "$WORK/sqlite/sqlite3.c" -o "$WORK/sqlite/sqlite3.o"
  rm -f "$SYSROOT/lib/libsqlite3.a"
  emar rcs "$SYSROOT/lib/libsqlite3.a" "$WORK/sqlite/sqlite3.o"
  cp "$WORK/sqlite/sqlite3.h" "$SYSROOT/include/"
  mark sqlite "$(basename "$SQ") $SQ_FLAGS"
  log "built sqlite in $(($(date +%s) - started)) s"
fi

# nlohmann-json is header only: the installed Debian package.
if ! done_ json 1; then
  mkdir -p "$SYSROOT/include/nlohmann"
  cp -r /usr/include/nlohmann/. "$SYSROOT/include/nlohmann/"
  mark json 1
fi

echo "$SYSROOT"
