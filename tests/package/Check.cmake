# cmake -DSTEP=install|cmake|pkg-config -DWORK_DIR=<dir> -DLIBDIR=<lib> -DCXX=<compiler>
#       [-DLAUNCHER=<ccache>] <step's own -D...> -P Check.cmake
# One step of the package check; the prefix is WORK_DIR/prefix.
#   install     -DBUILD_DIR=<built tree>: installs it into a fresh prefix and checks the layout
#   cmake       -DSOURCE_DIR=<project> -DGENERATOR=<g> -DBUILD_TYPE=<t>: configures, builds and
#               runs the tests of an outside project that finds the package in the prefix only
#   pkg-config  -DSOURCE=<file.cpp>: compiles, links and runs one file with pkg-config's flags
set(prefix ${WORK_DIR}/prefix)

if(STEP STREQUAL "install")
  file(REMOVE_RECURSE ${prefix})
  execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  foreach(file bin/flarwick bin/flarwick-capture include/engine/sprites/KelvoSprite.h
               include/platform/win/Windows.h ${LIBDIR}/libkelvo_platform_win.a
               ${LIBDIR}/cmake/Flarwick/FlarwickConfigVersion.cmake
               ${LIBDIR}/pkgconfig/flarwick.pc)
    if(NOT EXISTS ${prefix}/${file})
      message(FATAL_ERROR "not installed: ${file}")
    endif()
  endforeach()

  # Only the product's headers: the testing libraries stay home.
  file(GLOB_RECURSE headers RELATIVE ${prefix}/include ${prefix}/include/*)
  set(seams ${headers})
  list(FILTER seams INCLUDE REGEX "(^|/)testing/")
  if(seams)
    message(FATAL_ERROR "installed headers that are not the product's: ${seams}")
  endif()
  # Each installed header finds everything it includes among the installed ones.
  list(TRANSFORM headers REPLACE "(.+)" "#include \"\\1\"\n")
  string(JOIN "" all ${headers})
  file(WRITE ${WORK_DIR}/AllHeaders.cpp "${all}")
  execute_process(COMMAND ${CXX} -std=c++20 -fsyntax-only -I${prefix}/include
                          ${WORK_DIR}/AllHeaders.cpp
                  COMMAND_ERROR_IS_FATAL ANY)

elseif(STEP STREQUAL "cmake")
  cmake_path(GET SOURCE_DIR FILENAME name)
  set(build ${WORK_DIR}/${name})
  file(REMOVE_RECURSE ${build})
  set(launcher)
  if(LAUNCHER)
    set(launcher -DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER})
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${build} -G ${GENERATOR}
                          -DCMAKE_BUILD_TYPE=${BUILD_TYPE} -DCMAKE_CXX_COMPILER=${CXX} ${launcher}
                          -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
                  COMMAND_ERROR_IS_FATAL ANY)
  # A package found anywhere else would prove nothing about this one.
  file(STRINGS ${build}/CMakeCache.txt found REGEX "^Flarwick_DIR:")
  if(NOT found MATCHES "=${prefix}/")
    message(FATAL_ERROR "the package was not found in ${prefix}: ${found}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${build} COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${build} --output-on-failure
                          --no-tests=ignore
                  COMMAND_ERROR_IS_FATAL ANY)

elseif(STEP STREQUAL "pkg-config")
  set(ENV{PKG_CONFIG_PATH} ${prefix}/${LIBDIR}/pkgconfig)
  execute_process(COMMAND pkg-config --cflags --libs flarwick
                  OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  set(program ${WORK_DIR}/pkg-config-game)
  execute_process(COMMAND ${LAUNCHER} ${CXX} ${SOURCE} -o ${program} ${flags}
                  COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${program} COMMAND_ERROR_IS_FATAL ANY)

else()
  message(FATAL_ERROR "unknown STEP '${STEP}'")
endif()
