# The renderer: layout, hit test, mapping, fonts and meshes headless (render_tests);
# pictures drawn through a GL context in render_gl_tests, labelled "gl" (they skip where
# no context can be made).
if(TARGET sp_render)
  sp_tests(render_tests ${CMAKE_CURRENT_SOURCE_DIR}/render DEPS sp_window sp_render_demo_scene)
  if(NOT EMSCRIPTEN)  # a GL context under node there is not; the browser suite draws instead
    sp_tests(render_gl_tests ${CMAKE_CURRENT_SOURCE_DIR}/render_gl DEPS sp_window sp_render_demo_scene
             LABELS gl)
  endif()
  if(TARGET render_gl_tests)
    add_dependencies(render_gl_tests render_demo)
    target_compile_definitions(render_gl_tests PRIVATE SP_RENDER_DEMO="$<TARGET_FILE:render_demo>")
    if(TARGET render_tests)
      add_dependencies(render_tests render_gl_tests)  # one target builds every renderer test
    endif()
  endif()
endif()
