# The scenes as the game builds them; the ads stand-ins run a thread of their own.
if(TARGET sp_game)
  sp_tests(game_tests ${CMAKE_CURRENT_SOURCE_DIR}/game DEPS sp_game LABELS threads)
endif()
