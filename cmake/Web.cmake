# The WebAssembly build (emscripten; the `web` preset). zlib, libpng and FreeType come from the
# cache tools/web/build-deps.sh fills; SDL2 and fontconfig have no web build and a module has no
# /proc, so the sources that need them are left out (KELVO_WEB_LEFT_OUT, relative to the root)
# and each area's web/ folder adds what stands in for them there.
if(DEFINED ENV{FLARWICK_WEB_DEPS})
  set(deps_default $ENV{FLARWICK_WEB_DEPS})
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(deps_default $ENV{XDG_CACHE_HOME}/flarwick-web)
else()
  set(deps_default $ENV{HOME}/.cache/flarwick-web)
endif()
set(KELVO_WEB_DEPS ${deps_default} CACHE PATH "Cache of the web build's libraries (tools/web/build-deps.sh)")
set(web_prefix ${KELVO_WEB_DEPS}/prefix)
if(NOT EXISTS ${web_prefix}/.stamps/googletest)
  message(FATAL_ERROR "No web libraries in ${web_prefix}: run tools/web/build-deps.sh first")
endif()

# The toolchain looks for libraries only under its roots; the cache becomes one of them.
list(APPEND CMAKE_FIND_ROOT_PATH ${web_prefix})
set(ENV{PKG_CONFIG_LIBDIR} ${web_prefix}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(ZLIB REQUIRED IMPORTED_TARGET zlib)
# Static libraries: libpng brings zlib along itself, as its shared library does natively.
target_link_libraries(PkgConfig::PNG INTERFACE PkgConfig::ZLIB)
add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
add_library(PkgConfig::FONTCONFIG INTERFACE IMPORTED)

set(KELVO_WEB_LEFT_OUT
  platform/win/SdlBackend.cpp     # SDL2 windows and input
  platform/win/ProgramFolder.cpp  # the program's file through /proc: under node, node's own
  platform/d3dx8/FontLookup.cpp)  # fonts found through fontconfig

# The library has exceptions on; memory grows with what the form loads.
add_compile_options(-fexceptions)
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1)

# ---- What the web build makes -----------------------------------------------------------------
# The build makes what its tests run: the page (tools/web) and the test programs. Everything is
# compiled at the release level, but only the page's modules get the optimiser's pass over the
# whole linked module (-O2, with ASYNCIFY, in tools/web): it costs ten seconds and more a
# program, and under node the tests run no faster for it.
set(KELVO_WEB_TEST_LINK_OPTIONS -O1)

# Programs no web test runs, left out of the default build (`ninja -C build/web NAME` still
# makes one): the generators and the capture tool, which are run on the desktop, and the
# examples' programs, whose forms the tests drive without them.
set(KELVO_WEB_PROGRAMS_LEFT_OUT
  flarwick-capture flarwick-scene-pictures kelvo_scene_pictures flarwick-form-data
  flarwick-example-pictures flarwick-blend-pictures first-game form-game)

# Test folders left out: tests/tools checks those generators, and tests/package installs the
# family and builds games on it with the desktop's compiler.
set(KELVO_WEB_TEST_FOLDERS_LEFT_OUT tools package)

# Tests left out of the test programs (GoogleTest patterns), for what node cannot give them.
set(KELVO_WEB_TESTS_LEFT_OUT
  # Run the program in a child process: a module under node starts none.
  CommandLine.*
  # Draw on several threads: the web build is made without threads, so the device draws on one.
  DeviceTest.DrawsKeepTheTexelsStatesAndVerticesTheyWereMadeWith
  Threads/FastPathEquivalence.*/4Threads
  WorkerPool.*
  # Reads standard error back: node's file system cannot point the program's at a file.
  MissingPictureFile.IsSaidOnceAndTheStoredPictureServes)
