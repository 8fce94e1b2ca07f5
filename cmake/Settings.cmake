# Build-time settings: advert unit identifiers and the outbound addresses.
# Override any of them with -DNAME=value at configure time.
set(SK_BANNER_UNIT "house-banner-main" CACHE STRING "Banner advert unit identifier")
set(SK_INTERSTITIAL_UNIT "house-interstitial-main" CACHE STRING "Interstitial advert unit identifier")
set(SK_DEVELOPER_URL "https://apps.example.com/developer/stolen-kisses-studio" CACHE STRING "Developer page address")
foreach(i RANGE 1 17)
  set(SK_MORE_GAMES_URL_${i} "https://apps.example.com/app/stolen-kisses-studio-game-${i}"
      CACHE STRING "More-games link ${i}")
endforeach()

set(SK_MORE_GAMES_LIST "")
foreach(i RANGE 1 17)
  string(APPEND SK_MORE_GAMES_LIST "    \"${SK_MORE_GAMES_URL_${i}}\",\n")
endforeach()
# Where the installed game keeps its own files, relative to its executable
# (bin/../share/stolen-kisses under any prefix); see platform/host/assets.h.
include(GNUInstallDirs)
# The desktop's name for the game: the .desktop file, the icon, the window class.
set(SK_APP_ID "com.example.apps.StolenKisses" CACHE STRING "Desktop application identifier")
set(SK_ASSETS_INSTALL_DIR "${CMAKE_INSTALL_DATADIR}/stolen-kisses")
file(RELATIVE_PATH SK_ASSETS_FROM_BINARY "/prefix/${CMAKE_INSTALL_BINDIR}" "/prefix/${SK_ASSETS_INSTALL_DIR}")

configure_file(${CMAKE_SOURCE_DIR}/cmake/settings.h.in ${CMAKE_BINARY_DIR}/generated/settings.h @ONLY)
