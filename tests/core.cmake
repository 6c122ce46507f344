# The saved-state keys, the shared numbering and the economy's sums.
if(TARGET sp_core)
  sp_tests(core_tests ${CMAKE_CURRENT_SOURCE_DIR}/core DEPS sp_core)
endif()
