// Snapshots of the editor's drawn-in-code overlays in both skins: the preset menu open
// (with user presets, one of them current), the favourites in store mode (with the
// slots pulsing), and the guide open on a middle section. Also writes the preset bar
// alone at twice the size, for a closer look at the slots and pills, at the default
// width and at the narrowest ones.
//
// The editor is painted off-screen; a scratch home folder stands in for the user's,
// holding a few user presets and the guide text from the source tree.
//
// Usage: OrvaneOverlayScreenshots <output folder>

#include "plugin/Orvane7Processor.h"
#include "gui/skin/ControlsConfig.h"
#include "gui/editor/OrvaneEditor.h"
#include "presets/PresetFiles.h"
#include "presets/PresetFolders.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdlib>
#include <iostream>

using namespace juce;

namespace
{
void setPlain (AudioProcessorValueTreeState& state, const String& id, float plainValue)
{
    if (auto* parameter = state.getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

bool writePng (const Image& image, const File& file)
{
    file.deleteFile();
    FileOutputStream stream (file);
    PNGImageFormat png;
    const auto ok = stream.openedOk() && png.writeImageToStream (image, stream);
    if (ok)
        std::cout << file.getFullPathName() << " (" << image.getWidth() << " x " << image.getHeight() << ")\n";
    return ok;
}

} // namespace

int main (int argc, char* argv[])
{
    if (argc < 2)
    {
        std::cerr << "usage: OrvaneOverlayScreenshots <output folder>\n";
        return 2;
    }

    // A scratch home folder stands in for the user's: the editor finds its configs there
    // (guide text, controls file) and the user presets are written there, never into the
    // real user folder. Set before JUCE resolves any special location.
    const auto scratch = File::getSpecialLocation (File::tempDirectory).getChildFile ("orvane-overlay-screenshots");
    scratch.deleteRecursively();
    const auto orvaneData = scratch.getChildFile (".config").getChildFile ("Orvane 7");
    const auto configs = orvaneData.getChildFile ("configs");
    const auto userPresets = orvaneData.getChildFile ("presets").getChildFile ("user");
    configs.createDirectory();
    File (ORVANE_GUIDE_TEXT).copyFileTo (configs.getChildFile ("guide_text.txt"));
    File (ORVANE_GENERATED_SKINS_DIR).getChildFile ("configs").getChildFile ("gui_controls.json")
        .copyFileTo (configs.getChildFile ("gui_controls.json"));
    ::setenv ("HOME", scratch.getFullPathName().toRawUTF8(), 1);

    ScopedJuceInitialiser_GUI juce;
    const File out (File::getCurrentWorkingDirectory().getChildFile (String::fromUTF8 (argv[1])));
    out.createDirectory();

    const File generated (ORVANE_GENERATED_SKINS_DIR);
    orvane::gui::SkinCache cache (generated.getChildFile ("skins"));

    orvane::Orvane7Processor processor;
    auto& state = processor.getValueTreeState();
    for (const auto* name : { "Bright Master", "Club Low End", "Warm Glue", "Vocal Forward" })
        orvane::presets::saveUserPreset (name, {}, state, {}, userPresets);
    setPlain (state, "subcomp-link", 0.0f);
    setPlain (state, "output-termination", 1.0f);

    // A current user preset, edited since, and three occupied favourite slots.
    auto& memory = processor.getSessionMemory();
    for (const auto slot : { 1, 2, 4 })
        memory.storeFavouriteSlot (slot, "Favourite " + String (slot), state.copyState());
    processor.getSoundSwitcher().setLabel ({ "Warm Glue", "user", true });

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

    const char* skins[] = { "nevy", "amok" };
    std::unique_ptr<orvane::gui::OrvaneEditor> editor;
    int skinIndex = 0, stage = 0, failures = 0;

    const auto snapshot = [&] (const String& what)
    {
        const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        if (! writePng (image, out.getChildFile (String ("overlay-") + skins[skinIndex] + "-" + what + ".png")))
            ++failures;
    };

    Runner runner;
    runner.step = [&]
    {
        if (skinIndex >= 2)
        {
            editor.reset();
            return false;
        }
        switch (stage++)
        {
            case 0:
                currentSkin = skins[skinIndex];
                storedWidth = 0;
                editor = std::make_unique<orvane::gui::OrvaneEditor> (processor, state, orvane::MeteringTaps {}, skinHooks,
                                                                      orvane::PreviousValueHooks {}, orvane::PresetBarHooks {},
                                                                      processor.getSoundSwitcher(), &cache);
                editor->getPresetBar().setUserPresetFolder (userPresets);
                editor->setVisible (true);
                editor->applyWidth (1388);
                return true;
            case 1:
                // The menu is a child of the editor; it is painted as soon as it exists.
                editor->getPresetBar().showPresetPopup();
                snapshot ("menu");
                PopupMenu::dismissAllActiveMenus();
                return true;
            case 2:
                editor->getPresetBar().enterStoreMode();
                return true;
            case 3:
            {
                snapshot ("favourites");
                auto& bar = editor->getPresetBar();
                const auto barImage = editor->createComponentSnapshot (bar.getBounds().expanded (4), true, 2.0f);
                if (! writePng (barImage, out.getChildFile (String ("overlay-") + skins[skinIndex] + "-bar-2x.png")))
                    ++failures;
                bar.exitStoreMode();
                auto& guide = editor->getGuide();
                guide.toggleVisibility();
                guide.scrollToSection (static_cast<int> (guide.getSections().size()) / 2);
                return true;
            }
            case 4:
            {
                snapshot ("guide");
                // At the smallest window the guide keeps its text legible.
                editor->applyWidth (roundToInt (editor->getLayout().canvasWidth * editor->getMinimumScale()));
                return true;
            case 5:
                snapshot ("guide-minimum");
                editor->getGuide().toggleVisibility();
                // The bar at the narrowest window and on the way up from it.
                for (const auto width : { 694, 782, 1000 })
                {
                    editor->applyWidth (width);
                    auto& bar = editor->getPresetBar();
                    const auto barImage = editor->createComponentSnapshot (bar.getBounds().expanded (4), true, 2.0f);
                    if (! writePng (barImage, out.getChildFile (String ("overlay-") + skins[skinIndex] + "-bar-"
                                                                + String (width) + "-2x.png")))
                        ++failures;
                }
                editor.reset();
                ++skinIndex;
                stage = 0;
                return true;
            }
            default:
                return false;
        }
    };
    runner.startTimer (700);
    MessageManager::getInstance()->runDispatchLoop();

    scratch.deleteRecursively();
    return failures == 0 ? 0 : 1;
}
