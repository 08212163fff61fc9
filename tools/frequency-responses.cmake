# Measures the equaliser topologies and the filter section through the processor and
# prints their responses as Markdown tables. Run: build/OrvaneFrequencyResponses [rate]
add_executable(OrvaneFrequencyResponses tools/FrequencyResponses.cpp)
orvane_use_shared_code(OrvaneFrequencyResponses)
