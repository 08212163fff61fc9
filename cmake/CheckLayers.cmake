# Fails when a source folder includes from a layer above its own. Run at every build,
# before anything compiles, so that an upward include never lands.
#   cmake -DSOURCE_DIR=<repo>/src -P CheckLayers.cmake
# Layers, lowest first; a folder may include its own layer and any below it. A layer
# written "name:base" stands beside the ones after base instead of on top of them: it
# may include base and what lies below base, and only a layer built on it may include
# from it. The renderer runs the engine and the session itself, so it sits on gui (whose
# panel read-outs it prints) beside the plug-in shell, which it never reaches into.
set(layers support circuits engine presets session gui plugin offline:gui)

# Each layer's reach: the layers it may include from, itself among them.
set(names "")
set(chain "")
foreach(entry IN LISTS layers)
    string(REPLACE ":" ";" parts "${entry}")
    list(GET parts 0 name)
    list(LENGTH parts partCount)
    if(partCount GREATER 1)
        list(GET parts 1 base)
        set(reach_${name} ${reach_${base}} ${name})
    else()
        list(APPEND chain "${name}")
        set(reach_${name} ${chain})
    endif()
    list(APPEND names "${name}")
endforeach()

set(problems "")
foreach(layer IN LISTS names)
    if(NOT IS_DIRECTORY "${SOURCE_DIR}/${layer}")
        continue()
    endif()
    file(GLOB_RECURSE files "${SOURCE_DIR}/${layer}/*.h" "${SOURCE_DIR}/${layer}/*.cpp")
    foreach(file IN LISTS files)
        file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"[a-z]+/")
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([a-z]+)/.*" "\\1" target "${line}")
            list(FIND names "${target}" isLayer)
            list(FIND reach_${layer} "${target}" inReach)
            if(isLayer GREATER_EQUAL 0 AND inReach LESS 0)
                file(RELATIVE_PATH shown "${SOURCE_DIR}" "${file}")
                list(APPEND problems "  ${shown} (${layer}) includes from ${target}, a layer above or beside it")
            endif()
        endforeach()
    endforeach()
endforeach()

if(problems)
    list(JOIN problems "\n" text)
    message(FATAL_ERROR "Upward includes between layers (${layers}, lowest first):\n${text}")
endif()
