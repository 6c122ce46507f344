sp_tests(app_tests ${CMAKE_CURRENT_SOURCE_DIR}/app DEPS sp_scenario)
