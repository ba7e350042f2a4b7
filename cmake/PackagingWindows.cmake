# The Windows packages: a zip of the programs with the README and licence,
# and a 64-bit NSIS installer (Program Files, a Start-menu entry, an
# uninstaller). cpack -G "ZIP;NSIS" in the cross-build folder.
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)

set(CPACK_PACKAGE_NAME Vantorel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Vantorel")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_FILE_NAME "vantorel-${PROJECT_VERSION}-win64")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Vantorel")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_EXECUTABLES vantorel "Vantorel")
set(CPACK_STRIP_FILES ON)

set(CPACK_NSIS_DISPLAY_NAME "Vantorel ${PROJECT_VERSION}")
set(CPACK_NSIS_PACKAGE_NAME "Vantorel")
# CPack's default stub is 32-bit, and a 32-bit installer would put the
# 64-bit programs under "Program Files (x86)".
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
# The uninstall entry's icon (DisplayIcon): the window program's, not the
# install folder's. Four backslashes: the value is read again from
# CPackConfig.cmake, unescaped.
set(CPACK_NSIS_INSTALLED_ICON_NAME "bin\\\\vantorel.exe")

# makensis through a wrapper that gives the installer's files one time.
set(CPACK_NSIS_EXECUTABLE ${CMAKE_CURRENT_LIST_DIR}/windows/makensis.sh)

set(CPACK_GENERATOR ZIP NSIS)
include(CPack)
