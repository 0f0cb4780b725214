# Runs radio-batch on a bad input, or with bad SWITCHES (separated by "|"),
# and checks that it fails with MESSAGE and leaves no output file behind.
set(output ${WORK}/refused.wav)
file(REMOVE ${output})
string(REPLACE "|" ";" switches "${SWITCHES}")
execute_process(COMMAND ${PROGRAM} ${switches} ${INPUT} ${output}
                RESULT_VARIABLE result ERROR_VARIABLE errors OUTPUT_QUIET)
if(result EQUAL 0)
  message(FATAL_ERROR "radio-batch accepted ${INPUT}")
endif()
string(FIND "${errors}" "${MESSAGE}" found)
if(found EQUAL -1)
  message(FATAL_ERROR "expected \"${MESSAGE}\", got: ${errors}")
endif()
if(EXISTS ${output} OR EXISTS ${output}.part)
  message(FATAL_ERROR "radio-batch left ${output} behind")
endif()
