// Opens the editor on a processor with a few non-default settings, lets the lamps and
// needles settle, and writes PNG snapshots of both skins at the default and the minimum
// width, each at 100 % and at 200 % pixel scale (as on a HiDPI screen, or a host
// scale of 2). Needs a display: run under xvfb-run on a headless machine.
//
// Usage: OrvaneEditorScreenshots <output folder>

#include "plugin/Orvane7Processor.h"
#include "gui/skin/ControlsConfig.h"
#include "gui/editor/OrvaneEditor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <iostream>

using namespace juce;

namespace
{
void setPlain (AudioProcessorValueTreeState& state, const String& id, float plainValue)
{
    if (auto* parameter = state.getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

// Meter readings that show every kind of lamp and both needles in motion, for an
// editor that is not fed by a running processor.
orvane::MeteringTaps demoTaps()
{
    orvane::MeteringTaps taps;
    taps.inputVu = [] { return -4.0f; };
    taps.outputVu = [] { return 0.5f; };
    taps.inputPeak = [] (int channel) { return channel == 0 ? -7.5f : -10.0f; };
    taps.outputPeak = [] (int channel) { return channel == 0 ? -2.0f : -4.0f; };
    taps.correlation = [] { return 0.55f; };
    taps.subCompGainReductionLeft = [] { return 2.4f; };
    taps.subCompGainReductionRight = [] { return 1.6f; };
    taps.hfCompGainReductionLeft = [] { return 3.5f; };
    taps.hfCompGainReductionRight = [] { return 3.0f; };
    taps.softClipGainReductionLeft = [] { return 1.2f; };
    taps.softClipGainReductionRight = [] { return 0.8f; };
    taps.mainCompGainReductionLeft = [] { return 5.5f; };
    taps.mainCompGainReductionRight = [] { return 4.2f; };
    taps.isRunning = [] { return true; };
    taps.isStereo = [] { return true; };
    taps.inputTransformerLevel = [] { return -9.0f; };
    taps.filterLevel = [] { return -8.0f; };
    taps.subCompLevel = [] { return -4.0f; };
    taps.hfCompLevel = [] { return -7.0f; };
    taps.softClipLevel = [] { return -2.5f; };
    taps.mainCompLevel = [] { return -6.0f; };
    taps.eqLevel = [] { return -6.5f; };
    taps.widthLevel = [] { return -7.0f; };
    taps.outputTransformerLevel = [] { return -5.0f; };
    return taps;
}

bool snapshot (Component& component, const File& file, float pixelScale)
{
    const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, pixelScale);
    file.deleteFile();
    FileOutputStream stream (file);
    PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream (image, stream);
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc < 2)
    {
        std::cerr << "usage: OrvaneEditorScreenshots <output folder>\n";
        return 2;
    }
    ScopedJuceInitialiser_GUI juce;
    const File out (File::getCurrentWorkingDirectory().getChildFile (String::fromUTF8 (argv[1])));
    out.createDirectory();

    const File generated (ORVANE_GENERATED_SKINS_DIR);
    orvane::gui::applyControlsConfig (generated.getChildFile ("configs").getChildFile ("gui_controls.json"));
    orvane::gui::SkinCache cache (generated.getChildFile ("skins"));

    orvane::Orvane7Processor processor;
    auto& state = processor.getValueTreeState();
    setPlain (state, "input-gain", 4.5f);
    setPlain (state, "inputtransformer-drive", 150.0f);
    setPlain (state, "filter-sharp", 1.0f);
    setPlain (state, "subcomp-threshold", -12.0f);
    setPlain (state, "subcomp-ratio", 6.0f);
    setPlain (state, "hfcomp-model", 1.0f);
    setPlain (state, "compressor-attack", 120.0f);
    setPlain (state, "compressor-model", 3.0f);
    setPlain (state, "eq-hi-gain", 3.5f);
    setPlain (state, "eq-low-gain", -2.0f);
    setPlain (state, "eq-precomp", 1.0f);
    setPlain (state, "width-width", 40.0f);
    setPlain (state, "outputtransformer-model", 0.0f);
    setPlain (state, "output-gain", -3.0f);
    setPlain (state, "output-oversampling", 2.0f);
    setPlain (state, "hfsoftclip-model", 0.0f);
    // Lit buttons of every kind: switches, links and the choice buttons.
    setPlain (state, "subcomp-soft", 1.0f);
    setPlain (state, "hfcomp-link", 1.0f);
    setPlain (state, "hfsoftclip-postcomp", 1.0f);
    setPlain (state, "compressor-link", 1.0f);
    setPlain (state, "input-truerail", 1.0f);

    // The steps run from a timer inside the message loop, so the lamps' and needles'
    // own timers get to run their fades between them.
    struct Runner : public Timer
    {
        std::function<bool()> step; // returns false when done
        void timerCallback() override
        {
            if (! step())
            {
                stopTimer();
                MessageManager::getInstance()->stopDispatchLoop();
            }
        }
    };

    String currentSkin;
    int storedWidth = 0;
    orvane::SkinHooks skinHooks;
    skinHooks.getSkin = [&currentSkin] { return currentSkin; };
    skinHooks.setSkin = [&currentSkin] (const String& name) { currentSkin = name; };
    skinHooks.getEditorWidth = [&storedWidth] { return storedWidth; };
    skinHooks.setEditorWidth = [&storedWidth] (int width) { storedWidth = width; };
    int renderAt = 0;
    skinHooks.getRenderAt = [&renderAt] { return renderAt; };
    skinHooks.setRenderAt = [&renderAt] (int index) { renderAt = index; };

    const char* skins[] = { "nevy", "amok" };
    const char* sizes[] = { "default", "minimum" };
    const float scales[] = { 1.0f, 2.0f };
    std::unique_ptr<orvane::gui::OrvaneEditor> editor;
    int shot = 0, failures = 0, phase = 0;
    constexpr int shots = 8; // skin x size x pixel scale

    Runner runner;
    runner.step = [&]
    {
        if (shot >= shots)
        {
            // One more: a knob's read-out where the selected circuit limits the time (200 %).
            if (shot == shots)
            {
                editor.reset();
                currentSkin = "nevy";
                storedWidth = 0;
                editor = std::make_unique<orvane::gui::OrvaneEditor> (processor, state, demoTaps(), skinHooks,
                                                                      orvane::PreviousValueHooks {},
                                                                      orvane::PresetBarHooks {}, processor.getSoundSwitcher(), &cache);
                editor->setVisible (true);
                for (auto* knob : editor->getKnobs())
                    if (knob->getEntry().parameterId == "compressor-attack")
                        knob->showValueTooltip();
                editor->createComponentSnapshot (editor->getLocalBounds(), true, 2.0f);
                ++shot;
                return true;
            }
            if (shot == shots + 1)
            {
                const auto file = out.getChildFile ("editor-nevy-readout-200.png");
                failures += snapshot (*editor, file, 2.0f) ? 0 : 1;
                std::cout << file.getFullPathName() << "\n";
            }
            editor.reset();
            return false;
        }
        const auto* skin = skins[shot / 4];
        const auto minimum = ((shot / 2) % 2) == 1;
        const auto scale = scales[shot % 2];
        if (phase == 0)
        {
            if (shot % 4 == 0)
            {
                editor.reset();
                currentSkin = skin;
                storedWidth = 0; // each skin opens at the default width
                editor = std::make_unique<orvane::gui::OrvaneEditor> (processor, state, demoTaps(), skinHooks,
                                                                      orvane::PreviousValueHooks {},
                                                                      orvane::PresetBarHooks {}, processor.getSoundSwitcher(), &cache);
                editor->setVisible (true); // painted off-screen: no window is needed for a snapshot
            }
            editor->applyWidth (minimum ? roundToInt (editor->getLayout().canvasWidth * editor->getMinimumScale()) : 1388);
            phase = 1;
            return true;
        }
        if (phase == 1)
        {
            // One paint at the new pixel scale: the editor resamples its pictures for it
            // once the size has settled.
            editor->createComponentSnapshot (editor->getLocalBounds(), true, scale);
            phase = 2;
            return true;
        }
        const auto file = out.getChildFile (String ("editor-") + skin + "-" + sizes[minimum ? 1 : 0] + "-"
                                            + String (roundToInt (scale * 100.0f)) + ".png");
        if (snapshot (*editor, file, scale))
            std::cout << file.getFullPathName() << " (" << editor->getWidth() << " x " << editor->getHeight() << " at "
                      << scale << "x)\n";
        else
            ++failures;
        phase = 0;
        ++shot;
        return true;
    };
    runner.startTimer (900);
    MessageManager::getInstance()->runDispatchLoop();

    return failures == 0 ? 0 : 1;
}
