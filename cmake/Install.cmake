# Install.cmake -- what `cmake --install` puts where (GNU directory layout, any prefix, DESTDIR
# honoured), the version the programs print, and the Debian package that `cpack -G DEB` makes.
include(GNUInstallDirs)

set(PIPWOLD_DATA_DIR ${CMAKE_INSTALL_DATADIR}/pipwold)
set(PIPWOLD_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/pipwold)
set(PIPWOLD_APP_ID org.pipwold.Pipwold)
set(PIPWOLD_SCREENSHOT_URL "https://pipwold.org/screenshots" CACHE STRING
    "Where docs/screenshots/*.png are published, for the AppStream screenshots")

# The installed game finds its gamedata from its own folder, whatever the prefix.
file(RELATIVE_PATH PIPWOLD_DATA_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/pipwold)
set_property(SOURCE src/shell/start_up.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS PIPWOLD_DATA_FROM_BIN="${PIPWOLD_DATA_FROM_BIN}")
set_property(SOURCE src/shell/command_line.cpp APPEND PROPERTY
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
install(FILES LICENSE gamedata/CREDITS gamedata/OFL.txt gamedata/DEJAVU-LICENSE.txt README.md
  DESTINATION ${PIPWOLD_DOC_DIR})
install(FILES packaging/${PIPWOLD_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PIPWOLD_PACKAGING}/${PIPWOLD_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PIPWOLD_PACKAGING}/pipwold.6 ${PIPWOLD_PACKAGING}/pipwold-fullscreen.6
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
foreach(size 16 22 24 32 48 64 128 256 512)
  install(FILES packaging/icons/${size}/pipwold.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# cpack -G DEB in the build folder: a package for /usr whose dependencies dpkg-shlibdeps reads
# from the programs themselves.
set(CPACK_PACKAGE_NAME pipwold)
set(CPACK_PACKAGE_VENDOR "The Pipwold developers")
set(CPACK_PACKAGE_CONTACT "The Pipwold developers <pipwold@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "fantasy game of dice duels on a generated world map")
set(CPACK_PACKAGE_DESCRIPTION "Every fight is a duel of five dice against five; between fights the party crosses a generated world map of named sites joined by a tree of roads. Win and a new hero joins the party; explore every site to win the map.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
