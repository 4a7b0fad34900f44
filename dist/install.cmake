# What `cmake --install` puts where (GNUInstallDirs), and the Debian packages
# CPack makes of it: lirae (the program and what the desktop shows of it) and
# lirae-data (the bundled game, the same on every architecture). The
# installed program finds the game at DATADIR/lirae/demo relative to itself
# (see src/main/bundled_game.h), so the package's BINDIR=games still finds it.
set(LIRAE_INSTALLED_GAME ${CMAKE_INSTALL_FULL_DATADIR}/lirae/demo)
set(LIRAE_DIST ${CMAKE_SOURCE_DIR}/dist)
set(LIRAE_DIST_OUT ${CMAKE_BINARY_DIR}/dist)
configure_file(${LIRAE_DIST}/lirae.6 ${LIRAE_DIST_OUT}/lirae.6 @ONLY)
configure_file(${LIRAE_DIST}/org.lirae.lirae.metainfo.xml ${LIRAE_DIST_OUT}/org.lirae.lirae.metainfo.xml @ONLY)
configure_file(${LIRAE_DIST}/changelog ${LIRAE_DIST_OUT}/changelog COPYONLY)

# Compressed as Debian wants them: best compression, no name or time in the
# header, so that the same sources make the same package.
function(lirae_gzip file)
  execute_process(COMMAND gzip -9n -c ${file} OUTPUT_FILE ${file}.gz RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip -9n ${file}: ${status}")
  endif()
endfunction()
lirae_gzip(${LIRAE_DIST_OUT}/lirae.6)
lirae_gzip(${LIRAE_DIST_OUT}/changelog)

install(TARGETS lirae RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
install(FILES ${LIRAE_DIST}/lirae.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT program)
install(FILES ${LIRAE_DIST_OUT}/org.lirae.lirae.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        COMPONENT program)
install(FILES ${LIRAE_DIST_OUT}/lirae.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT program)
foreach(size 32 48 64 128)
  install(FILES ${LIRAE_DIST}/icons/lirae-${size}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME lirae.png COMPONENT program)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/tools/art/icon.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME lirae.svg COMPONENT program)

# The game's README speaks of the source tree: it stays there.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/demo/ DESTINATION ${CMAKE_INSTALL_DATADIR}/lirae/demo COMPONENT data
        PATTERN README.md EXCLUDE)
# The packages' own files, only in the packages (a plain `cmake --install`
# leaves them out): each package's licence and changelog in its doc folder,
# and lintian's overrides.
foreach(component program data)
  set(package lirae)
  if(component STREQUAL "data")
    set(package lirae-data)
  endif()
  install(FILES ${LIRAE_DIST}/copyright ${LIRAE_DIST_OUT}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package}
          COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()
install(FILES ${LIRAE_DIST}/lirae-data.lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME lirae-data COMPONENT data EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lirae)
set(CPACK_PACKAGE_VENDOR "The Lirae developers")
set(CPACK_PACKAGE_CONTACT "The Lirae developers <developers@lirae.org>")
# No summary shared by both packages: each one's is its description's first line.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PRE_BUILD_SCRIPTS ${LIRAE_DIST}/strip.cmake)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL program data)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SOURCE lirae)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME lirae)
set(CPACK_COMPONENT_PROGRAM_DESCRIPTION "visual-novel engine for Korean stories\n\
Plays Korean (CP949) stories written as plain-text scene scripts in a\n\
640x480 window, with portraits, a typing message window, choices, an\n\
opening, a title menu and looping MIDI music. Ships with a small game\n\
(in lirae-data) and checks the scene files of a story being written.")
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SHLIBDEPS ON)
# Text needs a font with Hangul: fonts-nanum holds NanumGothicCoding (in
# Debian 12 fonts-nanum-coding is a transitional package depending on it);
# each other one has Hangul too. No SoundFont is named: libfluidsynth3
# depends on one.
set(CPACK_DEBIAN_PROGRAM_PACKAGE_DEPENDS "fonts-nanum | fonts-noto-cjk | fonts-unfonts-core | fonts-baekmuk")
# Self-voicing (V) speaks through speech-dispatcher, loaded only when asked.
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SUGGESTS "speech-dispatcher")

set(CPACK_DEBIAN_DATA_PACKAGE_NAME lirae-data)
set(CPACK_DEBIAN_DATA_PACKAGE_ARCHITECTURE all)
set(CPACK_COMPONENT_DATA_DESCRIPTION "visual-novel engine for Korean stories - bundled game\n\
The short game lirae plays when it is given no other: its CP949 scene\n\
scripts, pictures, MIDI songs and a sound, the same on every\n\
architecture.")
include(CPack)
cpack_add_component(data)
cpack_add_component(program DEPENDS data)
