# The web build (Debian's emscripten): no threads (any static host can serve the game,
# no cross-origin isolation needed), no SQLite (the store is the browser's own) and no
# Recast: the navigation meshes are the native build's bakes (./x web bakes them first
# in the dev preset). Header-only libraries come from Debian's headers, linked one
# folder each into build/web-deps/prefix/include by ./x web, which also builds SDL2
# and GoogleTest there from Debian's sources.
set(SP_WEB_DEPS ${PROJECT_SOURCE_DIR}/build/web-deps/prefix)
list(APPEND CMAKE_FIND_ROOT_PATH ${SP_WEB_DEPS})
# Ours, not emscripten's SDL2 port (which would download its source at build time).
set(SDL2_DIR ${SP_WEB_DEPS}/lib/cmake/SDL2 CACHE PATH "SDL2 built from Debian's source" FORCE)
set(SP_WEB_NAV_DIR ${PROJECT_SOURCE_DIR}/build/dev/data/nav CACHE PATH "The navigation meshes a native build baked")
if(NOT EXISTS ${SP_WEB_NAV_DIR})
  message(FATAL_ERROR "No navigation meshes in ${SP_WEB_NAV_DIR}: ./x web bakes them first")
endif()

# libc++ 13's missing pieces; on the include path of the web build only.
# clang 14 takes the std::experimental coroutines as the standard ones, with a warning.
add_compile_options(-isystem ${PROJECT_SOURCE_DIR}/web/compat -fexceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)

add_library(Threads::Threads INTERFACE IMPORTED)
foreach(lib glm nlohmann_json)
  add_library(${lib}::${lib} INTERFACE IMPORTED)
  set_target_properties(${lib}::${lib} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${SP_WEB_DEPS}/include/headers)
endforeach()
add_library(tomlplusplus_headers INTERFACE)
target_include_directories(tomlplusplus_headers SYSTEM INTERFACE ${SP_WEB_DEPS}/include/headers)
target_compile_definitions(tomlplusplus_headers INTERFACE TOML_HEADER_ONLY=0)
# Debian's libstb carries stb's implementations; here they are compiled in once.
add_library(sp_stb STATIC ${PROJECT_SOURCE_DIR}/web/stb_implementations.cpp)
target_include_directories(sp_stb SYSTEM PUBLIC ${SP_WEB_DEPS}/include/headers/stb)
target_compile_options(sp_stb PRIVATE -w)
add_library(PkgConfig::stb ALIAS sp_stb)

if(SP_TESTS)
  find_package(GTest REQUIRED)
  # Under node the tests read the data folder and write their files on the real file
  # system, and see the environment ctest gives them.
  set(SP_WEB_TEST_LINK_OPTIONS -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1 -sTOTAL_STACK=1048576
      --pre-js ${PROJECT_SOURCE_DIR}/web/test/node_environment.js)
endif()
