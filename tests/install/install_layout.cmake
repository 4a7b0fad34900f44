# cmake -DBUILD_DIR=... -DPREFIX=... -P install_layout.cmake
# Installs the build into PREFIX, checks what is where, validates the
# desktop entry and the metainfo, and plays the installed game headless
# from the installed program, found beside it and through XDG_DATA_DIRS.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} OUTPUT_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

set(expected
  bin/lirae
  share/lirae/demo/scene/scn001.txt
  share/lirae/demo/midi/m_op.mid
  share/lirae/demo/data/title.bmp
  share/applications/lirae.desktop
  share/metainfo/org.lirae.lirae.metainfo.xml
  share/man/man6/lirae.6.gz
  share/icons/hicolor/32x32/apps/lirae.png
  share/icons/hicolor/128x128/apps/lirae.png
  share/icons/hicolor/scalable/apps/lirae.svg)
foreach(file ${expected})
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
execute_process(COMMAND gzip -dc ${PREFIX}/share/man/man6/lirae.6.gz OUTPUT_VARIABLE man)
# The page names the game's place under the configured prefix, not this one.
if(NOT man MATCHES "\\.TH LIRAE 6 [^\n]*\"lirae [0-9]+\\.[0-9]+\\.[0-9]+\"" OR NOT man MATCHES "/share/lirae/demo\n"
   OR man MATCHES "@")
  message(FATAL_ERROR "the man page lacks its version or the installed game's place")
endif()

function(check_valid)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN}: ${out}")
  endif()
endfunction()
check_valid(desktop-file-validate ${PREFIX}/share/applications/lirae.desktop)
check_valid(appstreamcli validate --no-net --strict ${PREFIX}/share/metainfo/org.lirae.lirae.metainfo.xml)

# From a folder without a scene folder, so the bundled game is the one played.
function(play program xdgDataDirs label)
  set(trace ${PREFIX}/trace-${label}.jsonl)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env XDG_DATA_DIRS=${xdgDataDirs}
                          ${program} --headless --frames 300 --trace ${trace}
                  WORKING_DIRECTORY ${PREFIX} RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${label}: the installed program ended with ${status}: ${errors}")
  endif()
  file(STRINGS ${trace} steps)
  list(LENGTH steps count)
  list(GET steps 0 first)
  if(NOT count EQUAL 300 OR NOT first MATCHES "^{\"step\":1,\"state\":11,")
    message(FATAL_ERROR "${label}: ${count} steps, the first ${first}; the opening should have played 300")
  endif()
  message(STATUS "${label}: 300 steps of the installed game")
endfunction()
play(${PREFIX}/bin/lirae ${PREFIX}/nowhere beside-the-program)
# Two levels down, so that no share/ is beside it.
file(COPY ${PREFIX}/bin/lirae DESTINATION ${PREFIX}/elsewhere/bin)
play(${PREFIX}/elsewhere/bin/lirae "${PREFIX}/nowhere:${PREFIX}/share" through-xdg-data-dirs)
