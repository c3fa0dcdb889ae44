# Install.cmake -- what `cmake --install` puts where (GNU directory layout, any prefix, DESTDIR
# honoured) and the version the programs print. The Debian package (debian/) installs the programs
# with CMAKE_INSTALL_BINDIR=games and the data with CMAKE_INSTALL_DATADIR=share/games; the desktop
# entry, icons and AppStream file stay under CMAKE_INSTALL_DATAROOTDIR, where desktops look.
include(GNUInstallDirs)

# The project's maintainer and home page live in debian/control alone; the AppStream file reads
# them from there.
file(STRINGS ${CMAKE_SOURCE_DIR}/debian/control PIPWOLD_MAINTAINER REGEX "^Maintainer: " LIMIT_COUNT 1)
file(STRINGS ${CMAKE_SOURCE_DIR}/debian/control PIPWOLD_HOMEPAGE REGEX "^Homepage: " LIMIT_COUNT 1)
string(REGEX REPLACE "^Maintainer: " "" PIPWOLD_MAINTAINER "${PIPWOLD_MAINTAINER}")
string(REGEX REPLACE "^Homepage: " "" PIPWOLD_HOMEPAGE "${PIPWOLD_HOMEPAGE}")
string(REGEX REPLACE "^.*<(.*)>$" "\\1" PIPWOLD_CONTACT "${PIPWOLD_MAINTAINER}")

# A release has one date, the newest changelog entry's; the manual page and the AppStream release
# read it from there (as YYYY-MM-DD).
file(STRINGS ${CMAKE_SOURCE_DIR}/debian/changelog PIPWOLD_SIGNATURE REGEX "^ -- " LIMIT_COUNT 1)
if(NOT PIPWOLD_SIGNATURE MATCHES ">  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "debian/changelog: no date in the newest entry's signature line")
endif()
set(PIPWOLD_RELEASE_DAY ${CMAKE_MATCH_1})
set(PIPWOLD_RELEASE_YEAR ${CMAKE_MATCH_3})
set(PIPWOLD_MONTHS Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND PIPWOLD_MONTHS ${CMAKE_MATCH_2} PIPWOLD_RELEASE_MONTH)
math(EXPR PIPWOLD_RELEASE_MONTH "${PIPWOLD_RELEASE_MONTH} + 1")
if(PIPWOLD_RELEASE_MONTH LESS 10)
  set(PIPWOLD_RELEASE_MONTH 0${PIPWOLD_RELEASE_MONTH})
endif()
if(PIPWOLD_RELEASE_DAY LESS 10)
  set(PIPWOLD_RELEASE_DAY 0${PIPWOLD_RELEASE_DAY})
endif()
set(PIPWOLD_RELEASE_DATE ${PIPWOLD_RELEASE_YEAR}-${PIPWOLD_RELEASE_MONTH}-${PIPWOLD_RELEASE_DAY})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/debian/changelog)

set(PIPWOLD_DATA_DIR ${CMAKE_INSTALL_DATADIR}/pipwold)
set(PIPWOLD_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/pipwold)
set(PIPWOLD_APP_ID org.pipwold.Pipwold)
set(PIPWOLD_SCREENSHOT_URL "${PIPWOLD_HOMEPAGE}/screenshots" CACHE STRING
    "Where docs/screenshots/*.png are published, for the AppStream screenshots")

# The installed game finds its gamedata from its own folder, whatever the prefix.
file(RELATIVE_PATH PIPWOLD_DATA_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/pipwold)
set_property(SOURCE src/app/start_up.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS PIPWOLD_DATA_FROM_BIN="${PIPWOLD_DATA_FROM_BIN}")
set_property(SOURCE src/app/command_line.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS PIPWOLD_VERSION="${PROJECT_VERSION}")

# The files that carry the version are made in the build folder.
set(PIPWOLD_PACKAGING ${CMAKE_BINARY_DIR}/packaging)
configure_file(packaging/${PIPWOLD_APP_ID}.metainfo.xml.in ${PIPWOLD_PACKAGING}/${PIPWOLD_APP_ID}.metainfo.xml @ONLY)
configure_file(packaging/pipwold.6.in ${PIPWOLD_PACKAGING}/pipwold.6 @ONLY)
file(WRITE ${PIPWOLD_PACKAGING}/pipwold-fullscreen.6 ".so man6/pipwold.6\n")

install(TARGETS pipwold pipwold-fullscreen RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The licences and credits go to the documentation folder, not beside the data.
install(DIRECTORY gamedata/ DESTINATION ${PIPWOLD_DATA_DIR}/gamedata
  PATTERN CREDITS EXCLUDE PATTERN "*LICENSE*" EXCLUDE PATTERN OFL.txt EXCLUDE)
install(FILES LICENSE gamedata/CREDITS gamedata/OFL.txt gamedata/DEJAVU-LICENSE.txt README.md docs/modding.md
  DESTINATION ${PIPWOLD_DOC_DIR})
install(FILES packaging/${PIPWOLD_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
install(FILES ${PIPWOLD_PACKAGING}/${PIPWOLD_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)
install(FILES ${PIPWOLD_PACKAGING}/pipwold.6 ${PIPWOLD_PACKAGING}/pipwold-fullscreen.6
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
foreach(size 16 22 24 32 48 64 128 256 512)
  install(FILES packaging/icons/${size}/pipwold.png
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
