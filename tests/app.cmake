sp_tests(app_tests ${CMAKE_CURRENT_SOURCE_DIR}/app DEPS sp_scenario)
# Both executables print the project's version, and nothing else, for --version.
string(REPLACE "." "\\." version_pattern "${PROJECT_VERSION}")
# The web game is a page, without a command line; the web build's runner runs under node.
set(exes strikepoint-sim strikepoint)
if(EMSCRIPTEN)
  set(exes strikepoint-sim)
endif()
foreach(exe ${exes})
  if(TARGET ${exe})
    add_test(NAME version.${exe} COMMAND ${exe} --version)
    set_tests_properties(version.${exe} PROPERTIES PASS_REGULAR_EXPRESSION "^${exe} ${version_pattern}\n$")
    if(EMSCRIPTEN)
      set_tests_properties(version.${exe} PROPERTIES LABELS wasm)
    endif()
  endif()
endforeach()
# The bot wins the whole campaign (120 levels, one seed) through the real menus, every
# level within 5 attempts (the most it needs for a level over seeds 1 to 11 is 4), at
# 500 times real time or better. The benchmarked speed is 1000 to 1200 times on one core
# (bench_game's AutoplaySpeed); half of it leaves room for a slower CI machine but not for
# a game that got twice as slow. The runner divides game time by its own CPU time, so
# other jobs on a busy machine do not count. Optimised native builds only: the sanitizers
# and Debug are many times slower, and the web build's runner is not what is benchmarked.
if(TARGET strikepoint-sim AND NOT EMSCRIPTEN AND NOT SP_SANITIZE AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo)$")
  add_test(NAME campaign.bot_wins_every_level
           COMMAND strikepoint-sim --autoplay --quiet --seed 1 --date 2026-01-01 --max-attempts 5 --min-speed 500)
  set_tests_properties(campaign.bot_wins_every_level PROPERTIES
                       ENVIRONMENT "SP_DATA_DIR=${PROJECT_SOURCE_DIR}/data" LABELS campaign TIMEOUT 300)
endif()
# The runner killed while it writes its store file (native: the web build's store is the
# browser's).
if(TARGET strikepoint-sim AND TARGET sp_prefs AND NOT EMSCRIPTEN)
  sp_tests(app_crash_tests ${CMAKE_CURRENT_SOURCE_DIR}/app_crash DEPS sp_prefs LABELS crash)
  add_dependencies(app_crash_tests strikepoint-sim)
  target_compile_definitions(app_crash_tests PRIVATE SP_SIM="$<TARGET_FILE:strikepoint-sim>")
endif()
# Replays: a bot-played level of each mode recorded and played back hash for hash; an
# edited input departs at its frame; other versions' and damaged files are refused.
if(TARGET strikepoint-sim AND NOT EMSCRIPTEN)
  set(replay_cases "same\;1" "same\;2" "same\;3" "departs\;1" "refused\;1")
  foreach(c ${replay_cases})
    list(GET c 0 case)
    list(GET c 1 mode)
    set(name replay.${case})
    if(case STREQUAL "same")
      set(name replay.same_mode${mode})
    endif()
    add_test(NAME ${name}
             COMMAND ${CMAKE_COMMAND} -DSIM=$<TARGET_FILE:strikepoint-sim> -DCASE=${case} -DMODE=${mode}
                     -DSOURCE=${CMAKE_CURRENT_SOURCE_DIR}/replay -DWORK=${CMAKE_CURRENT_BINARY_DIR}/${name}
                     -P ${CMAKE_CURRENT_SOURCE_DIR}/replay/replay_test.cmake)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "SP_DATA_DIR=${PROJECT_SOURCE_DIR}/data" TIMEOUT 300)
  endforeach()
endif()
# The balance report: its numbers and pages on a tiny fixture, and a tiny real report
# (two levels of each mode, one seed, the three profiles).
sp_tests(balance_tests ${CMAKE_CURRENT_SOURCE_DIR}/balance DEPS sp_balance)
if(TARGET strikepoint-sim AND NOT EMSCRIPTEN)
  add_test(NAME balance.tiny_report
           COMMAND ${CMAKE_COMMAND} -DSIM=$<TARGET_FILE:strikepoint-sim> -DWORK=${CMAKE_CURRENT_BINARY_DIR}/tiny_report
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/balance/tiny_report.cmake)
  set_tests_properties(balance.tiny_report PROPERTIES ENVIRONMENT "SP_DATA_DIR=${PROJECT_SOURCE_DIR}/data" TIMEOUT 300)
endif()
