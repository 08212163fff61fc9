/*
 * Reads a skin folder's "gui_layout.json" into a SkinLayout and pairs each element with a picture
 * from the same folder. Every number taken from the file is bounded before use. loadSkinLayout
 * first resets the layout, then parses the JSON and reads the skin name and canvas. For each
 * object in "elements" it builds a SkinElement, derives its short name from the skin name and
 * loads the picture that indexSkinImages and fileFor match to the full name. addElement appends it
 * and keeps the name-to-position index that find reads. findSkinsFolder returns the first
 * candidate parent whose "skins" folder holds an "amok" entry.
 */
#include "gui/skin/SkinLayout.h"

#include "support/ResourceFolders.h"

#include <cmath>

namespace orvane::gui
{
namespace
{
// Layout files are data: numbers are bounded before use, so a huge, negative or
// non-finite entry cannot overflow an int or reach a division.
constexpr double kMaxCoordinate = 1.0e6;
constexpr double kMaxCanvas = 100000.0;

// Booleans are accepted too and convert to 1 or 0 when cast to double below.
bool isNumber (const juce::var& v)
{
    return v.isInt() || v.isInt64() || v.isDouble() || v.isBool();
}

// A missing, non-numeric or non-finite entry gives the fallback. Anything else is clamped to [low,
// high] and then truncated toward zero, so 2.9 gives 2, -3.7 gives -3 and 5e9 with high 1e6 gives
// 1000000. Clamping before the cast keeps the conversion to int defined.
int readInt (const juce::DynamicObject& object, const char* key, int fallback, double low, double high)
{
    const auto& value = object.getProperty (key);
    if (! isNumber (value))
        return fallback;
    const auto number = static_cast<double> (value);
    if (! std::isfinite (number))
        return fallback;
    return static_cast<int> (std::trunc (juce::jlimit (low, high, number)));
}

// Unlike readInt there is no fallback argument: a bad entry reads as 0, and a good one is clamped
// to ±1000.
float readFloat (const juce::DynamicObject& object, const char* key)
{
    const auto& value = object.getProperty (key);
    if (! isNumber (value))
        return 0.0f;
    const auto number = static_cast<double> (value);
    return std::isfinite (number) ? static_cast<float> (juce::jlimit (-1000.0, 1000.0, number)) : 0.0f;
}

juce::String readString (const juce::DynamicObject& object, const char* key, const juce::String& fallback)
{
    // A property that is present but holds a number or other value becomes its text form; the
    // fallback applies only when the key is absent.
    return object.hasProperty (key) ? object.getProperty (key).toString() : fallback;
}

// Tries each parent in order and skips default-constructed Files. When needsAmok is set, the
// "skins"-style child must also contain an entry named "amok", which may be a file or a folder.
// Returns an invalid File when no parent qualifies.
juce::File firstFolder (std::initializer_list<juce::File> parents, const char* childName, bool needsAmok)
{
    for (const auto& parent : parents)
    {
        if (parent == juce::File())
            continue;
        const auto candidate = parent.getChildFile (childName);
        if (! candidate.isDirectory())
            continue;
        if (needsAmok && ! candidate.getChildFile ("amok").exists())
            continue;
        return candidate;
    }
    return {};
}
} // namespace

const SkinElement* SkinLayout::find (const juce::String& shortName) const
{
    const auto it = index.find (shortName);
    // The returned pointer points into the elements vector, so it is invalidated by clear() or by
    // an addElement that makes the vector grow.
    return it != index.end() && it->second < elements.size() ? &elements[it->second] : nullptr;
}

void SkinLayout::clear()
{
    elements.clear();
    index.clear();
}

void SkinLayout::addElement (SkinElement element)
{
    // Recorded before push_back, so the stored position is the new element's index. A repeated
    // short name overwrites the earlier entry, so find returns the later element.
    index[element.shortName] = elements.size();
    elements.push_back (std::move (element));
}

juce::File SkinImageIndex::fileFor (const juce::String& elementName) const
{
    if (const auto it = png.find (elementName); it != png.end())
        return it->second;
    if (const auto it = jpg.find (elementName); it != jpg.end())
        return it->second;
    return {};
}

SkinImageIndex indexSkinImages (const juce::File& skinFolder)
{
    SkinImageIndex result;
    // Lists only the files directly in the folder, without recursion. Among duplicate keys the
    // winner depends on the order this iterator yields.
    for (const auto& entry : juce::RangedDirectoryIterator (skinFolder, false, "*", juce::File::findFiles))
    {
        const auto file = entry.getFile();
        const auto fileName = file.getFileName();
        const auto underscore = fileName.indexOfChar ('_');
        // indexOfChar gives -1 when there is no underscore and 0 for a leading one, and both cases
        // are skipped. The key is everything before the first underscore, so "knob_a.png" is filed
        // under "knob".
        if (underscore < 1)
            continue;

        const auto key = fileName.substring (0, underscore);
        // The extension test is case-insensitive ("KNOB_A.PNG" counts), and files with other
        // extensions are ignored.
        const auto lower = fileName.toLowerCase();
        if (lower.endsWith (".png"))
            result.png.emplace (key, file); // emplace keeps the first file seen
        else if (lower.endsWith (".jpg"))
            result.jpg.emplace (key, file);
    }
    return result;
}

juce::String shortNameFor (const juce::String& name, const juce::String& skin)
{
    const auto prefix = skin + "-";
    // With skin "amok", "amok-knob" becomes "knob" while "nevy-knob" is returned unchanged. An
    // empty skin name leaves every name as it is.
    if (skin.isNotEmpty() && name.startsWith (prefix))
        return name.substring (prefix.length());
    return name;
}

bool loadSkinLayout (SkinLayout& layout, const juce::File& skinFolder)
{
    // Resetting first means a failed load leaves an empty, unloaded element list rather than the
    // previous skin's elements.
    layout.loaded = false;
    layout.clear();

    if (! skinFolder.isDirectory())
        return false;
    const auto layoutFile = skinFolder.getChildFile ("gui_layout.json");
    // The size cap is applied before the whole file is read into memory as one string.
    if (! layoutFile.existsAsFile() || layoutFile.getSize() > 16 * 1024 * 1024)
        return false;

    const auto root = juce::JSON::parse (layoutFile.loadFileAsString());
    auto* rootObject = root.getDynamicObject();
    // Unparsable JSON, or a top level that is not an object, ends here.
    if (rootObject == nullptr)
        return false;

    // Defaults to the folder name. This value is the prefix stripped from element names to make
    // short names.
    layout.skin = readString (*rootObject, "skin", skinFolder.getFileName());

    if (auto* canvas = rootObject->getProperty ("canvas").getDynamicObject())
    {
        layout.canvasWidth = readInt (*canvas, "width", SkinLayout::kDefaultCanvasWidth, 1.0, kMaxCanvas);
        layout.canvasHeight = readInt (*canvas, "height", SkinLayout::kDefaultCanvasHeight, 1.0, kMaxCanvas);
    }

    const auto& elements = rootObject->getProperty ("elements");
    auto* entries = elements.getArray();
    // A missing or non-array "elements" fails the load, although the skin name and canvas have
    // already been written.
    if (entries == nullptr)
        return false;
    layout.elements.reserve (static_cast<size_t> (entries->size()));

    // The folder is scanned once here, not once per element.
    const auto images = indexSkinImages (skinFolder);

    for (const auto& entry : *entries)
    {
        auto* object = entry.getDynamicObject();
        // Array entries that are not objects are skipped without counting as an error.
        if (object == nullptr)
            continue;

        SkinElement element;
        element.name = readString (*object, "name", {});
        element.shortName = shortNameFor (element.name, layout.skin);
        element.x = readInt (*object, "x", 0, -kMaxCoordinate, kMaxCoordinate);
        element.y = readInt (*object, "y", 0, -kMaxCoordinate, kMaxCoordinate);
        element.width = readInt (*object, "width", 0, 0.0, kMaxCoordinate);
        element.height = readInt (*object, "height", 0, 0.0, kMaxCoordinate);
        element.pivotX = readFloat (*object, "pivotX");
        element.pivotY = readFloat (*object, "pivotY");
        element.type = readString (*object, "type", "sprite");
        element.parameter = readString (*object, "parameter", {});

        if (element.name.isNotEmpty())
        {
            // Pictures are matched by the full name, not the short name. The image stays invalid
            // when no file matches or decoding fails.
            const auto imageFile = images.fileFor (element.name);
            if (imageFile.existsAsFile())
                element.image = juce::ImageFileFormat::loadFrom (imageFile);
        }

        layout.addElement (std::move (element));
    }

    // A layout counts as loaded when it has at least one element, even if none has a name or
    // picture.
    layout.loaded = ! layout.elements.empty();
    return layout.loaded;
}

juce::File findSkinsFolder (const juce::File& resourcesFolder, const juce::File& userDataFolder)
{
    // The plug-in's resources are checked before the user data folder, so a resources copy wins
    // when both qualify.
    return firstFolder ({ resourcesFolder, userDataFolder }, "skins", true);
}

juce::File findSkinsFolder()
{
    return findSkinsFolder (pluginResourcesFolder(), userDataFolder());
}
} // namespace orvane::gui
