# `lifter --version` prints the project's version and, built from a git checkout, its commit.
# Run by CTest with LIFTER (the built game), SOURCE_DIR and VERSION.
execute_process(COMMAND ${LIFTER} --version OUTPUT_VARIABLE printed RESULT_VARIABLE failed
                OUTPUT_STRIP_TRAILING_WHITESPACE)
if(failed)
  message(FATAL_ERROR "lifter --version failed: ${failed}")
endif()
if(NOT printed MATCHES "^lifter ${VERSION}(\\+g[0-9a-f]+(\\.dirty)?)?$")
  message(FATAL_ERROR "lifter --version printed \"${printed}\", not the version ${VERSION}")
endif()
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} rev-parse --short=12 HEAD
                  OUTPUT_VARIABLE commit RESULT_VARIABLE not_a_checkout
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT not_a_checkout AND NOT printed MATCHES "\\+g${commit}")
    message(FATAL_ERROR "lifter --version printed \"${printed}\" without the commit ${commit}")
  endif()
endif()
message(STATUS "${printed}")
