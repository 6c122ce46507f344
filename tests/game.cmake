# The scenes as the game builds them; the ads stand-ins run a thread of their own.
if(TARGET sp_game)
  sp_tests(game_tests ${CMAKE_CURRENT_SOURCE_DIR}/game DEPS sp_game LABELS threads)
endif()
if(TARGET game_tests AND EMSCRIPTEN)
  # Debian's binaryen 108 fails optimising this one wasm ("error after opts").
  target_link_options(game_tests PRIVATE -O0)
endif()
# The bake cache's tests bake their own meshes: only where Recast is built in.
if(TARGET sp_game AND TARGET sp_navbake)
  sp_tests(navmesh_cache_tests ${CMAKE_CURRENT_SOURCE_DIR}/navmesh_cache DEPS sp_game sp_navbake)
endif()
