# What a host or an administrator gets from `cmake --install` and from the Debian package: the
# library with its header, pkg-config and CMake package files, and the command with its manual.
include(CMakePackageConfigHelpers)

set(TAVI_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/TaviReport)

install(TARGETS tavireport_library EXPORT TaviReportTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
# The core beneath the library and the command is no library to link: no unversioned name. The
# package files know it only to find it when a host links the library.
install(TARGETS tavi_core EXPORT TaviReportTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_SKIP)
install(TARGETS tavireport RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/tavireport.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

install(EXPORT TaviReportTargets NAMESPACE TaviReport:: DESTINATION ${TAVI_CMAKE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/TaviReportConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/TaviReportConfig.cmake
                              INSTALL_DESTINATION ${TAVI_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/TaviReportConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/TaviReportConfig.cmake
              ${PROJECT_BINARY_DIR}/TaviReportConfigVersion.cmake
        DESTINATION ${TAVI_CMAKE_DIR})

# The pkg-config file finds its prefix from where it lies, so the tree may be moved (the package
# installs under /usr whatever the configured prefix).
file(RELATIVE_PATH TAVI_PC_TO_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
configure_file(${CMAKE_CURRENT_LIST_DIR}/tavireport.pc.in ${PROJECT_BINARY_DIR}/tavireport.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/tavireport.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

find_program(GZIP_PROGRAM gzip REQUIRED)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/tavireport.1.gz
                   COMMAND ${GZIP_PROGRAM} -9n -c ${PROJECT_SOURCE_DIR}/app/tavireport.1
                           > ${PROJECT_BINARY_DIR}/tavireport.1.gz
                   DEPENDS ${PROJECT_SOURCE_DIR}/app/tavireport.1
                   COMMENT "Compressing the manual page")
add_custom_target(tavireport_manual ALL DEPENDS ${PROJECT_BINARY_DIR}/tavireport.1.gz)
install(FILES ${PROJECT_BINARY_DIR}/tavireport.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

include(${CMAKE_CURRENT_LIST_DIR}/Package.cmake)
