# Content: the shipped data files, the loaders' error reports, and the maps walked
# on the navigation mesh, ours held against Detour's.
if(TARGET sp_content AND TARGET sp_navdetour)
  sp_tests(content_tests ${CMAKE_CURRENT_SOURCE_DIR}/content DEPS sp_content sp_navbake sp_navdetour)
endif()
