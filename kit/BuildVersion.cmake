# Writes the build number to the kit's text resource "Vexlo/buildVersion" when
# it changed. The number is FARTGAME_BUILD_VERSION when given, else the count
# of commits of the source tree, else 0.
#   cmake -DSOURCE_DIR=... -DOUTPUT=... [-DBUILD_VERSION=N] -P BuildVersion.cmake
if(BUILD_VERSION MATCHES "^[0-9]+$")
  set(version ${BUILD_VERSION})
else()
  execute_process(COMMAND git -C ${SOURCE_DIR} rev-list --count HEAD
                  OUTPUT_VARIABLE version OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE result ERROR_QUIET)
  if(NOT result EQUAL 0 OR NOT version MATCHES "^[0-9]+$")
    set(version 0)
  endif()
endif()
set(old "")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
endif()
if(NOT old STREQUAL "${version}")
  file(WRITE ${OUTPUT} "${version}")
endif()
