# Editor skins. A generator draws both skins ("nevy" and "amok") and writes their
# images, layouts and the controls file; the files are build products, never edited by
# hand. Included by the top-level CMakeLists.txt once the resource staging target
# (OrvaneResources, ORVANE_STAGED_RESOURCES) exists.

add_executable(OrvaneSkinGenerator "${CMAKE_CURRENT_SOURCE_DIR}/tools/SkinGenerator.cpp")
orvane_use_shared_code(OrvaneSkinGenerator)

set(ORVANE_GENERATED_SKINS_DIR "${CMAKE_BINARY_DIR}/generated-skins")
set(ORVANE_GENERATED_SKINS_STAMP "${ORVANE_GENERATED_SKINS_DIR}/.stamp")

# Drawn into a scratch folder and swapped in whole, so readers never see half a skin.
add_custom_command(
    OUTPUT "${ORVANE_GENERATED_SKINS_STAMP}"
    COMMAND ${CMAKE_COMMAND} -E rm -rf "${ORVANE_GENERATED_SKINS_DIR}.new"
    COMMAND OrvaneSkinGenerator "${ORVANE_GENERATED_SKINS_DIR}.new"
    COMMAND ${CMAKE_COMMAND} -E rm -rf "${ORVANE_GENERATED_SKINS_DIR}"
    COMMAND ${CMAKE_COMMAND} -E rename "${ORVANE_GENERATED_SKINS_DIR}.new" "${ORVANE_GENERATED_SKINS_DIR}"
    COMMAND ${CMAKE_COMMAND} -E touch "${ORVANE_GENERATED_SKINS_STAMP}"
    DEPENDS OrvaneSkinGenerator
    COMMENT "Drawing the editor skins"
    VERBATIM)
add_custom_target(OrvaneSkins DEPENDS "${ORVANE_GENERATED_SKINS_STAMP}")

add_dependencies(OrvaneResources OrvaneSkins)
add_custom_command(TARGET OrvaneResources POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E rm -rf "${ORVANE_STAGED_RESOURCES}/skins"
    COMMAND ${CMAKE_COMMAND} -E copy_directory "${ORVANE_GENERATED_SKINS_DIR}/skins" "${ORVANE_STAGED_RESOURCES}/skins"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${ORVANE_STAGED_RESOURCES}/configs"
    COMMAND ${CMAKE_COMMAND} -E copy "${ORVANE_GENERATED_SKINS_DIR}/configs/gui_controls.json"
            "${ORVANE_STAGED_RESOURCES}/configs/gui_controls.json"
    VERBATIM)

# Screenshots of the editor in both skins (run under xvfb-run on a machine without a display):
#   cmake --build build --target OrvaneEditorScreenshots && xvfb-run -a build/OrvaneEditorScreenshots out/screenshots
add_executable(OrvaneEditorScreenshots "${CMAKE_CURRENT_SOURCE_DIR}/tools/EditorScreenshots.cpp")
orvane_use_shared_code(OrvaneEditorScreenshots)
target_compile_definitions(OrvaneEditorScreenshots PRIVATE
    ORVANE_GENERATED_SKINS_DIR="${ORVANE_GENERATED_SKINS_DIR}")
add_dependencies(OrvaneEditorScreenshots OrvaneSkins)

# The editor tests read the generated skins; the test target is defined after this file.
function(orvane_wire_skin_tests)
    if(TARGET orvane_tests)
        add_dependencies(orvane_tests OrvaneSkins)
        target_compile_definitions(orvane_tests PRIVATE
            ORVANE_GENERATED_SKINS_DIR="${ORVANE_GENERATED_SKINS_DIR}")
    endif()
endfunction()
cmake_language(DEFER CALL orvane_wire_skin_tests)
