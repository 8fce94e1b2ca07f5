# Installing and packaging: `cmake --install build --prefix P` puts the game
# under P (bin/stolen-kisses, share/stolen-kisses/{art,fonts,icon.svg}, the
# .desktop file, the AppStream metainfo and the hicolor icons), and
# `cpack -G DEB` (in the build folder) makes a Debian package of the same.
#
# The executable finds its files at <its folder>/${SK_ASSETS_FROM_BINARY}
# (platform/assets.h). The build tree mirrors that layout with links to the
# sources, so build/main/stolen-kisses, the tests and the benchmarks find the
# checkout's art the same way the installed game finds its own.
set(SK_ASSETS_BUILD_DIR "${CMAKE_BINARY_DIR}/${SK_ASSETS_INSTALL_DIR}")
file(MAKE_DIRECTORY "${SK_ASSETS_BUILD_DIR}")
foreach(link art:art/svg fonts:assets/fonts icon.svg:assets/icon/stolen-kisses.svg)
  string(REPLACE ":" ";" pair "${link}")
  list(GET pair 0 name)
  list(GET pair 1 source)
  file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${source}" "${SK_ASSETS_BUILD_DIR}/${name}" SYMBOLIC)
endforeach()

# The icon theme's PNG sizes, rasterised from the icon with the game's own rasteriser.
set(SK_ICON_SIZES 16 22 24 32 48 64 128 256 512)
set(SK_ICON_DIR "${CMAKE_BINARY_DIR}/icons/hicolor")
set(SK_ICON_PNGS "")
foreach(n ${SK_ICON_SIZES})
  list(APPEND SK_ICON_PNGS "${SK_ICON_DIR}/${n}x${n}/apps/${SK_APP_ID}.png")
endforeach()
add_custom_command(OUTPUT ${SK_ICON_PNGS}
  COMMAND sk-icons "${CMAKE_SOURCE_DIR}/assets/icon/stolen-kisses.svg" "${SK_ICON_DIR}" "${SK_APP_ID}"
          ${SK_ICON_SIZES}
  DEPENDS sk-icons "${CMAKE_SOURCE_DIR}/assets/icon/stolen-kisses.svg"
  COMMENT "Rasterising the application icon")
add_custom_target(sk_icons ALL DEPENDS ${SK_ICON_PNGS})

# The date of this version's release (the metainfo's release entry).
set(SK_RELEASE_DATE "2026-12-24")
configure_file("${CMAKE_SOURCE_DIR}/desktop/stolen-kisses.desktop.in"
               "${CMAKE_BINARY_DIR}/desktop/${SK_APP_ID}.desktop" @ONLY)
configure_file("${CMAKE_SOURCE_DIR}/desktop/stolen-kisses.metainfo.xml.in"
               "${CMAKE_BINARY_DIR}/desktop/${SK_APP_ID}.metainfo.xml" @ONLY)

install(TARGETS stolen-kisses RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(DIRECTORY "${CMAKE_SOURCE_DIR}/art/svg/" DESTINATION "${SK_ASSETS_INSTALL_DIR}/art"
        FILES_MATCHING PATTERN "*.svg")
install(DIRECTORY "${CMAKE_SOURCE_DIR}/assets/fonts/" DESTINATION "${SK_ASSETS_INSTALL_DIR}/fonts")
install(FILES "${CMAKE_SOURCE_DIR}/assets/icon/stolen-kisses.svg"
        DESTINATION "${SK_ASSETS_INSTALL_DIR}" RENAME icon.svg)
install(FILES "${CMAKE_SOURCE_DIR}/assets/icon/stolen-kisses.svg"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps" RENAME "${SK_APP_ID}.svg")
install(DIRECTORY "${SK_ICON_DIR}/" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor")
install(FILES "${CMAKE_BINARY_DIR}/desktop/${SK_APP_ID}.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${CMAKE_BINARY_DIR}/desktop/${SK_APP_ID}.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")

# The Debian package: shared-library dependencies found by dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME stolen-kisses)
set(CPACK_PACKAGE_VENDOR "Stolen Kisses Studio")
set(CPACK_PACKAGE_CONTACT "Stolen Kisses Studio <games@apps.example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "casual kissing game for touch screens and mice")
set(CPACK_PACKAGE_DESCRIPTION
    "A couple sits in a scene; hold a finger or the mouse button on them to kiss \
and fill the kiss meter while onlookers walk by and peekers pop up. Eight levels \
in four scenes; progress is kept in the user's data directory.")
set(CPACK_PACKAGE_HOMEPAGE_URL "${SK_DEVELOPER_URL}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
