#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

// The built-in demo signal: a few seconds of a deterministic synthetic mix, rendered by
// the demo and played by the editor load measurement.
namespace orvane::demo
{
constexpr double kSampleRate = 48000.0;
constexpr double kSeconds = 8.0;

// Kick, bass, a chord pad, hats and a little noise: enough to exercise every stage.
inline juce::AudioBuffer<float> makeDemoSignal()
{
    const int total = static_cast<int> (kSeconds * kSampleRate);
    juce::AudioBuffer<float> buffer (2, total);
    juce::Random random (7);
    const double twoPi = juce::MathConstants<double>::twoPi;
    for (int i = 0; i < total; ++i)
    {
        const double t = i / kSampleRate;
        const double beat = std::fmod (t, 0.5);
        const double kick = 0.8 * std::exp (-beat * 18.0) * std::sin (twoPi * (45.0 + 90.0 * std::exp (-beat * 30.0)) * beat);
        const double bass = 0.25 * std::sin (twoPi * 55.0 * t) * (0.6 + 0.4 * std::sin (twoPi * 0.5 * t));
        const double pad = 0.08 * (std::sin (twoPi * 220.0 * t) + std::sin (twoPi * 277.18 * t) + std::sin (twoPi * 329.63 * t));
        const double hatEnvelope = std::exp (-std::fmod (t + 0.25, 0.25) * 60.0);
        const double hat = 0.12 * hatEnvelope * (random.nextDouble() * 2.0 - 1.0);
        const double spread = 0.05 * std::sin (twoPi * 0.25 * t);
        buffer.setSample (0, i, static_cast<float> (0.7 * (kick + bass + pad * (1.0 + spread) + hat * 0.8)));
        buffer.setSample (1, i, static_cast<float> (0.7 * (kick + bass + pad * (1.0 - spread) + hat * 1.2)));
    }
    return buffer;
}

} // namespace orvane::demo
