# Runs LockProbe32 once: checks its exit code and that its output ends in a
# match of ENDING (a regular expression).
#   PROGRAM, EXIT, ENDING
#   ARGS       the arguments, or, with
#   FOLDER_IN  a fresh folder is made there and passed first: as "folder/",
#              or as "folder" when BARE is set. It must be left empty.
set(args ${ARGS})
if(DEFINED FOLDER_IN)
  execute_process(COMMAND mktemp -d ${FOLDER_IN}/lockprobe-XXXXXX
                  OUTPUT_VARIABLE folder OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  if(BARE)
    list(PREPEND args ${folder})
  else()
    list(PREPEND args ${folder}/)
  endif()
endif()
execute_process(COMMAND ${PROGRAM} ${args} INPUT_FILE /dev/null
                RESULT_VARIABLE result OUTPUT_VARIABLE output OUTPUT_STRIP_TRAILING_WHITESPACE)
if(DEFINED folder)
  file(GLOB left ${folder}/*)
  file(REMOVE_RECURSE ${folder})
  if(left)
    message(FATAL_ERROR "LockProbe32 left ${left} behind")
  endif()
endif()
if(NOT result EQUAL EXIT)
  message(FATAL_ERROR "exit code ${result}, expected ${EXIT}; output:\n${output}")
endif()
if(NOT output MATCHES "${ENDING}$")
  message(FATAL_ERROR "the output does not end in \"${ENDING}\":\n${output}")
endif()
