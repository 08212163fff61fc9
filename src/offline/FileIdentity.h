#pragma once

#include <juce_core/juce_core.h>

namespace orvane::render
{
// Whether two paths name the same file on disk, judged on the files themselves and not
// on the text of the paths: symbolic links and ".." are resolved, and two names of one
// file (hard links) are the same file by their device and inode. A path that does not
// exist yet is compared by its resolved folder and its name.
class FileIdentity
{
public:
    static bool same (const juce::File& a, const juce::File& b);

    // The path with every symbolic link and ".." resolved, as far as it exists.
    static juce::String canonicalPath (const juce::File& file);
};
} // namespace orvane::render
