# Advertising. The tests of ads_threads cross the banner SDK's thread and run again
# under the thread sanitizer (ctest -L threads).
if(TARGET sp_ads)
  sp_tests(ads_tests ${CMAKE_CURRENT_SOURCE_DIR}/ads DEPS sp_ads)
  if(NOT EMSCRIPTEN)  # the web has no threads
    sp_tests(ads_thread_tests ${CMAKE_CURRENT_SOURCE_DIR}/ads_threads DEPS sp_ads LABELS threads)
  endif()
endif()
