# Measures the equaliser topologies and the filter section through the processor and
# prints their responses as Markdown tables. Run: build/OrvaneFrequencyResponses [rate]
add_executable(OrvaneFrequencyResponses tools/FrequencyResponses.cpp)
target_link_libraries(OrvaneFrequencyResponses PRIVATE Orvane7)
