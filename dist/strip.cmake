# Run by CPack on its staging tree before it packs: strips the program as
# Debian's own tools do, the symbols and the compiler's notes alike.
file(GLOB_RECURSE programs "${CPACK_TEMPORARY_DIRECTORY}/lirae")
list(FILTER programs INCLUDE REGEX "/(games|bin)/lirae$")
if(NOT programs)
  message(FATAL_ERROR "strip.cmake: no program below ${CPACK_TEMPORARY_DIRECTORY}")
endif()
foreach(program ${programs})
  execute_process(COMMAND strip --remove-section=.comment --remove-section=.note ${program} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "strip ${program}: ${status}")
  endif()
endforeach()
