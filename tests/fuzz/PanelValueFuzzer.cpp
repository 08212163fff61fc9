// libFuzzer harness for the values "orvane7-render --set ID=VALUE" takes in the panel's
// units: any text must be refused with a reason or give a finite value inside the
// parameter's range, and a value the parser accepts must read back through its own
// panel text.
#include "FuzzProcessor.h"

#include "support/BoundedXml.h"

#include "PanelValueParser.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using orvane::fuzz::FuzzProcessor;
    if (size == 0)
        return 0;
    auto& parameters = FuzzProcessor::get().processor().getParameters();
    auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[data[0] % parameters.size()]);
    if (parameter == nullptr)
        return 0;

    // The program refuses arguments that are not UTF-8 before they get here.
    const auto* bytes = reinterpret_cast<const char*> (data + 1);
    const int length = static_cast<int> (std::min<std::size_t> (size - 1, 4096));
    if (! orvane::BoundedXml::isValidUtf8 (bytes, static_cast<std::size_t> (length)))
        return 0;
    const auto text = juce::String::fromUTF8 (bytes, length);
    const auto parsed = orvane::render::parsePanelValue (*parameter, text);
    if (! parsed.ok)
    {
        if (parsed.error.isEmpty())
            orvane::fuzz::fail();
        return 0;
    }
    const auto& range = parameter->getNormalisableRange();
    if (! std::isfinite (parsed.value) || parsed.value < range.start || parsed.value > range.end)
        orvane::fuzz::fail();

    const auto again = orvane::render::parsePanelValue (*parameter, orvane::render::formatPanelValue (*parameter, parsed.value));
    if (! again.ok)
        orvane::fuzz::fail();
    return 0;
}
