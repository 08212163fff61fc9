# Runs a fixed stretch of noise through the processor with a fixed unit seed, for
# instruction counts under callgrind and for comparing outputs across speed-ups.
# Run: build/OrvaneChainProfile [options] (listed at the head of tools/ChainProfile.cpp)
add_executable(OrvaneChainProfile tools/ChainProfile.cpp)
orvane_use_shared_code(OrvaneChainProfile)
