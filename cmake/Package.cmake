# Installs the family like any C++ library: headers under include/ by the paths the code uses,
# the areas' static libraries, the CMake package Flarwick (one target, Flarwick::Flarwick, that
# carries every dependency) with its version file, and the pkg-config module flarwick. The demo
# and the tools go to bin/. Included by the root once the areas and programs are defined.
include(CMakePackageConfigHelpers)

set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Flarwick)
install(TARGETS kelvo_family EXPORT FlarwickTargets)
install(EXPORT FlarwickTargets NAMESPACE Flarwick:: DESTINATION ${package_dir})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/FlarwickConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/FlarwickConfig.cmake
                              INSTALL_DESTINATION ${package_dir})
# Before 1.0 a minor version may break the interface.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/FlarwickConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/FlarwickConfig.cmake
              ${PROJECT_BINARY_DIR}/FlarwickConfigVersion.cmake
        DESTINATION ${package_dir})

# kelvo_link_order(<library> <list>)
# Appends to <list> the family's libraries that <library> links, each after everything that
# links it, then <library> itself, skipping those already there: dependencies first.
function(kelvo_link_order lib list)
  set(order ${${list}})
  if(NOT lib IN_LIST order)
    get_target_property(deps ${lib} LINK_LIBRARIES)
    foreach(dep IN LISTS deps)
      if(dep MATCHES "^kelvo_")
        kelvo_link_order(${dep} order)
      endif()
    endforeach()
    list(APPEND order ${lib})
  endif()
  set(${list} ${order} PARENT_SCOPE)
endfunction()

# pkg-config has no link graph: a static archive must come before the archives it uses, so the
# libraries are listed in the reverse of the dependencies-first order.
set(order)
foreach(area IN LISTS KELVO_AREAS)
  string(REPLACE "/" "_" lib "kelvo_${area}")
  kelvo_link_order(${lib} order)
endforeach()
list(REVERSE order)
list(TRANSFORM order PREPEND "-l")
list(JOIN order " " pc_libs)
set(pc_requires)
foreach(entry IN LISTS KELVO_PKG_MODULES)
  string(REGEX REPLACE "^.*=" "" module ${entry})
  list(APPEND pc_requires ${module})
endforeach()
list(JOIN pc_requires ", " pc_requires)
# The module finds the prefix from its own place, so the tree can be installed anywhere.
file(RELATIVE_PATH pc_prefix /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" pc_prefix ${pc_prefix})
configure_file(${CMAKE_CURRENT_LIST_DIR}/flarwick.pc.in ${PROJECT_BINARY_DIR}/flarwick.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/flarwick.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

if(KELVO_PROGRAMS)
  install(TARGETS flarwick flarwick-capture flarwick-form-data flarwick-scene-pictures)
endif()
