# The WebAssembly build (emscripten; the `web` preset). zlib, libpng and FreeType come from the
# cache tools/web/build-deps.sh fills; SDL2 and fontconfig have no web build, so the sources that
# need them are left out (KELVO_WEB_LEFT_OUT, relative to the root) and each area's web/ folder
# adds what stands in for them there.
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
