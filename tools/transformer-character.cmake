# Measures THD and gain of the four transformer models at three drives through the
# processor and prints a Markdown table. Run: build/OrvaneTransformerCharacter [rate] [2x|4x|8x|16x] [SLL|Nevy|Amok]
add_executable(OrvaneTransformerCharacter tools/TransformerCharacter.cpp)
orvane_use_shared_code(OrvaneTransformerCharacter)
