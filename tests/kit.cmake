if(TARGET sp_kit_navbake)
  sp_tests(kit_tests ${CMAKE_CURRENT_SOURCE_DIR}/kit DEPS sp_kit_navbake)
endif()
