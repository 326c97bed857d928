# Writes the game's version into OUTPUT from INPUT: VERSION, plus "+g<commit>" when SOURCE_DIR
# is a git checkout and ".dirty" when it has changes not yet committed. Runs at every build;
# the file only changes (and the game only relinks) when the version does.
set(LIFTER_FULL_VERSION ${VERSION})
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(
    COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} rev-parse --short=12 HEAD
    OUTPUT_VARIABLE commit
    RESULT_VARIABLE not_a_checkout
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT not_a_checkout AND commit)
    string(APPEND LIFTER_FULL_VERSION "+g${commit}")
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} update-index -q --refresh
                    OUTPUT_QUIET ERROR_QUIET)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} diff-index --quiet HEAD --
                    RESULT_VARIABLE changed OUTPUT_QUIET ERROR_QUIET)
    if(changed)
      string(APPEND LIFTER_FULL_VERSION ".dirty")
    endif()
  endif()
endif()
configure_file(${INPUT} ${OUTPUT} @ONLY)
