# What `cmake --install` puts in place and how CPack packs it for Debian:
# the programs, the desktop entry, the icons and the AppStream metainfo.

include(GNUInstallDirs)

set(FLOWDECK_PROGRAMS flowdeck flowdeck-probe flowdeck-settings flowdeck-log2csv flowdeck-history
    kfr22-sim)
install(TARGETS ${FLOWDECK_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(FLOWDECK_DESKTOP_FILE ${PROJECT_SOURCE_DIR}/packaging/${FLOWDECK_APP_ID}.desktop)
set(FLOWDECK_METAINFO_FILE ${PROJECT_BINARY_DIR}/packaging/${FLOWDECK_APP_ID}.metainfo.xml)
configure_file(${PROJECT_SOURCE_DIR}/packaging/${FLOWDECK_APP_ID}.metainfo.xml.in
               ${FLOWDECK_METAINFO_FILE} @ONLY)

install(FILES ${FLOWDECK_DESKTOP_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${FLOWDECK_METAINFO_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${FLOWDECK_ICON_TREE}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

# The Debian package: flowdeck_<version>_amd64.deb from a release build.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME flowdeck)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Norvale")
set(CPACK_PACKAGE_CONTACT "Flowdeck maintainers <flowdeck@norvale.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Service and monitoring tool for the KFR22 valve controller")
set(CPACK_PACKAGE_DESCRIPTION
    "Flowdeck talks Modbus ASCII to a KFR22 liquid-fuel valve controller over a serial \
port: live dials, bars and strip chart, hourly logs with playback, settings tools. \
Includes the kfr22-sim controller simulator, flowdeck-probe, flowdeck-settings, \
flowdeck-log2csv and flowdeck-history (the valve history in SQLite or PostgreSQL).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The widgets draw with these faces by file (platform/canvas_fonts.cpp):
# Liberation Sans and Mono, DejaVu Sans (core) and its extra-light and
# condensed cuts (extra); fontconfig lets Qt find them by family too.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-liberation2, fonts-dejavu-core, fonts-dejavu-extra, fontconfig")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "desktop-file-utils")
include(CPack)
