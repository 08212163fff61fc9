/*
 * Formats a finished RenderReport two ways: as a fixed-width text table for the terminal and as a
 * JSON object tree for scripts. Both share small helpers that turn figures into text or JSON
 * values. Infinite figures become "-inf" or "inf" in the table and null in JSON, and both outputs
 * round to a fixed precision. summarise reduces one compressor's gain-reduction series to the
 * maximum and mean that both outputs print. The real-time factors are worked out from the stored
 * times each time a report is formatted.
 */
#include "RenderReport.h"

#include <cmath>

namespace orvane::render
{
namespace
{
    // Rounds to `decimals` places for display. Infinite values print as words, and a value too
    // small to show at that precision is snapped to 0 so that no minus sign appears: with one
    // decimal, -0.04 is under 0.05 and prints as plain zero.
    juce::String figure (double value, int decimals = 1)
    {
        if (! std::isfinite (value))
            return value < 0.0 ? "-inf" : "inf";
        if (std::abs (value) < 0.5 * std::pow (10.0, -decimals))
            value = 0.0;
        return juce::String (value, decimals);
    }

    // JSON has no infinity: a figure with nothing to measure is null.
    juce::var jsonFigure (double value)
    {
        if (! std::isfinite (value))
            return {};
        // Two decimals, so -23.456 becomes -23.46. Infinities give an empty var, which JSON writes
        // as null.
        return std::round (value * 100.0) / 100.0;
    }

    // Gives input and output the same four keys under "loudness". The DynamicObject is
    // reference-counted, and the returned var holds it.
    juce::var loudnessJson (const LoudnessFigures& f)
    {
        auto* object = new juce::DynamicObject();
        object->setProperty ("integratedLufs", jsonFigure (f.integratedLufs));
        object->setProperty ("loudnessRangeLu", jsonFigure (f.loudnessRangeLu));
        object->setProperty ("truePeakDbtp", jsonFigure (f.truePeakDbtp));
        object->setProperty ("samplePeakDbfs", jsonFigure (f.samplePeakDbfs));
        return object;
    }

    // The label is padded to 24 characters, the first value is right-aligned in 9 and the second
    // in 10, all indented by two spaces. The header rows pass an empty label or column names here.
    juce::String row (const juce::String& label, const juce::String& a, const juce::String& b)
    {
        return "  " + label.paddedRight (' ', 24) + a.paddedLeft (' ', 9) + b.paddedLeft (' ', 10) + "\n";
    }
} // namespace

// maximumDb starts at 0, so a series whose values are all negative reports a maximum of 0. An
// empty series returns both zeros without dividing. For example, {2, 4, 0} gives a maximum of 4
// and an average of 2.
RenderReport::GainReduction RenderReport::summarise (const std::vector<float>& series)
{
    GainReduction summary;
    if (series.empty())
        return summary;
    double sum = 0.0;
    for (const float value : series)
    {
        summary.maximumDb = std::max (summary.maximumDb, static_cast<double> (value));
        sum += value;
    }
    summary.averageDb = sum / static_cast<double> (series.size());
    return summary;
}

namespace
{
    // Only the two reasons checked here get their own phrase. Any other text, "playback" included,
    // is described as the playback factor.
    juce::String describeOversamplingReason (const juce::String& reason)
    {
        if (reason == "--oversampling")
            return "chosen with --oversampling";
        if (reason == "Render at")
            return "the state's \"Render at\"";
        return "the settings' playback factor";
    }
} // namespace

// Heading lines come first. Changes, limited times, replaced samples and clipping each add lines
// only when there is something to say. Then come the loudness table, one gain-reduction row per
// compressor, and the timing line. Any channel count other than 1 prints as "stereo".
juce::String RenderReport::toTable() const
{
    juce::String text;
    text << inputFile << " -> " << outputFile << "\n";
    text << "  " << juce::String (seconds, 2) << " s, " << juce::String (sampleRate, 0) << " Hz, "
         << (channels == 1 ? "mono" : "stereo") << ", " << inputFormat << " in, " << outputFormat << " out\n";
    text << "  " << settings << ", " << oversamplingFactor << "x oversampling (" << describeOversamplingReason (oversamplingReason)
         << "), latency " << latencySamples
         << " samples removed, output gain " << figure (outputGainDb) << " dB";
    if (targeted)
        text << " (chosen for " << figure (targetLufs) << " LUFS)";
    text << ", unit seed " << seed << "\n";
    for (const auto& change : changes)
        text << "  changed: " << change << "\n";
    for (const auto& limited : limitedTimes)
        text << "  limited by its circuit: " << limited << "\n";
    if (replacedSamples > 0)
        text << "  " << replacedSamples << " NaN or infinite input samples were replaced with silence\n";
    if (clippedSamples > 0)
        text << "  warning: " << clippedSamples << " output samples lay beyond full scale and were clipped in the file; without clipping the output would have peaked at "
             << figure (unclippedTruePeakDbtp, 2) << " dBTP (" << figure (unclippedSamplePeakDbfs, 2) << " dBFS sample peak)\n";
    text << "\n";
    text << row ("", "input", "output");
    text << row ("integrated (LUFS)", figure (input.integratedLufs), figure (output.integratedLufs));
    text << row ("loudness range (LU)", figure (input.loudnessRangeLu), figure (output.loudnessRangeLu));
    text << row ("true peak (dBTP)", figure (input.truePeakDbtp), figure (output.truePeakDbtp));
    text << row ("sample peak (dBFS)", figure (input.samplePeakDbfs), figure (output.samplePeakDbfs));
    text << "\n";
    text << row ("gain reduction (dB)", "max", "average");
    // One row per compressor, in OfflineRenderer's index order, named by compressorName.
    for (int c = 0; c < OfflineRenderer::numCompressors; ++c)
        text << row (OfflineRenderer::compressorName (c), figure (gainReduction[c].maximumDb), figure (gainReduction[c].averageDb));
    text << "\n  rendered in " << juce::String (renderSeconds, 2) << " s; the audio took " << juce::String (processingSeconds, 2) << " s ("
         << juce::String (realTimeFactor(), 1) << "x real time), " << juce::String (processingCpuSeconds, 2) << " s of CPU ("
         << juce::String (cpuRealTimeFactor(), 1) << "x real time)\n";
    return text;
}

// Every key is always present. targetLufs is null unless a target was used, and unclippedPeak is
// null unless samples were clipped, so a script can test these keys for null instead of checking
// whether they exist.
juce::var RenderReport::toJson() const
{
    auto* root = new juce::DynamicObject();
    root->setProperty ("input", inputFile);
    root->setProperty ("output", outputFile);
    root->setProperty ("sampleRate", sampleRate);
    root->setProperty ("channels", channels);
    // Seconds are rounded to milliseconds.
    root->setProperty ("seconds", std::round (seconds * 1000.0) / 1000.0);
    root->setProperty ("inputFormat", inputFormat);
    root->setProperty ("outputFormat", outputFormat);
    root->setProperty ("settings", settings);
    root->setProperty ("changes", changes);
    root->setProperty ("limitedTimes", limitedTimes);
    root->setProperty ("seed", seed);
    root->setProperty ("oversampling", oversamplingFactor);
    root->setProperty ("oversamplingReason", oversamplingReason);
    root->setProperty ("latencySamples", latencySamples);
    root->setProperty ("outputGainDb", jsonFigure (outputGainDb));
    root->setProperty ("targetLufs", targeted ? jsonFigure (targetLufs) : juce::var());
    // Cast to int64 so that the var holds a 64-bit integer for long files.
    root->setProperty ("replacedSamples", static_cast<juce::int64> (replacedSamples));
    root->setProperty ("clippedSamples", static_cast<juce::int64> (clippedSamples));
    if (clippedSamples > 0)
    {
        auto* unclipped = new juce::DynamicObject();
        unclipped->setProperty ("truePeakDbtp", jsonFigure (unclippedTruePeakDbtp));
        unclipped->setProperty ("samplePeakDbfs", jsonFigure (unclippedSamplePeakDbfs));
        root->setProperty ("unclippedPeak", unclipped);
    }
    else
        root->setProperty ("unclippedPeak", juce::var());

    auto* loudness = new juce::DynamicObject();
    loudness->setProperty ("input", loudnessJson (input));
    loudness->setProperty ("output", loudnessJson (output));
    root->setProperty ("loudness", loudness);

    // The key array is sized by numCompressors and indexed the same way as gainReduction, so each
    // compressor needs its key here in the same order.
    static const char* keys[OfflineRenderer::numCompressors] = { "subCompressor", "hfCompressor", "mainCompressor" };
    auto* reduction = new juce::DynamicObject();
    for (int c = 0; c < OfflineRenderer::numCompressors; ++c)
    {
        auto* one = new juce::DynamicObject();
        one->setProperty ("maxDb", jsonFigure (gainReduction[c].maximumDb));
        one->setProperty ("averageDb", jsonFigure (gainReduction[c].averageDb));
        reduction->setProperty (keys[c], one);
    }
    root->setProperty ("gainReduction", reduction);
    root->setProperty ("renderSeconds", std::round (renderSeconds * 1000.0) / 1000.0);
    root->setProperty ("processingSeconds", std::round (processingSeconds * 1000.0) / 1000.0);
    root->setProperty ("processingCpuSeconds", std::round (processingCpuSeconds * 1000.0) / 1000.0);
    // Two decimals. A factor is 0 when its processing time was not positive.
    root->setProperty ("realTimeFactor", std::round (realTimeFactor() * 100.0) / 100.0);
    root->setProperty ("cpuRealTimeFactor", std::round (cpuRealTimeFactor() * 100.0) / 100.0);
    return root;
}
} // namespace orvane::render
