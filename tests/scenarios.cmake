# End-to-end scenarios: each script runs the real game in the headless runner.
if(TARGET strikepoint-sim)
  file(GLOB scenarios CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/scenarios/*.scn)
  foreach(script ${scenarios})
    get_filename_component(name ${script} NAME_WE)
    add_test(NAME scenario.${name} COMMAND strikepoint-sim --seed 7 ${script})
    set_tests_properties(scenario.${name} PROPERTIES ENVIRONMENT "SP_DATA_DIR=${PROJECT_SOURCE_DIR}/data"
                         LABELS scenario TIMEOUT 300)
    if(EMSCRIPTEN)
      set_tests_properties(scenario.${name} PROPERTIES LABELS wasm
                           ENVIRONMENT_MODIFICATION "SP_NAV_DIR=set:${SP_WEB_NAV_DIR}")
    endif()
  endforeach()
  # The runner's --profile reaches the bot it seats; a name it does not know is refused.
  add_test(NAME scenario.bot_profile_newcomer
           COMMAND strikepoint-sim --seed 7 --profile newcomer ${CMAKE_CURRENT_SOURCE_DIR}/scenarios/profile/newcomer.scn)
  add_test(NAME scenario.bot_profile_unknown COMMAND strikepoint-sim --profile nobody --frames 1)
  set_tests_properties(scenario.bot_profile_newcomer scenario.bot_profile_unknown PROPERTIES
                       ENVIRONMENT "SP_DATA_DIR=${PROJECT_SOURCE_DIR}/data" LABELS scenario TIMEOUT 300)
  set_tests_properties(scenario.bot_profile_unknown PROPERTIES WILL_FAIL TRUE)
  if(EMSCRIPTEN)
    set_tests_properties(scenario.bot_profile_newcomer scenario.bot_profile_unknown PROPERTIES LABELS wasm
                         ENVIRONMENT_MODIFICATION "SP_NAV_DIR=set:${SP_WEB_NAV_DIR}")
  endif()
  # The web build keeps no store files (its store is the browser's).
  if(EMSCRIPTEN)
    return()
  endif()
  # The same store file across a real restart of the process.
  set(store ${CMAKE_CURRENT_BINARY_DIR}/restart.db)
  add_test(NAME scenario.store_file_across_processes
           COMMAND sh -c "rm -f '${store}' '${store}-wal' '${store}-shm' && \
                          '$<TARGET_FILE:strikepoint-sim>' --store '${store}' '${CMAKE_CURRENT_SOURCE_DIR}/scenarios/store/win_one.scn' && \
                          '$<TARGET_FILE:strikepoint-sim>' --store '${store}' '${CMAKE_CURRENT_SOURCE_DIR}/scenarios/store/after.scn'")
  set_tests_properties(scenario.store_file_across_processes PROPERTIES
                       ENVIRONMENT "SP_DATA_DIR=${PROJECT_SOURCE_DIR}/data" LABELS scenario TIMEOUT 300)
  # A damaged store file: the player is told in the menu, and the runner says so on stderr.
  set(damaged ${CMAKE_CURRENT_BINARY_DIR}/damaged.db)
  add_test(NAME scenario.store_damaged
           COMMAND sh -c "rm -f '${damaged}'* && printf 'not a saved game' > '${damaged}' && \
                          '$<TARGET_FILE:strikepoint-sim>' --store '${damaged}' '${CMAKE_CURRENT_SOURCE_DIR}/scenarios/store/damaged.scn' 2> '${damaged}.err' && \
                          grep -q 'error.*prefs: .*damaged.db is damaged' '${damaged}.err'")
  set_tests_properties(scenario.store_damaged PROPERTIES
                       ENVIRONMENT "SP_DATA_DIR=${PROJECT_SOURCE_DIR}/data" LABELS scenario TIMEOUT 300)
endif()
