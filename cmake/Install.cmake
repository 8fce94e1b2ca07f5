# Installing and packaging: `cmake --install build --prefix P` puts the game
# under P (bin/stolen-kisses, share/stolen-kisses/{art,fonts,icon.svg}, the
# .desktop file, the AppStream metainfo, the hicolor icons, and the copyright
# and changelog under share/doc/stolen-kisses), and `cpack -G DEB` (in the
# build folder) makes a Debian package of the same under /usr. Under the
# prefix /usr the game goes into games/, not bin/, as Debian has games
# (the package's section); both lie one folder below the prefix.
#
# The installed binary is stripped (the build's own keeps its symbols), as
# `cmake --install --strip` does, unless the build was configured with
# -DSK_INSTALL_STRIP=OFF.
#
# The executable finds its files at <its folder>/${SK_ASSETS_FROM_BINARY}
# (platform/host/assets.h). The build tree mirrors that layout with links to the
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

# Where the game's binary goes, decided when the install runs (the prefix may
# be given then): games/ under /usr, else bin/.
file(RELATIVE_PATH SK_ASSETS_FROM_GAMES "/prefix/games" "/prefix/${SK_ASSETS_INSTALL_DIR}")
if(NOT SK_ASSETS_FROM_GAMES STREQUAL SK_ASSETS_FROM_BINARY)
  message(FATAL_ERROR "games/ and ${CMAKE_INSTALL_BINDIR}/ must lie at the same depth")
endif()
option(SK_INSTALL_STRIP "Strip the game's binary when it is installed" ON)
install(CODE "
  if(NOT DEFINED CMAKE_INSTALL_DO_STRIP)
    set(CMAKE_INSTALL_DO_STRIP ${SK_INSTALL_STRIP})
  endif()
  set(SK_GAME_DIR ${CMAKE_INSTALL_BINDIR})
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    set(SK_GAME_DIR games)
  endif()")
install(TARGETS stolen-kisses RUNTIME DESTINATION "\${SK_GAME_DIR}")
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

# The copyright (the game's and the fonts') and the changelog, in Debian's
# formats (the changelog has this version's release entry, compressed as
# Debian keeps them).
string(REGEX MATCH "^([0-9]+)-([0-9]+)-([0-9]+)$" SK_DATE_OK "${SK_RELEASE_DATE}")
if(NOT SK_DATE_OK)
  message(FATAL_ERROR "SK_RELEASE_DATE must be YYYY-MM-DD, not ${SK_RELEASE_DATE}")
endif()
math(EXPR SK_Y "${CMAKE_MATCH_1}")
math(EXPR SK_M "${CMAKE_MATCH_2}")
math(EXPR SK_D "${CMAKE_MATCH_3}")
# The day of the week (Zeller's congruence: 0 is Saturday).
set(SK_ZY ${SK_Y})
set(SK_ZM ${SK_M})
if(SK_ZM LESS 3)
  math(EXPR SK_ZM "${SK_ZM} + 12")
  math(EXPR SK_ZY "${SK_ZY} - 1")
endif()
math(EXPR SK_WEEKDAY "(${SK_D} + 13 * (${SK_ZM} + 1) / 5 + ${SK_ZY} % 100 + ${SK_ZY} % 100 / 4 + ${SK_ZY} / 400 - 2 * (${SK_ZY} / 100) + 700) % 7")
set(SK_DAYS Sat Sun Mon Tue Wed Thu Fri)
list(GET SK_DAYS ${SK_WEEKDAY} SK_DAY_NAME)
math(EXPR SK_MONTH_INDEX "${SK_M} - 1")
set(SK_MONTHS Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(GET SK_MONTHS ${SK_MONTH_INDEX} SK_MONTH_NAME)
string(REGEX REPLACE "^0" "" SK_DAY "${CMAKE_MATCH_3}")
set(SK_CHANGELOG_DATE "${SK_DAY_NAME}, ${SK_DAY} ${SK_MONTH_NAME} ${SK_Y} 12:00:00 +0000")
set(SK_DOC_DIR "${CMAKE_INSTALL_DATAROOTDIR}/doc/stolen-kisses")
set(SK_MAINTAINER "Stolen Kisses Studio <games@apps.example.com>")
configure_file("${CMAKE_SOURCE_DIR}/desktop/changelog.in" "${CMAKE_BINARY_DIR}/desktop/changelog" @ONLY)
find_program(SK_GZIP gzip REQUIRED)
add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/desktop/changelog.gz"
  COMMAND "${SK_GZIP}" -9nkf "${CMAKE_BINARY_DIR}/desktop/changelog"
  DEPENDS "${CMAKE_BINARY_DIR}/desktop/changelog"
  COMMENT "Compressing the changelog")
add_custom_target(sk_changelog ALL DEPENDS "${CMAKE_BINARY_DIR}/desktop/changelog.gz")
install(FILES "${CMAKE_SOURCE_DIR}/desktop/copyright" "${CMAKE_BINARY_DIR}/desktop/changelog.gz"
        DESTINATION "${SK_DOC_DIR}")

# The Debian package: shared-library dependencies found by dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME stolen-kisses)
set(CPACK_PACKAGE_VENDOR "Stolen Kisses Studio")
set(CPACK_PACKAGE_CONTACT "${SK_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "casual kissing game for touch screens and mice")
# (Lines of at most 80 characters, as Debian's package descriptions have them.)
set(CPACK_PACKAGE_DESCRIPTION
    "A couple sits in a scene; hold a finger or the mouse button on them to
kiss and fill the kiss meter while onlookers walk by and peekers pop up.
Eight levels in four scenes; progress is kept in the user's data directory.")
set(CPACK_PACKAGE_HOMEPAGE_URL "${SK_DEVELOPER_URL}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
