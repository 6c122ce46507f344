# Level play, each component in small scenes of its own, driven frame by frame.
if(TARGET sp_level AND TARGET sp_navbake)
  sp_tests(level_tests ${CMAKE_CURRENT_SOURCE_DIR}/level DEPS sp_level sp_navbake)
endif()
