/*
 * Checks the debug log: which debug.conf switch files turn it on, where its file goes and what it
 * is named, the exact shape of each line, that a line logged from a second thread never reaches
 * the file, and that the process has a single log. Each test builds a Folders scratch tree, writes
 * switch files into it and hands its two folders to the DebugLog constructor. The log therefore
 * reads and writes only inside that tree.
 */
#include "support/DebugLog.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using namespace orvane;

namespace
{
// The two folders are only paths under the temporary file's location; neither exists until write
// is called for it. The destructor removes the whole tree, including any log folder and files the
// log made inside it.
struct Folders
{
    juce::TemporaryFile root;
    juce::File configs, user;

    Folders()
    {
        configs = root.getFile().getChildFile ("configs");
        user = root.getFile().getChildFile ("Orvane 7");
    }
    ~Folders() { root.getFile().deleteRecursively(); }

    void write (const juce::File& folder, const juce::String& text) const
    {
        // The folder is created first because the switch file is written straight into it and the
        // folder may not exist yet.
        folder.createDirectory();
        folder.getChildFile ("debug.conf").replaceWithText (text);
    }
};
} // namespace

TEST (DebugLog, TheSwitchFilesDecide)
{
    struct Case
    {
        const char* name;
        const char* configs; // nullptr: no file
        const char* user;
        bool enabled;
    };
    // The rows fix the precedence. A configs file that states enabled=false wins over the user
    // file. A configs file without the key falls through to the user folder. Case and surrounding
    // spaces are ignored. Text without the key counts as off.
    const Case cases[] = {
        { "no switch file anywhere", nullptr, nullptr, false },
        { "configs on, in capitals with spaces", "  ENABLED=TRUE   \n", nullptr, true },
        { "configs says neither, user folder decides", "logging please", "enabled=true", true },
        { "configs says neither, no user file", "logging please", nullptr, false },
        { "configs off beats user on", "enabled=false", "enabled=true", false },
        { "only the user folder", nullptr, "Enabled=True", true },
        { "user folder without the word", nullptr, "yes", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Folders f;
        if (c.configs != nullptr)
            f.write (f.configs, c.configs);
        if (c.user != nullptr)
            f.write (f.user, c.user);

        const DebugLog log (f.configs, f.user);
        EXPECT_EQ (log.isEnabled(), c.enabled);
        // The "debug" folder under the user folder doubles as evidence that a log file was opened,
        // so it must not appear when logging is off.
        EXPECT_EQ (f.user.getChildFile ("debug").isDirectory(), c.enabled) << "the log folder exists only when logging";
    }
}

TEST (DebugLog, LinesCarryTheTimeTheKindAndEndInCrLf)
{
    Folders f;
    f.write (f.configs, "enabled=true");
    juce::File file;
    {
        DebugLog log (f.configs, f.user);
        ASSERT_TRUE (log.isEnabled());
        file = log.getLogFile();
        EXPECT_TRUE (file.getFileName().startsWith ("instance_" + juce::String (DebugLog::processId()) + "_"));
        EXPECT_TRUE (file.getFileName().endsWith (".txt"));
        log.logParam ("input-gain", -3.0f);
        log.logStartup ("hello");
        log.logError ("broken");
        log.logGui ("skin", "amok");
    }

    const auto text = file.loadFileAsString();
    EXPECT_FALSE (text.startsWith ("\xEF\xBB\xBF")) << "no byte-order mark";
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n')) << "every line break is CR LF";
    juce::StringArray lines;
    lines.addTokens (text, "\r\n", "");
    lines.removeEmptyStrings();
    // Nine lines: four header lines (title, bootTime, pid, configs path), the four logged lines in
    // call order, then the shutdown line.
    ASSERT_EQ (lines.size(), 9);
    EXPECT_EQ (lines[0], "=== Orvane 7 " JucePlugin_VersionString " debug log ===");
    EXPECT_TRUE (lines[1].startsWith ("bootTime="));
    EXPECT_EQ (lines[2], "pid=" + juce::String (DebugLog::processId()));
    EXPECT_EQ (lines[3], "configs=" + f.configs.getFullPathName());
    EXPECT_EQ (lines[8], "=== shutdown ===");

    // 2024-05-01 09:03:07.045 [param]   input-gain=-3.0000
    const auto stamp = lines[4].substring (0, 23);
    // Each 'd' in the shape must be a digit and every other character must match exactly, so the
    // stamp is checked for its layout without depending on the clock.
    const juce::String shape ("dddd-dd-dd dd:dd:dd.ddd");
    ASSERT_EQ (stamp.length(), shape.length());
    for (int i = 0; i < shape.length(); ++i)
        EXPECT_TRUE (shape[i] == 'd' ? juce::CharacterFunctions::isDigit (stamp[i]) : stamp[i] == shape[i]) << stamp;
    // The bracketed kind plus its padding always takes 10 characters ("[param]   ", "[startup] "),
    // so messages start in one column. Parameter values carry four decimals, and GUI lines read
    // key=value.
    EXPECT_EQ (lines[4].substring (23), " [param]   input-gain=-3.0000");
    EXPECT_EQ (lines[5].substring (23), " [startup] hello");
    EXPECT_EQ (lines[6].substring (23), " [ERROR]   broken");
    EXPECT_EQ (lines[7].substring (23), " [gui]     skin=amok");
}

TEST (DebugLog, LinesFromOtherThreadsAreDropped)
{
    Folders f;
    f.write (f.user, "enabled=true");
    DebugLog log (f.configs, f.user);
    // The log is still alive when the file is read below, so the message-thread line must already
    // be in the file while the line from this thread is absent.
    std::thread audio ([&] { log.logStartup ("from the audio thread"); });
    audio.join();
    log.logStartup ("from the message thread");
    const auto text = log.getLogFile().loadFileAsString();
    EXPECT_FALSE (text.contains ("from the audio thread"));
    EXPECT_TRUE (text.contains ("from the message thread"));
}

TEST (DebugLog, OneLogPerProcess)
{
    // Each call returns the same object, so every caller in the process shares one log.
    EXPECT_EQ (&debugLog(), &debugLog());
}
