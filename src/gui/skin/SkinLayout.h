#pragma once

// The skins as data: a skin's layout of named, placed pictures (SkinLayout) read from
// its folder, the process-wide cache of loaded skins and the editor's loader in front of
// it, the tables that say which knob, selector and needle geometry an element has (and
// the controls file that adjusts them), picture resampling and the read-out typeface.

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <vector>

namespace orvane::gui
{
// One named, placed picture of a skin. Rectangles are in canvas units (origin top
// left, y down); the pivot is a fraction of width and height.
struct SkinElement
{
    juce::String name;
    juce::String shortName; // name without the "<skin>-" prefix
    int x = 0, y = 0, width = 0, height = 0;
    float pivotX = 0.0f, pivotY = 0.0f;
    juce::String type { "sprite" };
    juce::String parameter;
    juce::Image image; // invalid when the skin has no picture for the element

    juce::Rectangle<int> bounds() const noexcept { return { x, y, width, height }; }
};

// The contents of one skin folder: "gui_layout.json" plus its images.
class SkinLayout
{
public:
    static constexpr int kDefaultCanvasWidth = 2776;
    static constexpr int kDefaultCanvasHeight = 1372;

    bool loaded = false;
    juce::String skin;
    int canvasWidth = kDefaultCanvasWidth;
    int canvasHeight = kDefaultCanvasHeight;
    std::vector<SkinElement> elements; // file order is paint order

    // The element with this short name (the later one of duplicates), or nullptr.
    const SkinElement* find (const juce::String& shortName) const;

    // Empties the element list and its index.
    void clear();

    // Appends an element and indexes it under its short name.
    void addElement (SkinElement element);

private:
    std::map<juce::String, size_t> index;
};

// Image files of one skin folder by element name: "<element>_<anything>.png|.jpg".
struct SkinImageIndex
{
    std::map<juce::String, juce::File> png;
    std::map<juce::String, juce::File> jpg;

    // PNG first, then JPEG; an invalid File when neither exists.
    juce::File fileFor (const juce::String& elementName) const;
};

SkinImageIndex indexSkinImages (const juce::File& skinFolder);

// Reads skinFolder/"gui_layout.json" and the folder's images into layout; returns layout.loaded.
bool loadSkinLayout (SkinLayout& layout, const juce::File& skinFolder);

// Short name: name without a leading "<skin>-".
juce::String shortNameFor (const juce::String& name, const juce::String& skin);

// The first "skins" folder that holds an "amok" entry: in the plug-in's resources,
// then in the user's application data under "Orvane 7".
juce::File findSkinsFolder();
juce::File findSkinsFolder (const juce::File& resourcesFolder, const juce::File& userDataFolder);
} // namespace orvane::gui
