# A Debian package of the installed tree: cpack -G DEB in the build folder.
set(CPACK_PACKAGE_NAME vantorel)
# Spelled out: CPack's default is MAJOR.MINOR.PATCH, which would drop the
# fourth part of 1.0.0.0.
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "${VANTOREL_TITLE}")
set(CPACK_PACKAGE_CONTACT "Vantorel developers <developers@vantorel.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "Type the board's crystal frequency and get the ${VANTOREL_LINE_COUNT}-line assembly source of the
Micro-C51 library's serial set-up routine serinit with its crystal constant
filled in. Includes vantorel-cli for build scripts and a baud-rate report.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The shared-library scan cannot see Qt's platform plugins, loaded at run
# time, nor the fonts: the window's layout is measured for Liberation's
# metrics (without them the label's caption is cut off), and the list's hint
# is Thai.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation, fonts-thai-tlwg")
set(CPACK_GENERATOR DEB)
include(CPack)
