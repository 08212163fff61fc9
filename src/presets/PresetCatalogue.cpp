/*
 * Caches one preset folder's listing between calls to refresh. A refresh first compares the saved
 * write time of every walked folder and relists only when one has moved; a relist then parses only
 * the files whose time or size differ from the cached record. relist builds its new maps in locals
 * and swaps them in at the end, and foldersChanged reads only what the last relist left.
 */
#include "presets/PresetCatalogue.h"

#include "presets/PresetFiles.h"

namespace orvane::presets
{
namespace
{
    std::filesystem::path pathOf (const juce::File& file)
    {
        return std::filesystem::path (file.getFullPathName().toStdString());
    }
} // namespace

PresetCatalogue::PresetCatalogue (juce::File f) : folder (std::move (f)) {}

void PresetCatalogue::setFolder (const juce::File& newFolder)
{
    // Setting the same folder keeps the cache; a different one clears it, so the next refresh
    // walks the new folder.
    if (newFolder == folder)
        return;
    folder = newFolder;
    invalidate();
}

void PresetCatalogue::invalidate()
{
    listed = false;
    entries.clear();
    files.clear();
    folderTimes.clear();
}

bool PresetCatalogue::foldersChanged() const
{
    // Before the first listing, or after invalidate, a refresh always relists.
    if (! listed)
        return true;

    // A file added, removed or renamed moves its folder's time; a folder added moves its
    // parent's. A folder that vanished counts as a change too.
    std::error_code error;
    // An empty folderTimes means the last listing found no folder; this counts as a change only
    // once the folder exists.
    if (folderTimes.empty())
        return std::filesystem::is_directory (pathOf (folder), error);
    for (const auto& [path, time] : folderTimes)
    {
        const auto now = std::filesystem::last_write_time (path.toStdString(), error);
        // A folder that can no longer be queried sets error, which forces a relist.
        if (error || now != time)
            return true;
    }
    return false;
}

void PresetCatalogue::relist()
{
    std::map<juce::String, CachedFile> current;
    std::map<juce::String, Clock> walkedFolders;
    std::vector<Entry> listedEntries;
    filesRead = 0;

    std::error_code error;
    if (folder.isDirectory())
    {
        walkedFolders[folder.getFullPathName()] = std::filesystem::last_write_time (pathOf (folder), error);

        for (const auto& file : listPresetFolder (folder))
        {
            const auto path = pathOf (file);
            const auto parent = file.getParentDirectory();
            if (walkedFolders.find (parent.getFullPathName()) == walkedFolders.end())
                walkedFolders[parent.getFullPathName()] = std::filesystem::last_write_time (pathOf (parent), error);

            CachedFile entry;
            entry.modified = std::filesystem::last_write_time (path, error);
            entry.size = std::filesystem::file_size (path, error);

            const auto key = file.getFullPathName();
            // A cached name is reused only when both the write time and the size match the cached
            // record. Adding one preset to a folder of 200 unchanged ones leaves filesRead at 1.
            if (const auto known = files.find (key);
                known != files.end() && known->second.modified == entry.modified && known->second.size == entry.size)
            {
                entry.name = known->second.name;
            }
            else
            {
                entry.name = readPresetInfo (file).name;
                if (entry.name.isEmpty())
                    entry.name = file.getFileNameWithoutExtension();
                ++filesRead;
            }

            listedEntries.push_back ({ entry.name, file });
            current[key] = std::move (entry);
        }

        // Sub-folders without presets are watched as well, so a preset copied into one
        // later is seen.
        for (const auto& sub : folder.findChildFiles (juce::File::findDirectories, true))
            if (walkedFolders.find (sub.getFullPathName()) == walkedFolders.end())
                walkedFolders[sub.getFullPathName()] = std::filesystem::last_write_time (pathOf (sub), error);
    }

    // Files that have gone from the folder drop out of the cache here, since only the files just
    // listed are kept.
    files = std::move (current);
    folderTimes = std::move (walkedFolders);
    entries = std::move (listedEntries);
    listed = true;
}

const std::vector<PresetCatalogue::Entry>& PresetCatalogue::refresh()
{
    if (foldersChanged())
        relist();
    else
        filesRead = 0;
    return entries;
}
} // namespace orvane::presets
