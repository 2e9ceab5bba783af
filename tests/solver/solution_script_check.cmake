# tools/solution-script plays the first deal's solution to the result panel on a surface of
# SIZE. Run with -DROWSHIFT=... -DPYTHON=... -DSCRIPT=... -DSIZE=WxH -DWORK=folder.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND "${ROWSHIFT}" --solve 1 OUTPUT_FILE "${WORK}/solution.txt"
                RESULT_VARIABLE solved)
if(NOT solved EQUAL 0)
    message(FATAL_ERROR "rowshift --solve 1 failed (${solved})")
endif()
execute_process(COMMAND "${PYTHON}" "${SCRIPT}" --size ${SIZE} --prefix "${WORK}/"
                INPUT_FILE "${WORK}/solution.txt" OUTPUT_FILE "${WORK}/play.txt"
                RESULT_VARIABLE made)
if(NOT made EQUAL 0)
    message(FATAL_ERROR "tools/solution-script failed (${made})")
endif()
execute_process(COMMAND "${ROWSHIFT}" --headless --size ${SIZE} --data-dir "${WORK}/data"
                        --script "${WORK}/play.txt"
                OUTPUT_VARIABLE state RESULT_VARIABLE played)
if(NOT played EQUAL 0)
    message(FATAL_ERROR "the generated script did not run (${played})")
endif()
string(REGEX MATCH "\"Move_Count\":[0-9]+" moves "${state}")
if(NOT state MATCHES "\"Game_State\":1000" OR NOT state MATCHES "\"result_panel\":true")
    message(FATAL_ERROR "at ${SIZE} the solution did not reach the result panel (${moves})")
endif()
message(STATUS "${SIZE}: solved, ${moves}")
