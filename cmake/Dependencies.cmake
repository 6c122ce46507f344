# Every dependency is a Debian package that ./x installs.
if(EMSCRIPTEN)
  include(${CMAKE_CURRENT_LIST_DIR}/Web.cmake)
  return()
endif()
find_package(SQLite3 REQUIRED)
find_package(Threads REQUIRED)
find_package(glm REQUIRED)
# toml++ is compiled from its headers in one file of ours (core/toml_library.cpp), not
# linked from Debian's build of it, so that the sanitizer builds check the parser too.
find_path(TOMLPLUSPLUS_INCLUDE_DIR toml++/toml.h REQUIRED)
add_library(tomlplusplus_headers INTERFACE)
target_include_directories(tomlplusplus_headers INTERFACE ${TOMLPLUSPLUS_INCLUDE_DIR})
target_compile_definitions(tomlplusplus_headers INTERFACE TOML_HEADER_ONLY=0)
find_package(nlohmann_json REQUIRED)

# Recast/Detour ship neither a CMake config nor a pkg-config file. Only the bake
# uses Recast, and Detour only the tests and benches that hold our queries against it.
if(SP_NAVBAKE)
  find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
  foreach(lib Recast Detour)
    find_library(${lib}_LIBRARY ${lib} REQUIRED)
    add_library(Recast::${lib} UNKNOWN IMPORTED)
    set_target_properties(Recast::${lib} PROPERTIES
      IMPORTED_LOCATION ${${lib}_LIBRARY}
      INTERFACE_INCLUDE_DIRECTORIES ${RECAST_INCLUDE_DIR})
  endforeach()
endif()

if(SP_TESTS)
  find_package(GTest REQUIRED)
endif()
if(SP_BENCH)
  find_package(benchmark REQUIRED)
endif()
