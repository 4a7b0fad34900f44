# Fails when a source file under SOURCE_DIR includes what its room may not
# see. Run as: cmake -DSOURCE_DIR=src -P tools/check_layers.cmake
#
#   base/                    nothing but base/
#   platform/*.h             the public face: base/ and the public face
#   platform/formats/        base/ and formats/ only (no Windows or host types)
#   platform/pixels/         base/, pixels/ and the public face
#   platform/raster/         base/, pixels/, raster/ and the public face
#   platform/<other room>/   base/ and anything of platform/
#   story/                   the story face: base/, the public face and story/
#   the engine, floor by floor, low to high:
#     settings/ shell/ render/ visual/ message/ music/ script/ screens/ app/
#                            base/, the platform's public face, story/, its own floor
#                            and the floors below it
#   check/                   what the engine may, and check/
#   player/                  base/, the public face, story/ and player/: the
#                            player's layer knows the story through its face only
#   author/                  base/, the public face, story/ and author/: the
#                            author's view knows the story through its face only
#   main/                    all of the above and platform/hosts/
#
# Only platform/ includes the machine's libraries (SDL2, FreeType, fontconfig,
# FluidSynth, libpng, iconv, ALSA).
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=DIR -P check_layers.cmake")
endif()

get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)
# Low to high: each floor of the engine sees only itself and the floors below.
set(engine_floors settings shell render visual message music script screens app)
set(public_face "^platform/[^/]+\\.h$")
set(machine_libraries "^(SDL|ft2build\\.h|freetype/|fontconfig/|fluidsynth|png\\.h|iconv\\.h|alsa/)")

# Sets allowed to the list of regular expressions a file of this room may include.
function(allowed_includes file out)
  string(REGEX MATCH "^[^/]+" room "${file}")
  set(allowed "^base/")
  if(file MATCHES "^platform/formats/")
    list(APPEND allowed "^platform/formats/")
  elseif(file MATCHES "^platform/pixels/")
    list(APPEND allowed "^platform/pixels/" "${public_face}")
  elseif(file MATCHES "${public_face}")
    list(APPEND allowed "${public_face}")
  elseif(file MATCHES "^platform/raster/")
    list(APPEND allowed "^platform/pixels/" "^platform/raster/" "${public_face}")
  elseif(room STREQUAL "platform")
    list(APPEND allowed "^platform/")
  elseif(room STREQUAL "base")
  elseif(room STREQUAL "story" OR room STREQUAL "player" OR room STREQUAL "author")
    list(APPEND allowed "${public_face}" "^story/" "^${room}/")
  else()
    list(APPEND allowed "${public_face}" "^story/")
    foreach(engine ${engine_floors})
      list(APPEND allowed "^${engine}/")
      if(engine STREQUAL room)
        break()
      endif()
    endforeach()
    if(room STREQUAL "check" OR room STREQUAL "main")
      list(APPEND allowed "^check/")
    endif()
    if(room STREQUAL "main")
      list(APPEND allowed "^player/" "^author/" "^main/" "^platform/hosts/")
    endif()
  endif()
  set(${out} "${allowed}" PARENT_SCOPE)
endfunction()

# Appends to errors each include of the machine's libraries outside platform/.
function(check_machine_includes file)
  if(file MATCHES "^platform/")
    return()
  endif()
  file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*<")
  foreach(line ${lines})
    string(REGEX REPLACE "^[^<]*<([^>]*)>.*$" "\\1" included "${line}")
    if(included MATCHES "${machine_libraries}")
      string(APPEND errors "  ${file}: may not include <${included}>: only the platform uses the machine's libraries\n")
    endif()
  endforeach()
  set(errors "${errors}" PARENT_SCOPE)
endfunction()

# Appends to errors each project include the file's room may not see.
function(check_project_includes file)
  file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  allowed_includes(${file} allowed)
  foreach(line ${lines})
    string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" included "${line}")
    set(ok FALSE)
    foreach(pattern ${allowed})
      if(included MATCHES "${pattern}")
        set(ok TRUE)
        break()
      endif()
    endforeach()
    if(NOT ok)
      string(APPEND errors "  ${file}: may not include \"${included}\"\n")
    endif()
  endforeach()
  set(errors "${errors}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
set(errors "")
foreach(file ${sources})
  check_machine_includes(${file})
  check_project_includes(${file})
endforeach()
if(errors)
  message(FATAL_ERROR "includes across the layers (see tools/check_layers.cmake):\n${errors}")
endif()
