# Checks the built LV2 bundle with lilv's own reader, as an LV2 host would see it.
set(home "${CMAKE_CURRENT_BINARY_DIR}/lv2info-home")
file(REMOVE_RECURSE "${home}")
file(MAKE_DIRECTORY "${home}/lv2")
file(CREATE_LINK "${BUNDLE}" "${home}/lv2/Orvane7.lv2" SYMBOLIC)
execute_process(COMMAND ${CMAKE_COMMAND} -E env "LV2_PATH=${home}/lv2" lv2info "${URI}"
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
message("${out}")
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "lv2info failed (${rc}): ${err}")
endif()
foreach(expected "Name:              Orvane 7" "Class:             Plugin" "Has latency:       yes"
                 "Symbol:      audio_in_1" "Symbol:      audio_in_2" "Symbol:      audio_out_1" "Symbol:      audio_out_2"
                 "Init" "Transparent Bus")
    string(FIND "${out}" "${expected}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "lv2info output lacks '${expected}'")
    endif()
endforeach()
