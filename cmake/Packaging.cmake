# `cpack -G DEB` in the build folder makes a Debian package of what
# `cmake --install` lays out, installed below /usr.
set(CPACK_PACKAGE_NAME vantrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Vantrel developers")
set(CPACK_PACKAGE_CONTACT "Vantrel developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop machine for learning the 6502 microprocessor")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Vantrel, the 6502 Trinket, simulates a small 6502 computer with a console, a memory "
    "view, a CompactFlash card and a seven-segment display, with a code editor for C and "
    "assembly (built with cc65), a debugger, scenarios, lessons and a headless runner.")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON) # the debugging information stays in the build
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The code editor builds programs with cc65; the console asks for a monospaced font.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cc65, fonts-dejavu-core")
include(CPack)
