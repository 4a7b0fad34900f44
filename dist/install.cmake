# What `cmake --install` puts where (GNUInstallDirs), and the Debian package
# CPack makes of it. The installed program finds the game at
# DATADIR/lirae/demo relative to itself (see src/main/bundled_game.h).
set(LIRAE_INSTALLED_GAME ${CMAKE_INSTALL_FULL_DATADIR}/lirae/demo)
set(LIRAE_DIST ${CMAKE_SOURCE_DIR}/dist)
set(LIRAE_DIST_OUT ${CMAKE_BINARY_DIR}/dist)
configure_file(${LIRAE_DIST}/lirae.6 ${LIRAE_DIST_OUT}/lirae.6 @ONLY)
# Installed compressed, as man pages are on Debian.
file(ARCHIVE_CREATE OUTPUT ${LIRAE_DIST_OUT}/lirae.6.gz PATHS ${LIRAE_DIST_OUT}/lirae.6 FORMAT raw COMPRESSION GZip)
configure_file(${LIRAE_DIST}/org.lirae.lirae.metainfo.xml ${LIRAE_DIST_OUT}/org.lirae.lirae.metainfo.xml @ONLY)

install(TARGETS lirae RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/demo/ DESTINATION ${CMAKE_INSTALL_DATADIR}/lirae/demo)
install(FILES ${LIRAE_DIST}/lirae.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${LIRAE_DIST_OUT}/org.lirae.lirae.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${LIRAE_DIST_OUT}/lirae.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
foreach(size 32 48 64 128)
  install(FILES ${LIRAE_DIST}/icons/lirae-${size}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME lirae.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/tools/art/icon.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME lirae.svg)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lirae)
set(CPACK_PACKAGE_VENDOR "Lirae developers")
set(CPACK_PACKAGE_CONTACT "Lirae developers <lirae@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION "Plays Korean (CP949) stories written as plain-text scene scripts in a\n\
640x480 window, with portraits, a typing message window, choices, an\n\
opening, a title menu and looping MIDI music. Ships with a small game\n\
and checks the scene files of a story being written.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Text needs a font with Hangul: fonts-nanum holds NanumGothicCoding (in
# Debian 12 fonts-nanum-coding is a transitional package depending on it);
# each other one has Hangul too. No SoundFont is named: libfluidsynth3
# depends on one.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-nanum | fonts-noto-cjk | fonts-unfonts-core | fonts-baekmuk")
include(CPack)
