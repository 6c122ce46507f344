# Content: the shipped data files, the loaders' error reports, and the maps walked
# on the navigation mesh.
if(TARGET sp_content AND SP_NAVIGATION)
  sp_tests(content_tests ${CMAKE_CURRENT_SOURCE_DIR}/content DEPS sp_content sp_navmesh)
endif()
