# A sign added to the operator's Morse code table is decoded from a
# recording; without the row the same recording gives an unknown sign.
# -DBATCH -DADD -DMAKE_WAV -DWORK
set(home ${WORK}/home-morse)
file(REMOVE_RECURSE ${home})
set(ENV{SONARCH_HOME} ${home})
# "PARIS PARIS" lets the decoder learn the speed; then Ä twice.
execute_process(COMMAND ${MAKE_WAV} ${WORK}/a_umlaut.wav 18
  ".--. .- .-. .. ... / .--. .- .-. .. ... / .-.- .-.- / -.-" RESULT_VARIABLE made)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "cannot make the recording")
endif()

execute_process(COMMAND ${BATCH} --decode cw ${WORK}/a_umlaut.wav OUTPUT_VARIABLE before)
string(FIND "${before}" "Ä" found)
if(NOT found EQUAL -1)
  message(FATAL_ERROR "decoded Ä before the row was added: ${before}")
endif()

execute_process(COMMAND ${ADD} "Ä" ".-.-" RESULT_VARIABLE added)
if(NOT added EQUAL 0)
  message(FATAL_ERROR "cannot add the row")
endif()
execute_process(COMMAND ${BATCH} --decode cw ${WORK}/a_umlaut.wav OUTPUT_VARIABLE after)
string(FIND "${after}" "PARIS ÄÄ K" found)
if(found EQUAL -1)
  message(FATAL_ERROR "expected \"PARIS ÄÄ K\" after adding the row, got: ${after}")
endif()
message(STATUS "before: ${before}after: ${after}")
