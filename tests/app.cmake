sp_tests(app_tests ${CMAKE_CURRENT_SOURCE_DIR}/app DEPS sp_scenario)
# Both executables print the project's version, and nothing else, for --version.
string(REPLACE "." "\\." version_pattern "${PROJECT_VERSION}")
foreach(exe strikepoint-sim strikepoint)
  if(TARGET ${exe})
    add_test(NAME version.${exe} COMMAND ${exe} --version)
    set_tests_properties(version.${exe} PROPERTIES PASS_REGULAR_EXPRESSION "^${exe} ${version_pattern}\n$")
  endif()
endforeach()
