# `cmake --build --preset ci --target package` makes the Debian package of the installed tree.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavireport)
set(CPACK_PACKAGE_VENDOR "TaviReport")
set(CPACK_PACKAGE_CONTACT "TaviReport developers <tavireport@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "report centre library for hotel management programs")
set(CPACK_PACKAGE_DESCRIPTION
    "The library libtavireport.so.1, whose one function TaviReportPrint shows the report centre, \
the room-state view or one report on a hotel's database, with its C header, pkg-config and \
CMake files, and the tavireport command that creates a demo hotel and runs reports headless.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# Dependencies come from the libraries the binaries link.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
# Qt's own dialog texts in Chinese.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
include(CPack)
