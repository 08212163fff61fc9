# Fails when a source folder includes from a layer above its own. Run at every build,
# before anything compiles, so that an upward include never lands.
#   cmake -DSOURCE_DIR=<repo>/src -P CheckLayers.cmake
# Layers, lowest first; a folder may include its own layer and any below it.
set(layers support circuits engine presets session gui plugin offline)

set(problems "")
list(LENGTH layers count)
math(EXPR last "${count} - 1")
foreach(index RANGE ${last})
    list(GET layers ${index} layer)
    if(NOT IS_DIRECTORY "${SOURCE_DIR}/${layer}")
        continue()
    endif()
    file(GLOB_RECURSE files "${SOURCE_DIR}/${layer}/*.h" "${SOURCE_DIR}/${layer}/*.cpp")
    foreach(file IN LISTS files)
        file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"[a-z]+/")
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([a-z]+)/.*" "\\1" target "${line}")
            list(FIND layers "${target}" targetIndex)
            if(targetIndex GREATER index)
                file(RELATIVE_PATH shown "${SOURCE_DIR}" "${file}")
                list(APPEND problems "  ${shown} (${layer}) includes from ${target}, a layer above it")
            endif()
        endforeach()
    endforeach()
endforeach()

if(problems)
    list(JOIN problems "\n" text)
    message(FATAL_ERROR "Upward includes between layers (${layers}, lowest first):\n${text}")
endif()
