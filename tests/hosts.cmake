# The hosts' shared core headless (host_tests), the mixer against the audio thread
# (host_thread_tests, "threads"); the desktop game's own parts (desktop_tests), and the
# game itself in a window with its screenshots checked (desktop_gl_tests, "gl": they
# skip where no GL context can be made).
if(TARGET sp_host)
  sp_tests(host_tests ${CMAKE_CURRENT_SOURCE_DIR}/host/unit DEPS sp_host)
  if(NOT EMSCRIPTEN)
    sp_tests(host_thread_tests ${CMAKE_CURRENT_SOURCE_DIR}/host/threads DEPS sp_host LABELS threads)
  endif()
endif()
if(TARGET sp_desktop)
  sp_tests(desktop_tests ${CMAKE_CURRENT_SOURCE_DIR}/desktop/unit DEPS sp_desktop)
  sp_tests(desktop_gl_tests ${CMAKE_CURRENT_SOURCE_DIR}/desktop/gl DEPS sp_desktop LABELS gl)
  if(TARGET desktop_gl_tests)
    add_dependencies(desktop_gl_tests strikepoint)
    target_compile_definitions(desktop_gl_tests PRIVATE SP_STRIKEPOINT="$<TARGET_FILE:strikepoint>")
  endif()
endif()
