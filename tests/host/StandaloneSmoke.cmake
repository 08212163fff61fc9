# Starts the standalone app on the test display, lets it open its window with the
# editor and run for a few seconds, then stops it. It must still be running when
# stopped (no crash, no X error) and print no error.
if(NOT DEFINED ENV{DISPLAY})
    message(STATUS "no display: skipped")
    return()
endif()
execute_process(COMMAND timeout -s TERM 6 "${APP}"
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 124)
    message(FATAL_ERROR "the standalone app ended on its own (${rc}):\n${out}\n${err}")
endif()
string(TOLOWER "${out}${err}" text)
foreach(bad "error" "badatom" "segmentation" "assert")
    string(FIND "${text}" "${bad}" at)
    if(NOT at EQUAL -1)
        message(FATAL_ERROR "the standalone app printed '${bad}':\n${out}\n${err}")
    endif()
endforeach()
