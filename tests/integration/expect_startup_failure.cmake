# Starts radio on a data folder it cannot use and checks that it names the
# cause on the terminal and exits non-zero. Root writes through permissions,
# so the folder is made unusable by paths that cannot be files:
#   UNDER_A_FILE  the data folder lies under a regular file;
#   TABLE_IN_WAY  a folder stands where the CTCSS table is written.
set(home ${WORK}/unusable-${CASE})
file(REMOVE_RECURSE ${home})
if(CASE STREQUAL "UNDER_A_FILE")
  file(WRITE ${home} "a regular file")
  set(data ${home}/data)
  set(expected "Veltrane Sonarch Error: Cannot create ${data}: Not a directory")
elseif(CASE STREQUAL "TABLE_IN_WAY")
  file(MAKE_DIRECTORY ${home}/ctcss.tmp/in-the-way)
  set(data ${home})
  set(expected "Data Extract Error!: Error extracting [^\n]*ctcss.tmp[^\n]*: Directory not empty!")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env SONARCH_HOME=${data} QT_QPA_PLATFORM=offscreen
                        ${PROGRAM}
                RESULT_VARIABLE result ERROR_VARIABLE errors OUTPUT_QUIET TIMEOUT 60)
if(result EQUAL 0)
  message(FATAL_ERROR "radio exited 0 on ${data}; it said: ${errors}")
endif()
if(NOT errors MATCHES "${expected}")
  message(FATAL_ERROR "expected \"${expected}\", got: ${errors}")
endif()
