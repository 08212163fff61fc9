#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <mutex>

namespace orvane
{
// A diagnostic log switched on by a "debug.conf" file, without a special build. When it
// is on, every instance in the process appends time-stamped lines to one file of the
// process; when it is off (the normal case) every call returns at once. Lines are only
// written on the message thread, so the audio thread can never wait on the file: a
// line logged on any other thread is dropped.
class DebugLog
{
public:
    enum class Kind { startup, error, gui, param };

    // Reads the switch: "debug.conf" in the configs folder, then in the user's
    // "Orvane 7" folder. When on, creates <orvaneUserFolder>/debug and the log file.
    DebugLog (const juce::File& configsFolder, const juce::File& orvaneUserFolder);
    ~DebugLog();

    bool isEnabled() const noexcept { return enabled; }
    juce::File getLogFile() const { return logFile; }

    // Each checks first, so a dropped line costs no string building (and no allocation).
    void logStartup (const juce::String& text) { if (accepts()) write (Kind::startup, text); }
    void logError (const juce::String& text) { if (accepts()) write (Kind::error, text); }
    void logGui (const juce::String& name, const juce::String& value) { if (accepts()) write (Kind::gui, name + "=" + value); }
    void logParam (const juce::String& parameterId, float value) { if (accepts()) write (Kind::param, parameterId + "=" + juce::String (value, 4)); }

    // On, off, or no decision (the switch file says neither).
    enum class Switch { on, off, undecided };
    static Switch readSwitchFile (const juce::File& file);
    static bool decideEnabled (const juce::File& configsFolder, const juce::File& orvaneUserFolder);

    // "2024-05-01 09:03:07.045" in local time.
    static juce::String timeStamp (juce::Time time);
    static juce::String formatLine (Kind kind, const juce::String& text, juce::Time time);
    static juce::String fileNameFor (int processId, juce::int64 millisecondsSince1970);
    static int processId();

private:
    bool accepts() const { return enabled && juce::MessageManager::existsAndIsCurrentThread(); }
    void write (Kind kind, const juce::String& text);
    void appendLine (const juce::String& line);

    bool enabled = false;
    juce::File logFile;
    std::mutex writeLock;

    JUCE_DECLARE_NON_COPYABLE (DebugLog)
};

// The process's log, created on first use.
DebugLog& debugLog();
} // namespace orvane
