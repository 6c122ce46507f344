# The Debian package, built and unpacked and its game started from the unpacked tree
# (label "package"; native only: the web game is a page, not a package).
if(NOT EMSCRIPTEN AND TARGET strikepoint AND TARGET strikepoint-sim AND TARGET icons)
  add_test(NAME package.deb
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/package/check_package.sh ${CMAKE_CPACK_COMMAND} ${PROJECT_BINARY_DIR}
                   ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/package-test)
  set_tests_properties(package.deb PROPERTIES LABELS package TIMEOUT 120)
endif()
