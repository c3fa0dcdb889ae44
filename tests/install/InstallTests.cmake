# InstallTests.cmake -- the packaging files checked by their validators, the command line of the
# real programs, the installed tree played under Xvfb, and the Debian package built by debian/.
set(PIPWOLD_PACKAGING_BUILD ${CMAKE_BINARY_DIR}/packaging)
set(INSTALL_TESTS ${CMAKE_CURRENT_LIST_DIR})

add_test(NAME desktop_entry_valid
  COMMAND desktop-file-validate ${CMAKE_SOURCE_DIR}/packaging/org.pipwold.Pipwold.desktop)
add_test(NAME metainfo_valid
  COMMAND appstreamcli validate --no-net ${PIPWOLD_PACKAGING_BUILD}/org.pipwold.Pipwold.metainfo.xml)
add_test(NAME man_page_valid COMMAND mandoc -T lint -W style ${PIPWOLD_PACKAGING_BUILD}/pipwold.6)

add_test(NAME command_line
  COMMAND bash ${INSTALL_TESTS}/command_line.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
add_test(NAME debian_package COMMAND bash ${INSTALL_TESTS}/debian_package.sh ${CMAKE_SOURCE_DIR})
add_test(NAME install_end_to_end COMMAND bash ${INSTALL_TESTS}/run_install_test.sh ${CMAKE_BINARY_DIR})
# Timed input and screenshots: run it alone, not beside the unit tests.
set_tests_properties(install_end_to_end PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
# One whole package build on every core it may use: run it alone. 77: debhelper is not installed.
set_tests_properties(debian_package PROPERTIES TIMEOUT 600 RUN_SERIAL TRUE SKIP_RETURN_CODE 77)
# debian/control's Build-Depends, tools/install-deps.sh and CMake's pkg_check_modules agree.
add_test(NAME build_depends COMMAND bash ${INSTALL_TESTS}/build_depends.sh ${CMAKE_SOURCE_DIR})
set_tests_properties(build_depends PROPERTIES SKIP_RETURN_CODE 77)
