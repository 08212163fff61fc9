// "Render at": a host that renders offline gets the chain at the render factor, with the
// latency it compensated for (the playback factor's) and no mark of the switch in the
// rendered audio. Driven through JUCE's VST3 and LV2 hosting as a DAW drives a render.
#include "HostedPluginFixture.h"
#include "support/ClickDelay.h"

#include <cmath>
#include <functional>

namespace orvane::test
{
namespace
{
    constexpr double kRate = 48000.0;
    constexpr int kBlock = 512;

    // The host's transport, which the test moves as a DAW would.
    class TestPlayHead : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setTimeInSamples (position);
            info.setTimeInSeconds (static_cast<double> (position) / kRate);
            info.setIsPlaying (true);
            info.setBpm (120.0);
            return info;
        }
        juce::int64 position = 0;
    };

    // How a host reaches its render.
    enum class Move
    {
        offlineBeforeActivation,  // offline set, then activated (a VST3 host's offline processing)
        offlineWithLocate,        // running, goes offline, locates to the render start
        offlineWithoutLocate,     // running, goes offline, renders on from where it is
        backToRealtime,           // renders offline, then plays in real time again
        restoredWhileOffline,     // offline and running, a state restore brings the render setting, then a locate
    };

    struct RenderRow
    {
        const char* name;
        Move move;
        int playbackChoice;      // "Oversampling": 0..3 for 2x..16x
        const char* renderAt;    // as the state holds it
        int expectedFactor;      // the factor the render must run at
    };

    const RenderRow kRows[] = {
        { "offline before activation", Move::offlineBeforeActivation, 0, "16x", 16 },
        { "offline while running, with a locate", Move::offlineWithLocate, 0, "16x", 16 },
        { "offline while running, without a locate", Move::offlineWithoutLocate, 0, "16x", 2 },
        { "back to real time", Move::backToRealtime, 0, "16x", 2 },
        { "render factor below the playback factor", Move::offlineBeforeActivation, 2, "4x", 8 },
        { "state restored while offline", Move::restoredWhileOffline, 0, "16x", 16 },
    };

    // The render setting is not a parameter: a host sets it by restoring a state that
    // holds it, so the test edits the state the host saved.
    juce::MemoryBlock withRenderAt (const juce::MemoryBlock& hostState, Format format, const juce::String& renderAt)
    {
        const auto edit = [&] (const juce::MemoryBlock& ours) {
            auto xml = juce::AudioProcessor::getXmlFromBinary (ours.getData(), static_cast<int> (ours.getSize()));
            EXPECT_NE (xml, nullptr);
            juce::MemoryBlock edited;
            if (xml != nullptr)
            {
                xml->setAttribute ("renderAt", renderAt);
                juce::AudioProcessor::copyXmlToBinary (*xml, edited);
            }
            return edited;
        };

        if (format == Format::vst3)
        {
            auto wrapper = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize()));
            auto* component = wrapper != nullptr ? wrapper->getChildByName ("IComponent") : nullptr;
            if (component == nullptr)
                return {};
            juce::MemoryBlock ours;
            ours.fromBase64Encoding (component->getAllSubText());
            component->deleteAllTextElements();
            component->addTextElement (edit (ours).toBase64Encoding());
            juce::MemoryBlock result;
            juce::AudioProcessor::copyXmlToBinary (*wrapper, result);
            return result;
        }

        // A Turtle preset whose state string is the base-64 text of our block.
        const auto turtle = hostState.toString();
        const auto head = turtle.upToFirstOccurrenceOf ("StateString> \"", true, false);
        const auto rest = turtle.fromFirstOccurrenceOf ("StateString> \"", false, false);
        juce::MemoryBlock ours;
        ours.fromBase64Encoding (rest.upToFirstOccurrenceOf ("\"", false, false));
        const auto text = head + edit (ours).toBase64Encoding() + rest.fromFirstOccurrenceOf ("\"", true, false);
        return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    // What one render gave.
    struct Render
    {
        juce::AudioBuffer<float> input, output;  // from the render start
        int reportedLatency = 0;
    };

    double goertzelPower (const float* x, int n, double frequency)
    {
        const double w = 2.0 * juce::MathConstants<double>::pi * frequency / kRate;
        const double c = 2.0 * std::cos (w);
        double s1 = 0.0, s2 = 0.0;
        for (int i = 0; i < n; ++i)
        {
            const double s0 = x[i] + c * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        return s1 * s1 + s2 * s2 - c * s1 * s2;
    }

    // Aliases of a 9 kHz tone's harmonics at any factor land on the multiples of 3 kHz
    // that are not harmonics: their power against the tone's, in dB.
    double aliasDb (const juce::AudioBuffer<float>& out, int from, int length)
    {
        const float* x = out.getReadPointer (0, from);
        double aliases = 0.0;
        for (double f : { 3000.0, 6000.0, 12000.0, 15000.0, 21000.0 })
            aliases += goertzelPower (x, length, f);
        return 10.0 * std::log10 (std::max (aliases, 1e-30) / goertzelPower (x, length, 9000.0));
    }

    double rmsDb (const juce::AudioBuffer<float>& b, int from, int length)
    {
        double sum = 0.0;
        for (int ch = 0; ch < b.getNumChannels(); ++ch)
            for (int i = from; i < from + length; ++i)
                sum += static_cast<double> (b.getSample (ch, i)) * b.getSample (ch, i);
        return 10.0 * std::log10 (std::max (sum / (length * b.getNumChannels()), 1e-30));
    }
} // namespace

class RenderQuality : public HostedPlugin
{
protected:
    // Runs the row's host moves, then renders `signal` from position 0 (the render
    // start) in host blocks, with silence after it to flush the latency.
    Render render (const RenderRow& row, const std::function<float (int channel, int i)>& signal, int length, bool stagesOff)
    {
        Render result;
        TestPlayHead head;
        auto p = load (kRate, kBlock);
        EXPECT_NE (p, nullptr);
        if (p == nullptr)
            return result;
        p->setPlayHead (&head);

        for (auto* name : { "Noise On" })
            parameter (*p, name)->setValueNotifyingHost (0.0f);
        if (stagesOff)
            for (auto* name : { "Input TX On", "Filter On", "Sub On", "HF On", "HFSC On", "Comp On", "EQ On", "Width On", "Output TX On" })
                parameter (*p, name)->setValueNotifyingHost (0.0f);
        setChoice (*p, "Oversampling", row.playbackChoice, 4);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        // The host hands the values over (an LV2 host only in its runs) before the session
        // that renders is activated.
        p->prepareToPlay (kRate, kBlock);
        {
            juce::AudioBuffer<float> silence (2, kBlock);
            for (int k = 0; k < 4; ++k)
            {
                silence.clear();
                process (*p, silence);
            }
        }
        p->releaseResources();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

        const auto restoreRenderAt = [&] (const char* renderAt) {
            juce::MemoryBlock saved;
            p->getStateInformation (saved);
            const auto edited = withRenderAt (saved, GetParam(), renderAt);
            p->setStateInformation (edited.getData(), static_cast<int> (edited.getSize()));
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        };
        // Silence while the transport plays somewhere else in the song.
        const auto playElsewhere = [&] (double seconds) {
            juce::AudioBuffer<float> silence (2, kBlock);
            for (int done = 0; done < seconds * kRate; done += kBlock)
            {
                silence.clear();
                process (*p, silence);
                head.position += kBlock;
                juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
            }
        };

        if (row.move != Move::restoredWhileOffline)
            restoreRenderAt (row.renderAt);
        head.position = 480000;
        switch (row.move)
        {
            case Move::offlineBeforeActivation:
                p->setNonRealtime (true);
                p->prepareToPlay (kRate, kBlock);
                head.position = 0;
                break;
            case Move::offlineWithLocate:
                p->prepareToPlay (kRate, kBlock);
                playElsewhere (0.3);
                p->setNonRealtime (true);
                head.position = 0;
                break;
            case Move::offlineWithoutLocate:
                p->prepareToPlay (kRate, kBlock);
                playElsewhere (0.3);
                p->setNonRealtime (true);
                playElsewhere (1.5);
                head.position = 0; // a loop back later in the render switches nothing
                break;
            case Move::backToRealtime:
                p->setNonRealtime (true);
                p->prepareToPlay (kRate, kBlock);
                playElsewhere (0.3);
                p->setNonRealtime (false);
                playElsewhere (0.5);
                head.position = 0;
                break;
            case Move::restoredWhileOffline:
                p->setNonRealtime (true);
                p->prepareToPlay (kRate, kBlock);
                playElsewhere (0.2);
                restoreRenderAt (row.renderAt);
                playElsewhere (0.5);
                head.position = 0;
                break;
        }

        // A VST3 host reads the latency at activation, an LV2 host in its runs.
        const int latencyAtStart = p->getLatencySamples();
        const bool hostKnowsLatency = GetParam() == Format::vst3 || row.move != Move::offlineBeforeActivation;
        const int flush = 4 * kBlock;
        result.input.setSize (2, length);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < length; ++i)
                result.input.setSample (ch, i, signal (ch, i));
        juce::AudioBuffer<float> stream (2, length + flush);
        stream.clear();
        for (int ch = 0; ch < 2; ++ch)
            stream.copyFrom (ch, 0, result.input, ch, 0, length);
        for (int start = 0; start < length + flush; start += kBlock)
        {
            const int n = std::min (kBlock, length + flush - start);
            juce::AudioBuffer<float> block (stream.getArrayOfWritePointers(), 2, start, n);
            process (*p, block);
            head.position += n;
        }
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        result.reportedLatency = p->getLatencySamples();
        if (hostKnowsLatency)
            EXPECT_EQ (latencyAtStart, result.reportedLatency) << "the latency moved during the render";

        // Aligned with the input by the latency the host compensates.
        result.output.setSize (2, length);
        for (int ch = 0; ch < 2; ++ch)
            result.output.copyFrom (ch, 0, stream, ch, result.reportedLatency, length);
        p->releaseResources();
        p->setPlayHead (nullptr);
        return result;
    }
};

TEST_P (RenderQuality, RendersAtTheRenderFactorWithThePlaybackLatencyAndNoMark)
{
    // The playback factor's latency, which the host compensates for.
    const auto playbackLatency = [&] (int choice) {
        auto p = load (kRate, kBlock);
        setChoice (*p, "Oversampling", choice, 4);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        p->prepareToPlay (kRate, kBlock);
        settle (*p);
        return p->getLatencySamples();
    };
    // Renders at 2x and 16x as a host that is offline before it activates gets them:
    // their aliasing places a render's factor.
    constexpr int toneLength = static_cast<int> (1.5 * kRate);
    const auto tone = [] (int, int i) { return 0.5f * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * 9000.0 * i / kRate)); };
    const auto aliasing = [] (const Render& r) { return aliasDb (r.output, static_cast<int> (0.5 * kRate), static_cast<int> (kRate)); };
    const auto aliasingAt = [&] (int choice) {
        return aliasing (render ({ "plain", Move::offlineBeforeActivation, choice, "Playback", 2 << choice }, tone, toneLength, false));
    };
    const double alias2x = aliasingAt (0), alias16x = aliasingAt (3);
    std::cout << "[          ] aliasing of a 9 kHz tone at -6 dBFS: 2x " << alias2x << " dB, 16x " << alias16x << " dB" << std::endl;
    ASSERT_LT (alias16x, alias2x - 15.0) << "the tone does not tell the factors apart";
    const double between = 0.5 * (alias2x + alias16x);

    for (const auto& row : kRows)
    {
        SCOPED_TRACE (row.name);
        const int latency = playbackLatency (row.playbackChoice);

        // The factor it ran at, told by its aliasing. Its level over the first second,
        // 10 ms at a time, against the same host moves with the render setting at
        // "Playback" and the playback factor at the one this render should run at: the
        // chain's own attack and what the chain played before are in both, so what is
        // left is what the switch itself did. The first 10 ms are left out: a locate
        // fades in over 5 ms, as every locate does. An LV2 host that freewheels from its
        // first run gets the switch after one pre-roll at the playback factor, so its
        // chain has warmed a second longer than the reference's: up to 0.15 dB in the
        // attack, where a fade, a gap or a crossfade to the dry signal moves it by decibels.
        const auto withTone = render (row, tone, toneLength, false);
        int expectedChoice = 0;
        while ((2 << expectedChoice) < row.expectedFactor)
            ++expectedChoice;
        const auto reference = render ({ "reference", row.move, expectedChoice, "Playback", row.expectedFactor }, tone, toneLength, false);
        const double alias = aliasing (withTone);
        double offClean = 0.0;
        int worstAt = 0;
        constexpr int window = static_cast<int> (0.01 * kRate);
        for (int from = window; from + window <= static_cast<int> (kRate); from += window)
        {
            const double difference = rmsDb (withTone.output, from, window) - rmsDb (reference.output, from, window);
            if (std::abs (difference) > std::abs (offClean))
            {
                offClean = difference;
                worstAt = from;
            }
        }
        std::cout << "[          ] " << row.name << ": aliasing " << alias << " dB; level in the first second off playback at that factor by up to "
                  << offClean << " dB (at sample " << worstAt << "); latency " << withTone.reportedLatency << " (playback " << latency << ")"
                  << std::endl;
        if (row.expectedFactor >= 8)
            EXPECT_LT (alias, between) << "the render did not run at " << row.expectedFactor << "x";
        else
            EXPECT_GT (alias, between) << "the render did not stay at the playback factor";
        EXPECT_EQ (withTone.reportedLatency, latency);
        EXPECT_LT (std::abs (offClean), 0.2) << "a fade, a gap, a burst or a transition in the first second";

        // Lined up with the input to the sample: a click through a nearly linear chain.
        constexpr int clickAt = 2 * kBlock;
        const auto click = [] (int, int i) { return static_cast<float> (bandLimitedClick (i, clickAt)); };
        const auto withClick = render (row, click, 4 * kBlock, true);
        const double delay = clickDelay ([&] (int i) { return withClick.input.getSample (0, i); },
                                         [&] (int i) { return i < withClick.output.getNumSamples() ? withClick.output.getSample (0, i) : 0.0f; },
                                         clickAt);
        EXPECT_EQ (static_cast<int> (std::lround (delay)), 0) << "the render is " << delay << " samples off its input";
        EXPECT_EQ (withClick.reportedLatency, latency);
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, RenderQuality, testing::Values (Format::vst3, Format::lv2), formatName);
} // namespace orvane::test
