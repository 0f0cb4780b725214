# A preset changes what the chain does: the demo run through PRESET must come
# out other than the same run without it, so a preset that is found but not
# applied fails here.
#   cmake -DPROGRAM=radio-batch -DWORK=folder -DINPUT=demo.wav -DPRESET=name -P ...
cmake_policy(SET CMP0054 NEW)
set(output_without ${WORK}/without-preset.wav)
set(output_with ${WORK}/preset.wav)
foreach(run without with)
  set(switches "")
  if(run STREQUAL "with")
    set(switches --preset "${PRESET}")
  endif()
  execute_process(COMMAND ${PROGRAM} ${switches} ${INPUT} ${output_${run}}
                  RESULT_VARIABLE result OUTPUT_VARIABLE said ERROR_VARIABLE errors)
  if(NOT result EQUAL 0 OR NOT said MATCHES "Blocks processed: 377")
    message(FATAL_ERROR "the run ${run} the preset failed (exit ${result}): ${said}${errors}")
  endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${output_without} ${output_with}
                RESULT_VARIABLE same)
if(same EQUAL 0)
  message(FATAL_ERROR "\"${PRESET}\" left the output as it is without a preset")
endif()
