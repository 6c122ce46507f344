# End-to-end scenarios: each script runs the real game in the headless runner.
if(TARGET strikepoint-sim)
  file(GLOB scenarios CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/scenarios/*.scn)
  foreach(script ${scenarios})
    get_filename_component(name ${script} NAME_WE)
    add_test(NAME scenario.${name} COMMAND strikepoint-sim --seed 7 ${script})
    set_tests_properties(scenario.${name} PROPERTIES ENVIRONMENT "SP_DATA_DIR=${PROJECT_SOURCE_DIR}/data"
                         LABELS scenario TIMEOUT 300)
  endforeach()
  # The same store file across a real restart of the process.
  set(store ${CMAKE_CURRENT_BINARY_DIR}/restart.db)
  add_test(NAME scenario.store_file_across_processes
           COMMAND sh -c "rm -f '${store}' '${store}-wal' '${store}-shm' && \
                          '$<TARGET_FILE:strikepoint-sim>' --store '${store}' '${CMAKE_CURRENT_SOURCE_DIR}/scenarios/store/win_one.scn' && \
                          '$<TARGET_FILE:strikepoint-sim>' --store '${store}' '${CMAKE_CURRENT_SOURCE_DIR}/scenarios/store/after.scn'")
  set_tests_properties(scenario.store_file_across_processes PROPERTIES
                       ENVIRONMENT "SP_DATA_DIR=${PROJECT_SOURCE_DIR}/data" LABELS scenario TIMEOUT 300)
endif()
