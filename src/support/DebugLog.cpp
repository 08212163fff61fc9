/*
 * Decides once, at construction, whether diagnostics are written. When they are, it appends
 * time-stamped lines to a file in the user folder's "debug" directory, named by process id and
 * start time. readSwitchFile and decideEnabled settle the switch, and fileNameFor, timeStamp and
 * formatLine build the names and prefixes. Every line goes through appendLine under a mutex, and
 * lines from any thread other than the message thread are dropped. debugLog() holds the single
 * process instance, built on first use from findConfigsFolder and userDataFolder.
 */
#include "DebugLog.h"

#include "ResourceFolders.h"

#include <juce_events/juce_events.h>

#if JUCE_WINDOWS
 #include <windows.h>
#else
 #include <unistd.h>
#endif

namespace orvane
{
namespace
{
    constexpr const char* kSwitchFileName = "debug.conf";

    // Every marker is padded to the same eleven characters so the text column lines up after the
    // time stamp; the final return only covers a value outside the four enumerators.
    const char* markerFor (DebugLog::Kind kind)
    {
        switch (kind)
        {
            case DebugLog::Kind::startup: return " [startup] ";
            case DebugLog::Kind::error:   return " [ERROR]   ";
            case DebugLog::Kind::gui:     return " [gui]     ";
            case DebugLog::Kind::param:   return " [param]   ";
        }
        return " ";
    }

    bool onMessageThread() { return juce::MessageManager::existsAndIsCurrentThread(); }
} // namespace

int DebugLog::processId()
{
#if JUCE_WINDOWS
    return static_cast<int> (GetCurrentProcessId());
#else
    return static_cast<int> (getpid());
#endif
}

// The match is a substring search on the trimmed, lower-cased text, so "Enabled=TRUE" counts but
// "enabled = true" does not; "enabled=true" is tested first, so a file holding both settings is
// on; a missing file, or one with neither setting, is undecided.
DebugLog::Switch DebugLog::readSwitchFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return Switch::undecided;
    const auto text = file.loadFileAsString().trim().toLowerCase();
    if (text.contains ("enabled=true"))
        return Switch::on;
    if (text.contains ("enabled=false"))
        return Switch::off;
    return Switch::undecided;
}

// The configs folder's file wins whenever it decides, and undecided falls through to the user
// folder, where undecided means off; e.g. configs "enabled=false" with user "enabled=true" gives
// off. An empty File for either folder skips that step.
bool DebugLog::decideEnabled (const juce::File& configsFolder, const juce::File& orvaneUserFolder)
{
    if (configsFolder != juce::File() && configsFolder.isDirectory())
    {
        const auto decision = readSwitchFile (configsFolder.getChildFile (kSwitchFileName));
        if (decision != Switch::undecided)
            return decision == Switch::on;
    }
    if (orvaneUserFolder == juce::File())
        return false;
    return readSwitchFile (orvaneUserFolder.getChildFile (kSwitchFileName)) == Switch::on;
}

juce::String DebugLog::timeStamp (juce::Time time)
{
    // The milliseconds are padded to three digits so 45 ms prints as ".045", not ".45".
    return time.formatted ("%Y-%m-%d %H:%M:%S.") + juce::String (time.getMilliseconds()).paddedLeft ('0', 3);
}

juce::String DebugLog::formatLine (Kind kind, const juce::String& text, juce::Time time)
{
    return timeStamp (time) + markerFor (kind) + text;
}

juce::String DebugLog::fileNameFor (int pid, juce::int64 millisecondsSince1970)
{
    // The process id plus the millisecond creation time keeps two processes apart, even one that
    // reuses an earlier id; e.g. pid 4242 gives "instance_4242_" followed by the milliseconds and
    // ".txt".
    return "instance_" + juce::String (pid) + "_" + juce::String (millisecondsSince1970) + ".txt";
}

// enabled is set only here, so a log that starts off stays off for its whole life and logFile
// remains an empty File.
DebugLog::DebugLog (const juce::File& configsFolder, const juce::File& orvaneUserFolder)
    : enabled (decideEnabled (configsFolder, orvaneUserFolder))
{
    if (! enabled)
        return;

    const auto folder = orvaneUserFolder.getChildFile ("debug");
    folder.createDirectory();
    logFile = folder.getChildFile (fileNameFor (processId(), juce::Time::currentTimeMillis()));

    // Built off the message thread, the log still gets its file name but writes no header lines.
    if (onMessageThread())
    {
        appendLine ("=== Orvane 7 " JucePlugin_VersionString " debug log ===");
        appendLine ("bootTime=" + timeStamp (juce::Time::getCurrentTime()));
        appendLine ("pid=" + juce::String (processId()));
        // Where the shipped files were looked for: tells a packaged install from a bundle.
        appendLine ("configs=" + configsFolder.getFullPathName());
    }
}

// The shutdown marker is written only when destruction happens on the message thread; otherwise
// the file just ends.
DebugLog::~DebugLog()
{
    if (enabled && onMessageThread())
        appendLine ("=== shutdown ===");
}

// Repeats the accepts() test, so a line is built and written only when the log is on and the
// caller is on the message thread.
void DebugLog::write (Kind kind, const juce::String& text)
{
    if (! enabled || ! onMessageThread())
        return;
    appendLine (formatLine (kind, text, juce::Time::getCurrentTime()));
}

void DebugLog::appendLine (const juce::String& line)
{
    // Serialises appends, so two lines never interleave in the file.
    const std::lock_guard<std::mutex> lock (writeLock);
    // Opened, appended and closed each time; a file that cannot be written loses the line.
    logFile.appendText (line + "\n", false, false, "\r\n");
}

// A function-local static: the language builds it once even if first calls race, the folders are
// looked up only then, and it is destroyed at program exit.
DebugLog& debugLog()
{
    static DebugLog log (findConfigsFolder(), userDataFolder());
    return log;
}
} // namespace orvane
