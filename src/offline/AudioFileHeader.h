#pragma once

#include <juce_core/juce_core.h>

namespace orvane::render
{
// What a file's own header says, read independently of the audio readers, for the
// two things they cannot tell: how many frames a file really holds when it was cut
// short (the readers fill the missing end with silence), and why a WAV they refuse was
// refused (a 64-bit float or compressed encoding is still a WAV file).
class AudioFileHeader
{
public:
    // The frames of audio actually present in a WAV, AIFF or FLAC file whose header
    // declares `declaredFrames` frames of `channels` channels at `bitsPerSample`;
    // `declaredFrames` when the file holds them all (or the layout is not one this
    // knows, so nothing can be said).
    static juce::int64 framesPresent (const juce::File& file, const juce::String& formatName, int channels,
                                      int bitsPerSample, juce::int64 declaredFrames);

    // For a file that looks like a WAV the readers refused: what in it is unsupported,
    // in words ("a 64-bit float WAV"); empty when it does not look like a WAV.
    static juce::String describeUnreadableWav (const juce::File& file);
};
} // namespace orvane::render
