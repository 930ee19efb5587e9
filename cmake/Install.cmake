# The installed layout under a prefix (the program tells it from the portable one by where its
# executable lies, see the README), and the Debian package made from it by CPack.
set(XYF_APP_ID org.xingyoufang.xingyoufang)
set(XYF_DATA ${CMAKE_SOURCE_DIR}/data)
set(XYF_INSTALL_OUT ${CMAKE_BINARY_DIR}/install-data)

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS xingyoufang RUNTIME DESTINATION bin)
install(TARGETS xyf-webext LIBRARY DESTINATION lib/xingyoufang/webext)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/skin/default DESTINATION share/xingyoufang/skin
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

install(FILES ${XYF_DATA}/${XYF_APP_ID}.desktop DESTINATION share/applications)
configure_file(${XYF_DATA}/${XYF_APP_ID}.metainfo.xml.in ${XYF_INSTALL_OUT}/${XYF_APP_ID}.metainfo.xml @ONLY)
install(FILES ${XYF_INSTALL_OUT}/${XYF_APP_ID}.metainfo.xml DESTINATION share/metainfo)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/src/resources/icons/xingyoufang-${size}.png
    DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME ${XYF_APP_ID}.png)
endforeach()

# Debian's documentation files: the changelog and the manual page compressed, reproducibly.
configure_file(${XYF_DATA}/changelog.in ${XYF_INSTALL_OUT}/changelog @ONLY)
add_custom_command(OUTPUT ${XYF_INSTALL_OUT}/changelog.gz ${XYF_INSTALL_OUT}/xingyoufang.6.gz
  COMMAND gzip -n -9 -c ${XYF_INSTALL_OUT}/changelog > ${XYF_INSTALL_OUT}/changelog.gz
  COMMAND gzip -n -9 -c ${XYF_DATA}/xingyoufang.6 > ${XYF_INSTALL_OUT}/xingyoufang.6.gz
  DEPENDS ${XYF_INSTALL_OUT}/changelog ${XYF_DATA}/xingyoufang.6
  VERBATIM)
add_custom_target(install_docs ALL DEPENDS ${XYF_INSTALL_OUT}/changelog.gz ${XYF_INSTALL_OUT}/xingyoufang.6.gz)
install(FILES ${XYF_INSTALL_OUT}/changelog.gz ${XYF_DATA}/copyright DESTINATION share/doc/xingyoufang)
install(FILES ${XYF_INSTALL_OUT}/xingyoufang.6.gz DESTINATION share/man/man6)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME xingyoufang)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "星游坊")
set(CPACK_PACKAGE_CONTACT "星游坊 <maintainers@users.noreply.c-seed-bf1112b3.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "game hall for web games")
set(CPACK_PACKAGE_DESCRIPTION "星游坊 lists web games in a side bar and opens each game in a tab of its own;
every tab runs in a process and browser session of its own, so several
accounts of one game can be played side by side. It saves game accounts per
local profile and fills them in when a game starts.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Not "games": Debian keeps that section's programs in /usr/games, and the program is a browser of
# web games that lives in bin like any other.
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends come from the shared libraries the executable and the extension link (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The skin names a CJK font; the program runs without it, but its Chinese texts would not render well.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
