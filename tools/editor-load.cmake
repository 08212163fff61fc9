# What the open editor costs while the processor plays the demo mix in real time (or with
# no audio): prints the process's CPU split into the audio thread and the rest. Built
# beside the standalone, whose resources (skins) it reads. Run under xvfb-run:
#   build/Orvane7_artefacts/Release/Standalone/OrvaneEditorLoad [demo|silent] [settle s] [window s]
add_executable(OrvaneEditorLoad tools/EditorLoad.cpp)
orvane_use_shared_code(OrvaneEditorLoad)
add_dependencies(OrvaneEditorLoad Orvane7_Standalone)
set_target_properties(OrvaneEditorLoad PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/Orvane7_artefacts/$<CONFIG>/Standalone")
# A JUCE application of its own (JUCE then installs its X error handlers, as in the
# standalone); the flag only lifts JUCE's guard against that in plug-in code.
target_compile_definitions(OrvaneEditorLoad PRIVATE JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1)
