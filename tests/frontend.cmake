# The front end's tests: each component in small scenes of its own, driven frame by frame.
if(TARGET sp_frontend)
  sp_tests(frontend_tests ${CMAKE_CURRENT_SOURCE_DIR}/frontend DEPS sp_frontend)
endif()
