# Measures the main compressor's engines (static curves, attack and release) through
# the processor and prints Markdown tables. Run: build/OrvaneCompressorCurves [rate] [curves|timing]
add_executable(OrvaneCompressorCurves tools/CompressorCurves.cpp)
orvane_use_shared_code(OrvaneCompressorCurves)
