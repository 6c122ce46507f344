# sp_module(NAME SOURCES ... [DEPS ...]): a static library of the given sources,
# with the repository root on its include path.
function(sp_module name)
  cmake_parse_arguments(M "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${M_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${M_DEPS})
endfunction()

# sp_tests(NAME DIR DEPS ... [LABELS ...]): one GoogleTest executable of every .cpp in
# DIR; LABELS go on each of its tests (ctest -L).
function(sp_tests name dir)
  cmake_parse_arguments(T "" "" "DEPS;LABELS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${T_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  # Tests that start a game read the baked navigation meshes.
  if(TARGET navmesh_bakes)
    add_dependencies(${name} navmesh_bakes)
  endif()
  set(props ENVIRONMENT "SP_DATA_DIR=${PROJECT_SOURCE_DIR}/data")
  # The web build's suites run as wasm under node (ctest -L wasm), with the native bakes.
  if(EMSCRIPTEN)
    target_link_options(${name} PRIVATE ${SP_WEB_TEST_LINK_OPTIONS})
    # Its only label: it runs no threads, and discovery passes one label through, not two.
    set(T_LABELS wasm)
    list(APPEND props ENVIRONMENT_MODIFICATION "SP_NAV_DIR=set:${SP_WEB_NAV_DIR}")
  endif()
  if(T_LABELS)
    list(JOIN T_LABELS "\\;" labels)
    list(APPEND props LABELS "${labels}")
  endif()
  # Every table names its rows; ctest lists those names, not the rows' printed values.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES ${props})
endfunction()
