#pragma once

#include <juce_core/juce_core.h>

#include <filesystem>
#include <map>
#include <vector>

namespace orvane::presets
{
// The user presets of one folder, by name, kept between menu openings. A refresh looks
// at the folders' modification times first and lists the folder again only when one of
// them moved; a listing reads only the files that are new or changed since they were
// last read. So opening the preset menu costs a few status calls, not a walk through
// every file, however many presets there are. Message thread only.
class PresetCatalogue
{
public:
    struct Entry
    {
        juce::String name;
        juce::File file;
    };

    explicit PresetCatalogue (juce::File folder = {});

    void setFolder (const juce::File& folder);
    const juce::File& getFolder() const noexcept { return folder; }

    // Brings the list up to date with the folder and returns it, sorted like
    // listPresetFolder (by file name, case-insensitively).
    const std::vector<Entry>& refresh();
    const std::vector<Entry>& getEntries() const noexcept { return entries; }

    // Forget everything: the next refresh lists and reads the folder again.
    void invalidate();

    // How many preset files were read by the last refresh (0 when the cache served it).
    int getFilesReadByLastRefresh() const noexcept { return filesRead; }

private:
    using Clock = std::filesystem::file_time_type;

    struct CachedFile
    {
        Clock modified;
        std::uintmax_t size = 0;
        juce::String name;
    };

    bool foldersChanged() const;
    void relist();

    juce::File folder;
    std::vector<Entry> entries;
    std::map<juce::String, CachedFile> files;        // by full path
    std::map<juce::String, Clock> folderTimes;        // every folder the last listing walked
    bool listed = false;
    int filesRead = 0;
};
} // namespace orvane::presets
