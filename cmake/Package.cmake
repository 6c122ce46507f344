# What a player installs: the executables and the content (app/CMakeLists.txt), the
# desktop menu's entry, its icon at the menu's sizes and the AppStream metadata, the
# licence; `cpack -G DEB` (or `./x package`) makes the Debian package of it all.
set(SP_APP_ID org.strikepoint.Strikepoint)
set(packaging ${PROJECT_SOURCE_DIR}/packaging)

install(FILES ${packaging}/${SP_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${packaging}/${SP_APP_ID}.metainfo.xml.in ${PROJECT_BINARY_DIR}/packaging/${SP_APP_ID}.metainfo.xml
               @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/${SP_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${packaging}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

if(TARGET strikepoint-icon)
  set(icons)
  foreach(size 48 64 128 256)
    set(icon ${PROJECT_BINARY_DIR}/icons/hicolor/${size}x${size}/apps/strikepoint.png)
    add_custom_command(OUTPUT ${icon}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/icons/hicolor/${size}x${size}/apps
      COMMAND strikepoint-icon ${size} ${icon}
      DEPENDS strikepoint-icon
      COMMENT "Drawing the ${size} pixel icon" VERBATIM)
    list(APPEND icons ${icon})
  endforeach()
  add_custom_target(icons ALL DEPENDS ${icons})
  install(DIRECTORY ${PROJECT_BINARY_DIR}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME strikepoint)
set(CPACK_PACKAGE_VENDOR "The Strikepoint developers")
set(CPACK_PACKAGE_CONTACT "The Strikepoint developers <developers@strikepoint.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "first-person shooter with Shooting, Zombies and Bomb modes")
set(CPACK_PACKAGE_DESCRIPTION "Pick a mode, a level you have reached and a weapon, then clear the level.
Kills and wins pay coins, and coins buy weapons.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The libraries it links (SDL2, SQLite, Recast, stb) come from dpkg-shlibdeps. SDL opens
# GL and EGL itself and the renderer reads the font from Debian's package, so those are
# named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libgl1, libegl1")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
include(CPack)
