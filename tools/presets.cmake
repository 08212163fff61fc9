# Factory presets. A small tool writes them from the built-in table, so the files the
# bundles ship and the table the plug-in falls back on cannot drift apart. Included by
# the top-level CMakeLists.txt once the resource staging target exists.

add_executable(GenerateFactoryPresets "${CMAKE_CURRENT_SOURCE_DIR}/tools/GenerateFactoryPresets.cpp")
orvane_use_shared_code(GenerateFactoryPresets)

# The tool names each file "<row> <name>" so that the folder lists in table order.
set(ORVANE_FACTORY_PRESET_FILES
    "01 Init" "02 SLL Default" "03 Nevy Default" "04 Amok Default"
    "05 Gentle Glue" "06 Punchy Master" "07 Warm Vintage" "08 Transparent Bus")
set(ORVANE_GENERATED_FACTORY_DIR "${CMAKE_BINARY_DIR}/factory-presets")
list(TRANSFORM ORVANE_FACTORY_PRESET_FILES PREPEND "${ORVANE_GENERATED_FACTORY_DIR}/")
list(TRANSFORM ORVANE_FACTORY_PRESET_FILES APPEND ".orv7preset")

add_custom_command(
    OUTPUT ${ORVANE_FACTORY_PRESET_FILES}
    COMMAND ${CMAKE_COMMAND} -E rm -rf "${ORVANE_GENERATED_FACTORY_DIR}"
    COMMAND GenerateFactoryPresets "${ORVANE_GENERATED_FACTORY_DIR}"
    DEPENDS GenerateFactoryPresets
    COMMENT "Generating the factory presets"
    VERBATIM)
add_custom_target(OrvaneFactoryPresets DEPENDS ${ORVANE_FACTORY_PRESET_FILES})

add_dependencies(OrvaneResources OrvaneFactoryPresets)
add_custom_command(TARGET OrvaneResources POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E rm -rf "${ORVANE_STAGED_RESOURCES}/presets/factory"
    COMMAND ${CMAKE_COMMAND} -E copy_directory "${ORVANE_GENERATED_FACTORY_DIR}" "${ORVANE_STAGED_RESOURCES}/presets/factory"
    VERBATIM)
