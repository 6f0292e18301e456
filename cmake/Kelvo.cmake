# kelvo_area_library(DEPS <targets...>)
# Builds every .cpp of the calling folder into the static library kelvo_<area with _>, and
# installs it with the folder's headers (not those of its testing/ subfolder) under
# the paths the code includes them by. Installed, it is Flarwick::<area with _>.
function(kelvo_area_library)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(RELATIVE_PATH area ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" lib "kelvo_${area}")
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    message(FATAL_ERROR "${area}: no sources")
  endif()
  if(EMSCRIPTEN)
    # The web build leaves out what needs a library it lacks; web/ holds the stand-ins.
    foreach(left_out IN LISTS KELVO_WEB_LEFT_OUT)
      list(REMOVE_ITEM sources ${PROJECT_SOURCE_DIR}/${left_out})
    endforeach()
    file(GLOB web_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/web/*.cpp)
    list(APPEND sources ${web_sources})
  endif()
  add_library(${lib} STATIC ${sources})
  target_include_directories(${lib} PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
                                           $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  target_link_libraries(${lib} PUBLIC ${ARG_DEPS})
  if(KELVO_INSTALL)
    string(REPLACE "/" "_" export_name ${area})
    set_target_properties(${lib} PROPERTIES EXPORT_NAME ${export_name})
    install(TARGETS ${lib} EXPORT FlarwickTargets)
    file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    install(FILES ${headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${area})
  endif()
endfunction()

# kelvo_area_tests(DEPS <targets...>)
# Builds every *_test.cpp of the calling tests/ folder into one GoogleTest program, test_<area>.
function(kelvo_area_tests)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(RELATIVE_PATH area ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" exe "test_${area}")
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    message(FATAL_ERROR "tests/${area}: no tests")
  endif()
  add_executable(${exe} ${sources})
  target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${exe} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${exe} PRIVATE KELVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  set(discovery DISCOVERY_TIMEOUT 60)
  if(EMSCRIPTEN)
    # Under node the tests read and write the real files, as they do natively. The tests the web
    # build cannot run are not listed (cmake/Web.cmake).
    target_link_options(${exe} PRIVATE -sNODERAWFS=1 ${KELVO_WEB_TEST_LINK_OPTIONS})
    list(JOIN KELVO_WEB_TESTS_LEFT_OUT ":" left_out)
    list(APPEND discovery TEST_FILTER "-${left_out}")
  endif()
  gtest_discover_tests(${exe} ${discovery} PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy")
endfunction()

# kelvo_copy_beside(<program> <libraries...>)
# Copies the files each library lists in its BESIDE_PROGRAM property (pictures, form data a
# program reads from its own folder) next to <program> after every build of it.
function(kelvo_copy_beside program)
  foreach(library IN LISTS ARGN)
    add_custom_command(TARGET ${program} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_if_different
              "$<TARGET_PROPERTY:${library},BESIDE_PROGRAM>" "$<TARGET_FILE_DIR:${program}>"
      COMMAND_EXPAND_LISTS VERBATIM)
  endforeach()
endfunction()
