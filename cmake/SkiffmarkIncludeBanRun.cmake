# Script half of skiffmark_include_ban: no file under ROOT may include a header
# whose path starts with PREFIX; REASON says why in the build's error.
file(GLOB_RECURSE sources "${ROOT}/*.h" "${ROOT}/*.cpp")
set(faults "")
foreach(source IN LISTS sources)
    file(STRINGS "${source}" includes REGEX "^#include \"${PREFIX}")
    foreach(line IN LISTS includes)
        string(APPEND faults "\n  ${source}: ${line}")
    endforeach()
endforeach()
if(faults)
    message(FATAL_ERROR "${REASON}:${faults}")
endif()
