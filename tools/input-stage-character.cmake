# Measures gain and THD of the three input circuits through the input stage alone and
# prints a Markdown table. Run: build/OrvaneInputStageCharacter [processing rate] [--internal K] [--alias]
add_executable(OrvaneInputStageCharacter tools/InputStageCharacter.cpp)
orvane_use_shared_code(OrvaneInputStageCharacter)
