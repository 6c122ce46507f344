# The saved-state keys, the shared numbering and the reading of data files.
if(TARGET sp_core)
  sp_tests(core_tests ${CMAKE_CURRENT_SOURCE_DIR}/core DEPS sp_core)
endif()
