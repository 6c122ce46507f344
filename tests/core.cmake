# The saved-state keys and the shared numbering.
if(TARGET sp_core)
  sp_tests(core_tests ${CMAKE_CURRENT_SOURCE_DIR}/core DEPS sp_core)
endif()
