/*
 * Draws the report image at a fixed width of kWidth. A header holds the title and the report's
 * summary lines, and six panels are stacked below it with gaps: the input and output waveform
 * envelopes, short-term loudness, each compressor's gain reduction, the long-term spectrum, and
 * the output-minus-input spectrum difference. The height grows with the number of header lines.
 * The data comes from the report (figures and short-term series), the summaries (envelopes and
 * spectra) and the render (gain-reduction series). waveformColumns gives the plot width in pixels
 * that the waveform envelopes are drawn into.
 */
#include "ReportPicture.h"

#include "PlotFrame.h"
#include "SpectrumAnalyser.h"

#include <cmath>

namespace orvane::render
{
namespace
{
    // Input and output keep the same colours in every panel that shows both, and each compressor
    // keeps its colour by index.
    const juce::Colour kInputColour (0xff8a8f99);
    const juce::Colour kOutputColour (0xff1f6fd1);
    const juce::Colour kCompressorColours[OfflineRenderer::numCompressors] = {
        juce::Colour (0xffd17a1f), juce::Colour (0xff2a9d5a), juce::Colour (0xffc0392b)
    };

    // Panel heights in pixels. The image height is their sum plus the header and six gaps.
    constexpr int kHeaderHeight = 80;
    constexpr int kWaveHeight = 250;
    constexpr int kLoudnessHeight = 300;
    constexpr int kReductionHeight = 300;
    constexpr int kSpectrumHeight = 380;
    constexpr int kDifferenceHeight = 280;
    constexpr int kGap = 16;

    // A round step for about `count` ticks over the span.
    double niceStep (double span, int count)
    {
        // For example, span 47 and count 6 give a raw step of 7.83 and a magnitude of 1; 1, 2 and
        // 5 are too small, so the step is 10. A count below 1 counts as 1, and raw is floored at
        // 1e-9 to keep log10 finite.
        const double raw = span / std::max (1, count);
        const double magnitude = std::pow (10.0, std::floor (std::log10 (std::max (raw, 1e-9))));
        for (const double m : { 1.0, 2.0, 5.0, 10.0 })
            if (m * magnitude >= raw)
                return m * magnitude;
        return 10.0 * magnitude;
    }

    std::vector<double> ticks (double low, double high, double step)
    {
        std::vector<double> values;
        // Starts at the first multiple of step at or above low, with small tolerances absorbing
        // rounding. Low -60, high -12 and step 10 give -60, -50, -40, -30, -20. A value that
        // rounds to nearly zero is stored as exactly 0.
        for (double v = std::ceil (low / step - 1e-9) * step; v <= high + 1e-9 * step; v += step)
            values.push_back (std::abs (v) < 1e-12 ? 0.0 : v);
        return values;
    }

    juce::String number (double v)
    {
        // Whole values print without decimals and others with one: 3.0 prints "3" and 2.5 prints
        // "2.5".
        return std::abs (v - std::round (v)) < 1e-9 ? juce::String (juce::roundToInt (v)) : juce::String (v, 1);
    }

    juce::String frequency (double hz)
    {
        // 2000 prints "2k", 1500 prints "1.5k" and 500 prints "500".
        return hz >= 1000.0 ? number (hz / 1000.0) + "k" : number (hz);
    }

    void timeAxis (PlotFrame& frame, double seconds)
    {
        frame.setX (0.0, seconds, false, "time (s)");
    }

    std::vector<double> timeTicks (double seconds) { return ticks (0.0, seconds, niceStep (seconds, 12)); }

    void drawWaveform (juce::Graphics& g, juce::Rectangle<int> bounds, const juce::String& title,
                       const std::vector<std::pair<float, float>>& envelope, double seconds, juce::Colour colour)
    {
        PlotFrame frame (g, bounds, title);
        timeAxis (frame, seconds);
        frame.setY (-1.0, 1.0, "amplitude (FS)");
        frame.drawAxes (timeTicks (seconds), { -1.0, -0.5, 0.0, 0.5, 1.0 }, number, number);
        frame.drawEnvelope (envelope, colour);
    }

    // The picture's panels below the header: the image's bounds less a margin each side.
    juce::Rectangle<int> panelArea (juce::Rectangle<int> imageBounds) { return imageBounds.reduced (8, 0); }

    // The header's second line and after: settings, the unit, and every changed setting.
    juce::StringArray headerLines (const RenderReport& report)
    {
        // The first line packs the settings, the unit and the loudness change together. Each
        // change and each limited time adds one more line, and every line after the first makes
        // the header taller.
        juce::StringArray lines;
        lines.add (report.settings + ", " + juce::String (report.oversamplingFactor) + "x, output gain " + juce::String (report.outputGainDb, 1)
                   + " dB, unit seed " + report.seed + "   |   integrated " + juce::String (report.input.integratedLufs, 1) + " -> "
                   + juce::String (report.output.integratedLufs, 1) + " LUFS, true peak " + juce::String (report.input.truePeakDbtp, 1) + " -> "
                   + juce::String (report.output.truePeakDbtp, 1) + " dBTP");
        for (const auto& change : report.changes)
            lines.add ("changed: " + change);
        for (const auto& limited : report.limitedTimes)
            lines.add ("limited by its circuit: " + limited);
        return lines;
    }

    constexpr int kHeaderLineHeight = 24;

    // The largest value of each of `columns` equal stretches of a series.
    std::vector<float> deepestPerColumn (const std::vector<float>& series, int columns)
    {
        // Sample i goes to column i * columns / count, computed in int64 so long series do not
        // overflow. Ten values over four columns give groups of 3, 2, 3 and 2. Columns start at 0,
        // so values below zero never show.
        std::vector<float> deepest (static_cast<size_t> (columns), 0.0f);
        const auto count = static_cast<juce::int64> (series.size());
        for (juce::int64 i = 0; i < count; ++i)
        {
            auto& d = deepest[static_cast<size_t> (i * columns / count)];
            d = std::max (d, series[static_cast<size_t> (i)]);
        }
        return deepest;
    }

    std::vector<float> spectrumDifference (const std::vector<float>& in, const std::vector<float>& out)
    {
        // NaN marks bins that thin skips.
        std::vector<float> difference (in.size());
        for (size_t k = 0; k < in.size(); ++k)
            // Where the input has nothing, a difference means nothing.
            difference[k] = in[k] > -140.0f ? out[k] - in[k] : std::numeric_limits<float>::quiet_NaN();
        return difference;
    }

    // A log-frequency curve thinned to about one point per pixel, with the bins of each
    // pixel averaged in power so that the drawing stays readable at 1600 px.
    void thin (const std::vector<float>& levels, double binHz, const PlotFrame& frame, bool averagePower,
               std::vector<double>& xs, std::vector<float>& ys)
    {
        // Bin 0 is skipped, since 0 Hz has no place on a log axis. Bins are grouped by the pixel
        // they round to, and a group is emitted at its last bin's frequency once the pixel
        // changes. Averaging in power converts dB to power, averages, then converts back: -10 and
        // -20 dB give -12.6 dB, not -15. Non-finite bins still advance the position but add
        // nothing, so a group with no finite bin gives no point.
        int lastPixel = -1;
        double sum = 0.0;
        int count = 0;
        double x = 0.0;
        for (size_t k = 1; k < levels.size(); ++k)
        {
            const double hz = binHz * static_cast<double> (k);
            const int pixel = juce::roundToInt (frame.xToPixel (hz));
            if (pixel != lastPixel && count > 0)
            {
                xs.push_back (x);
                ys.push_back (averagePower ? static_cast<float> (10.0 * std::log10 (sum / count)) : static_cast<float> (sum / count));
                sum = 0.0;
                count = 0;
            }
            lastPixel = pixel;
            x = hz;
            if (! std::isfinite (levels[k]))
                continue;
            sum += averagePower ? std::pow (10.0, levels[k] / 10.0) : levels[k];
            ++count;
        }
        if (count > 0)
        {
            xs.push_back (x);
            ys.push_back (averagePower ? static_cast<float> (10.0 * std::log10 (sum / count)) : static_cast<float> (sum / count));
        }
    }
} // namespace

// Builds the same bounds that draw hands to each waveform panel (kWidth less the side margins,
// kWaveHeight tall). Changes to panelArea or the waveform layout in draw must keep this in step.
int ReportPicture::waveformColumns()
{
    const auto bounds = panelArea ({ 0, 0, kWidth, kWaveHeight }).withHeight (kWaveHeight);
    return static_cast<int> (PlotFrame::plotAreaFor (bounds).getWidth());
}

juce::Image ReportPicture::draw (const RenderReport& report, const Summaries& summaries, const OfflineRenderer::Result& render)
{
    const auto lines = headerLines (report);
    // Each line after the first adds kHeaderLineHeight, so three lines give 80 + 2 × 24 = 128 px.
    const int headerHeight = kHeaderHeight + (lines.size() - 1) * kHeaderLineHeight;
    // Six gaps: five between the six panels and one left below the last.
    const int height = headerHeight + 2 * kWaveHeight + kLoudnessHeight + kReductionHeight + kSpectrumHeight + kDifferenceHeight + 6 * kGap;
    juce::Image image (juce::Image::RGB, kWidth, height, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xfff4f4f2));

    auto area = panelArea (image.getBounds());
    auto header = area.removeFromTop (headerHeight);
    g.setColour (juce::Colour (0xff202020));
    g.setFont (juce::Font (26.0f, juce::Font::bold));
    // The title takes the top 44 px, indented 86 px like every header line.
    g.drawText ("Orvane 7 render: " + juce::File (report.inputFile).getFileName(), header.removeFromTop (44).withTrimmedLeft (86),
                juce::Justification::centredLeft);
    g.setFont (juce::Font (17.0f));
    // The first line takes what the title leaves of the header's fixed height.
    g.drawText (lines[0], header.removeFromTop (kHeaderHeight - 44).withTrimmedLeft (86), juce::Justification::centredLeft);
    for (int i = 1; i < lines.size(); ++i)
        g.drawText (lines[i], header.removeFromTop (kHeaderLineHeight).withTrimmedLeft (86), juce::Justification::centredLeft);

    const double seconds = report.seconds;
    drawWaveform (g, area.removeFromTop (kWaveHeight), "Input waveform", summaries.inputEnvelope, seconds, kInputColour);
    area.removeFromTop (kGap);
    drawWaveform (g, area.removeFromTop (kWaveHeight), "Output waveform", summaries.outputEnvelope, seconds, kOutputColour);
    area.removeFromTop (kGap);

    {
        PlotFrame frame (g, area.removeFromTop (kLoudnessHeight), "Short-term loudness (3 s window)");
        float top = -60.0f;
        for (const auto* series : { &report.input.shortTermLufs, &report.output.shortTermLufs })
            for (const float v : *series)
                if (std::isfinite (v))
                    top = std::max (top, v);
        // top is the loudest finite short-term value, and never below -60. high rounds top + 3 dB
        // up to a multiple of 6, and the axis spans at least 48 dB below high, down to no higher
        // than -60. top -14.2 gives high -6 and low -60; top -60 gives high -54 and low -102.
        const double high = std::ceil ((top + 3.0) / 6.0) * 6.0;
        const double low = std::min (-60.0, high - 48.0);
        timeAxis (frame, seconds);
        frame.setY (low, high, "loudness (LUFS)");
        frame.drawAxes (timeTicks (seconds), ticks (low, high, niceStep (high - low, 6)), number, number);
        const double step = LoudnessMeter::kShortTermStepSeconds;
        frame.drawLine (report.input.shortTermLufs, step, step, kInputColour);
        frame.drawLine (report.output.shortTermLufs, step, step, kOutputColour);
        frame.drawLegend ({ { "input", kInputColour }, { "output", kOutputColour } });
    }
    area.removeFromTop (kGap);

    {
        PlotFrame frame (g, area.removeFromTop (kReductionHeight), "Gain reduction");
        // Starting at 1 keeps the axis at least 1 dB tall. high rounds the deepest reduction up to
        // a multiple of its nice step: 7.3 gives 10, and 13 gives a step of 20 and so an axis top
        // of 20.
        double most = 1.0;
        for (int c = 0; c < OfflineRenderer::numCompressors; ++c)
            most = std::max (most, report.gainReduction[c].maximumDb);
        const double high = niceStep (most, 1) * std::ceil (most / niceStep (most, 1));
        timeAxis (frame, seconds);
        frame.setY (0.0, high, "gain reduction (dB)");
        frame.drawAxes (timeTicks (seconds), ticks (0.0, high, niceStep (high, 5)), number, number);
        std::vector<std::pair<juce::String, juce::Colour>> legend;
        for (int c = 0; c < OfflineRenderer::numCompressors; ++c)
        {
            const auto& series = render.gainReduction[c];
            const int columns = static_cast<int> (frame.plotArea().getWidth());
            // Series are thinned only when they have more than twice as many points as pixel
            // columns. The duration is then spread over the columns: 100000 points at 0.01 s
            // across 1500 columns puts each column about 0.667 s apart.
            if (static_cast<int> (series.size()) > 2 * columns)
            {
                // Hours of blocks are drawn as the deepest reduction of each pixel column.
                const double columnSeconds = render.gainReductionIntervalSeconds * static_cast<double> (series.size()) / columns;
                frame.drawLine (deepestPerColumn (series, columns), columnSeconds, columnSeconds, kCompressorColours[c]);
            }
            else
                frame.drawLine (series, render.gainReductionIntervalSeconds, render.gainReductionIntervalSeconds, kCompressorColours[c]);
            legend.push_back ({ OfflineRenderer::compressorName (c), kCompressorColours[c] });
        }
        frame.drawLegend (legend);
    }
    area.removeFromTop (kGap);

    const auto& inSpectrum = summaries.inputSpectrum;
    const auto& outSpectrum = summaries.outputSpectrum;
    // Bin spacing comes from the analyser's size, and the top frequency is Nyquist or 24 kHz,
    // whichever is lower.
    const double binHz = report.sampleRate / SpectrumAnalyser::kSize;
    const double topHz = std::min (report.sampleRate * 0.5, 24000.0);
    const std::vector<double> frequencyTicks { 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000 };

    {
        PlotFrame frame (g, area.removeFromTop (kSpectrumHeight), "Long-term average spectrum");
        frame.setX (20.0, topHz, true, "frequency (Hz)");
        float top = -100.0f;
        for (const auto* s : { &inSpectrum, &outSpectrum })
            for (const float v : *s)
                top = std::max (top, v);
        // The axis spans 100 dB, ending at the loudest bin of either spectrum rounded up to 10 dB.
        // The floor of -100 applies when both spectra are quieter than that.
        const double high = std::ceil (top / 10.0) * 10.0;
        frame.setY (high - 100.0, high, "level (dB re full-scale sine)");
        frame.drawAxes (frequencyTicks, ticks (high - 100.0, high, 10.0), frequency, number);
        for (const auto& [levels, colour] : { std::pair { &inSpectrum, kInputColour }, std::pair { &outSpectrum, kOutputColour } })
        {
            std::vector<double> xs;
            std::vector<float> ys;
            thin (*levels, binHz, frame, true, xs, ys);
            frame.drawCurve (xs, ys, colour);
        }
        frame.drawLegend ({ { "input", kInputColour }, { "output", kOutputColour } });
    }
    area.removeFromTop (kGap);

    {
        PlotFrame frame (g, area.removeFromTop (kDifferenceHeight), "Spectrum difference (output - input)");
        frame.setX (20.0, topHz, true, "frequency (Hz)");
        std::vector<double> xs;
        std::vector<float> ys;
        // Differences are already dB ratios, so they are averaged as plain numbers, not in power.
        thin (spectrumDifference (inSpectrum, outSpectrum), binHz, frame, false, xs, ys);
        float most = 3.0f;
        for (const float v : ys)
            if (std::isfinite (v))
                most = std::max (most, std::abs (v));
        // The range is at least ±3 dB, rounded up to a multiple of 3 and capped at 24: a largest
        // difference of 7.2 dB gives ±9 dB.
        const double range = std::min (24.0, std::ceil (most / 3.0) * 3.0);
        frame.setY (-range, range, "difference (dB)");
        frame.drawAxes (frequencyTicks, ticks (-range, range, niceStep (2.0 * range, 6)), frequency, number);
        frame.drawCurve (xs, ys, kOutputColour);
    }
    return image;
}
} // namespace orvane::render
