# Runs the message-name generator on CATALOGUE. EXPECT is the lines the header
# must hold, separated by |, or (with REFUSED) the complaint the refused build must print.
execute_process(
    COMMAND "${CMAKE_COMMAND}" -DINPUT=${CATALOGUE} -DOUTPUT=${OUTPUT} -P "${GENERATOR}"
    RESULT_VARIABLE result
    ERROR_VARIABLE complaint)
if(REFUSED)
    if(result EQUAL 0)
        message(FATAL_ERROR "${CATALOGUE} was accepted")
    endif()
    string(FIND "${complaint}" "${EXPECT}" found)
    if(found EQUAL -1)
        message(FATAL_ERROR "expected '${EXPECT}' in:\n${complaint}")
    endif()
else()
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${CATALOGUE} was refused:\n${complaint}")
    endif()
    file(READ "${OUTPUT}" header)
    string(REPLACE "|" ";" lines "${EXPECT}")
    foreach(line IN LISTS lines)
        string(FIND "${header}" "${line}" found)
        if(found EQUAL -1)
            message(FATAL_ERROR "expected '${line}' in:\n${header}")
        endif()
    endforeach()
endif()
