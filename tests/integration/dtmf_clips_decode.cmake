# Every keypad clip radio-batch writes is the carried clip's size, and the
# engine hears it as its own digit.
#   cmake -DPROGRAM=radio-batch -DWORK=folder -P dtmf_clips_decode.cmake
set(digits 1 2 3 A 4 5 6 B 7 8 9 C * 0 "#" D)
set(index 0)
foreach(digit IN LISTS digits)
  set(clip ${WORK}/dtmf-clip-${index}.wav)
  math(EXPR index "${index} + 1")
  execute_process(COMMAND ${PROGRAM} --dtmf-clip ${digit} ${clip} RESULT_VARIABLE written)
  file(SIZE ${clip} size)
  if(NOT written EQUAL 0 OR NOT size EQUAL 2659)
    message(FATAL_ERROR "clip ${digit}: exit ${written}, ${size} bytes")
  endif()
  execute_process(COMMAND ${PROGRAM} --decode dtmf --detector standard ${clip}
                  OUTPUT_VARIABLE heard RESULT_VARIABLE decoded)
  string(STRIP "${heard}" heard)
  if(NOT decoded EQUAL 0 OR NOT heard STREQUAL "${digit}")
    message(FATAL_ERROR "clip ${digit} decoded as \"${heard}\" (exit ${decoded})")
  endif()
endforeach()
