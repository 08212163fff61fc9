/*
 * Answers whether two paths name one file: same compares device and inode from stat when both
 * exist, and otherwise compares canonical paths, which realpath resolves as far as the path exists
 * before the missing names are added back one level at a time.
 */
#include "FileIdentity.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>

namespace orvane::render
{
namespace
{
    bool resolve (const juce::String& path, juce::String& resolved)
    {
        char buffer[PATH_MAX];
        // realpath fails, for instance when part of the path does not exist, which sends
        // canonicalPath on to the parent folder.
        if (realpath (path.toRawUTF8(), buffer) == nullptr)
            return false;
        resolved = juce::String::fromUTF8 (buffer);
        return true;
    }
} // namespace

juce::String FileIdentity::canonicalPath (const juce::File& file)
{
    juce::String resolved;
    if (resolve (file.getFullPathName(), resolved))
        return resolved;
    // Not there (yet): its folder resolved, then its name.
    const auto parent = file.getParentDirectory();
    // The root is its own parent, which ends the recursion.
    if (parent == file)
        return file.getFullPathName();
    return juce::File (canonicalPath (parent)).getChildFile (file.getFileName()).getFullPathName();
}

bool FileIdentity::same (const juce::File& a, const juce::File& b)
{
    struct stat first {}, second {};
    if (stat (a.getFullPathName().toRawUTF8(), &first) == 0 && stat (b.getFullPathName().toRawUTF8(), &second) == 0)
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    return canonicalPath (a) == canonicalPath (b);
}
} // namespace orvane::render
