# The shipped languages: each file complete, the choice from locale and store, and
# every text of every language laid out inside its widget by the renderer's font.
if(TARGET sp_game AND TARGET sp_render)
  sp_tests(language_tests ${CMAKE_CURRENT_SOURCE_DIR}/languages DEPS sp_game sp_render)
endif()
