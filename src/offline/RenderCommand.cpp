/*
 * Runs the command-line renderer and turns every outcome into an exit status. parse() turns the
 * arguments into RenderOptions and throws UsageError for anything malformed. run() handles help,
 * version and the listings first. It then applies the settings to a throwaway SoundSession once
 * and asks OutputPlanner for one plan per input. Each plan gets its own RenderJob: tables go to
 * out, errors go to err with the program name in front, and JSON reports are collected and written
 * at the end.
 */
#include "RenderCommand.h"

#include "support/BoundedXml.h"

#include <cstring>

#include "InterruptFlag.h"
#include "OutputPlanner.h"
#include "RenderJob.h"
#include "RenderOptions.h"

#include <cmath>
#include <optional>

namespace orvane::render
{
namespace
{
    constexpr const char* kProgramName = "orvane7-render";

    using Options = RenderOptions;

    // Thrown only inside parse() and caught in run(), where it becomes exit status 2 with a
    // pointer to --help.
    class UsageError
    {
    public:
        explicit UsageError (juce::String text) : message (std::move (text)) {}
        juce::String message;
    };

    juce::File resolve (const juce::String& path)
    {
        return OutputPlanner::resolve (path);
    }

    // Accepts only text that strtod consumes completely after trimming, and refuses infinities and
    // NaN. So "3 dB", "" and "inf" all throw, while "-14" and "1e1" pass.
    double parseNumber (const juce::String& option, const juce::String& text)
    {
        const auto trimmed = text.trim();
        const auto* start = trimmed.toRawUTF8();
        char* end = nullptr;
        const double value = std::strtod (start, &end);
        if (end == start || *end != 0 || ! std::isfinite (value))
            throw UsageError (option + " needs a number, not \"" + text + "\"");
        return value;
    }

    // Options and inputs may be mixed in any order. A repeated value option keeps its last value,
    // except that each --set is handed to addOverride. Rules that span several arguments are
    // checked after the loop.
    Options parse (const juce::StringArray& arguments)
    {
        Options options;
        for (int i = 0; i < arguments.size(); ++i)
        {
            auto argument = arguments[i];
            juce::String value;
            bool hasInlineValue = false;
            // A long option may carry its value after '=', as in --bits=24. Only the first '='
            // splits, so --set=gain=3 gives the option --set the value gain=3.
            if (argument.startsWith ("--") && argument.containsChar ('='))
            {
                value = argument.fromFirstOccurrenceOf ("=", false, false);
                argument = argument.upToFirstOccurrenceOf ("=", false, false);
                hasInlineValue = true;
            }
            // Returns the inline value, or else consumes the following argument by advancing the
            // loop index, so a value is never also read as an input.
            const auto next = [&]() -> juce::String {
                if (hasInlineValue)
                    return value;
                if (i + 1 >= arguments.size())
                    throw UsageError (argument + " needs a value");
                return arguments[++i];
            };

            if (argument == "-h" || argument == "--help")
                options.help = true;
            else if (argument == "--version")
                options.version = true;
            else if (argument == "--list-programs")
                options.listPrograms = true;
            else if (argument == "--list-parameters")
                options.listParameters = true;
            else if (argument == "-o" || argument == "--output")
                options.output = next();
            else if (argument == "--format")
            {
                const auto name = next();
                AudioFileSaver::Format format;
                if (! AudioFileSaver::formatFromName (name, format))
                    throw UsageError ("unknown output format \"" + name + "\" (wav, aiff or flac)");
                options.format = format;
            }
            else if (argument == "--bits")
            {
                // 32f and float are other spellings of 32, which the report describes as floating
                // point.
                const auto text = next().trim().toLowerCase();
                if (text == "16")
                    options.bits = 16;
                else if (text == "24")
                    options.bits = 24;
                else if (text == "32" || text == "32f" || text == "float")
                    options.bits = 32;
                else
                    throw UsageError ("--bits takes 16, 24 or 32 (float), not \"" + text + "\"");
            }
            else if (argument == "--program")
            {
                options.settings.useProgram (next());
                // Counted so that giving more than one settings source can be refused once every
                // argument has been read.
                ++options.sources;
            }
            else if (argument == "--preset")
            {
                options.settings.usePresetFile (resolve (next()));
                ++options.sources;
            }
            else if (argument == "--state")
            {
                options.settings.useStateFile (resolve (next()));
                ++options.sources;
            }
            else if (argument == "--set")
            {
                const auto assignment = next();
                if (! assignment.containsChar ('='))
                    throw UsageError ("--set takes ID=VALUE, not \"" + assignment + "\"");
                // Both halves are trimmed, so "output-gain = -3 dB" gives the ID output-gain and
                // the value -3 dB.
                options.settings.addOverride (assignment.upToFirstOccurrenceOf ("=", false, false).trim(),
                                              assignment.fromFirstOccurrenceOf ("=", false, false).trim());
            }
            else if (argument == "--oversampling")
            {
                const auto text = next().trim().toLowerCase();
                const juce::StringArray factors { "2x", "4x", "8x", "16x" };
                int choice = factors.indexOf (text);
                // A bare number is accepted too: "4" misses the first lookup and then matches
                // "4x". setOversamplingChoice receives the index 0 to 3, not the factor.
                if (choice < 0)
                    choice = factors.indexOf (text + "x");
                if (choice < 0)
                    throw UsageError ("--oversampling takes 2x, 4x, 8x or 16x, not \"" + text + "\"");
                options.settings.setOversamplingChoice (choice);
            }
            else if (argument == "--seed")
            {
                const auto text = next().trim();
                // Only hex digits pass, so a 0x prefix, a sign or spaces inside are refused before
                // getHexValue64 reads the digits.
                if (text.isEmpty() || ! text.containsOnly ("0123456789abcdefABCDEF"))
                    throw UsageError ("--seed takes a hexadecimal number, not \"" + text + "\"");
                options.settings.setSeed (static_cast<std::uint64_t> (text.getHexValue64()));
            }
            else if (argument == "--target-lufs")
                options.targetLufs = parseNumber (argument, next());
            else if (argument == "--ceiling-dbtp")
                options.ceilingDbtp = parseNumber (argument, next());
            else if (argument == "--json")
                options.jsonFile = next();
            else if (argument == "--png")
                options.pngFile = next();
            else if (argument == "--save-state")
                options.saveStateFile = next();
            else if (argument == "--overwrite")
                options.overwrite = true;
            else if (argument == "--sanitise" || argument == "--sanitize")
                options.sanitise = true;
            else if (argument == "-q" || argument == "--quiet")
                options.quiet = true;
            else if (argument.startsWith ("-") && argument != "-")
                throw UsageError ("unknown option " + argument);
            else
                options.inputs.add (argument);

            // Checked after the option has been handled, so a flag written like --quiet=yes still
            // throws. Short forms such as -h never reach here with a value, since only arguments
            // starting with -- are split at '='.
            if (hasInlineValue && (argument == "-h" || argument == "--help" || argument == "--version" || argument.startsWith ("--list") || argument == "--overwrite"
                                   || argument == "--sanitise" || argument == "--sanitize" || argument == "--quiet"))
                throw UsageError (argument + " takes no value");
        }
        if (options.sources > 1)
            throw UsageError ("choose one of --program, --preset and --state");
        // The bounds are inclusive, so 0 and -70 pass. Only the last --target-lufs given is
        // checked.
        if (options.targetLufs.has_value() && (*options.targetLufs > 0.0 || *options.targetLufs < -70.0))
            throw UsageError ("--target-lufs must be between -70 and 0 LUFS");
        return options;
    }

    juce::String writeText (const juce::File& target, const juce::String& text)
    {
        // Writes a hidden temporary file in the target's folder and then moves it onto the target,
        // so the target changes only once the whole text has been written. An empty return means
        // success.
        juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
        if (! temporary.getFile().replaceWithText (text) || ! temporary.overwriteTargetFileWithTemporary())
            return "cannot write " + target.getFullPathName();
        return {};
    }

    void printError (std::FILE* err, const juce::String& message)
    {
        std::fprintf (err, "%s: error: %s\n", kProgramName, message.toRawUTF8());
        std::fflush (err);
    }

    // A failed input in the JSON report: what it was and why it failed.
    juce::var failureJson (const juce::File& input, const juce::String& message)
    {
        // The reference-counted DynamicObject is owned by the returned var.
        auto* object = new juce::DynamicObject();
        object->setProperty ("input", input.getFullPathName());
        object->setProperty ("error", message);
        return object;
    }
} // namespace

juce::String RenderCommand::usage()
{
    // Printed to out by run() for -h or --help, which then returns exit status 0.
    return juce::String (R"(Usage: orvane7-render [options] INPUT... [-o OUTPUT]

Prints audio files through Orvane 7 and reports what changed.

Inputs and outputs
  INPUT...                WAV, AIFF or FLAC files, mono or stereo, at any sample rate
  -o, --output PATH       output file (one input) or folder (several inputs; created if
                          missing). Default: beside the input, named NAME-orvane7.EXT
  --format wav|aiff|flac  output format (default: the output name's extension, else each
                          input's own); an output name with another extension needs --format
  --bits 16|24|32         output word length; 16 and 24 bit are TPDF-dithered, 32 is float
                          (WAV only). Default: 24
  --overwrite             replace outputs that exist
  --sanitise              replace NaN or infinite input samples with silence instead of refusing

Settings (applied in this order)
  --program NAME|NUMBER   a factory program (--list-programs)
  --preset FILE           a user preset file (.orv7preset)
  --state FILE            a state file saved by the plug-in
  --set ID=VALUE          change one parameter, in the panel's units: "-3 dB", "18k",
                          "4:1", "250ms", "Nevy", "off" (repeatable; --list-parameters)
  --oversampling 2x|4x|8x|16x   default: the settings' own choice
  --seed HEX              the unit's component tolerances (default: a fixed unit)
  --save-state FILE       write the settings used (after --set and --target-lufs) as a
                          state file the plug-in loads (several inputs: FILE-NAME.EXT each)

Loudness
  --target-lufs L         set output-gain so the output's integrated loudness is L (within 0.1 LU)
  --ceiling-dbtp C        refuse (and write nothing) when the output's true peak exceeds C

Reports
  --json FILE             the reports as JSON, with the inputs that failed and why
  --png FILE              pictures: waveforms, short-term loudness, gain reduction, spectra
                          (several inputs: FILE-NAME.png per input)
  -q, --quiet             no progress display (and no table when --json is given)
  --list-programs         the factory programs
  --list-parameters       every parameter with its range, default, value under the
                          settings given (times as the panel shows them) and unit
  -h, --help              this text
  --version               the version number

Every output path is checked before rendering. Outputs are written under temporary
names and appear only when complete; Ctrl-C stops at once and leaves nothing behind.

Exit status: 0 when every input was rendered, 1 when one failed, 2 for a wrong command
line, 130 when interrupted.
)");
}

// Starts at argv[1], so the program name is skipped, and the number in the error is that argv
// index. Each argument is validated with its byte length before conversion, so fromUTF8 never sees
// an invalid sequence. On failure, arguments holds only the arguments before the bad one.
bool RenderCommand::readArguments (int argc, const char* const* argv, juce::StringArray& arguments, juce::String& error)
{
    arguments.clear();
    for (int i = 1; i < argc; ++i)
    {
        const auto* text = argv[i];
        const auto length = static_cast<int> (std::strlen (text));
        if (! BoundedXml::isValidUtf8 (text, static_cast<size_t> (length)))
        {
            error = "argument " + juce::String (i) + " is not UTF-8 text";
            return false;
        }
        arguments.add (juce::String::fromUTF8 (text, length));
    }
    return true;
}

int RenderCommand::run (const juce::StringArray& arguments, std::FILE* out, std::FILE* err)
{
    Options options;
    try
    {
        // A usage error stops the run before any file is opened.
        options = parse (arguments);
    }
    catch (const UsageError& e)
    {
        std::fprintf (err, "%s: error: %s\n(%s --help lists the options)\n", kProgramName, e.message.toRawUTF8(), kProgramName);
        return kUsageError;
    }

    // Help wins over every other option, then version, then the listings; none of them needs an
    // input.
    if (options.help)
    {
        std::fprintf (out, "%s", usage().toRawUTF8());
        return kSuccess;
    }
    if (options.version)
    {
        std::fprintf (out, "%s %s\n", kProgramName, JucePlugin_VersionString);
        return kSuccess;
    }
    if (options.listPrograms || options.listParameters)
    {
        // The parameters are listed under the settings given, so those must apply.
        SoundSession probe;
        // A bad program name, preset file or state file is a usage error even when the run only
        // lists.
        if (auto problem = options.settings.applyTo (probe); problem.isNotEmpty())
        {
            printError (err, problem);
            return kUsageError;
        }
        if (options.listPrograms)
            std::fprintf (out, "%s", RenderSettings::listPrograms().toRawUTF8());
        if (options.listParameters)
            std::fprintf (out, "%s", options.settings.listParameters().toRawUTF8());
        return kSuccess;
    }
    // Checked after the listings, so those can run without inputs.
    if (options.inputs.isEmpty())
    {
        std::fprintf (err, "%s: error: no input file given\n(%s --help lists the options)\n", kProgramName, kProgramName);
        return kUsageError;
    }

    // Settings are checked once, before any file is touched.
    double startGainDb = 0.0;
    {
        SoundSession probe;
        if (auto problem = options.settings.applyTo (probe); problem.isNotEmpty())
        {
            printError (err, problem);
            return kUsageError;
        }
        // The output gain the settings produce is the starting point from which RenderJob's
        // loudness targeting adjusts. It stays at 0 dB if the parameter is absent.
        if (auto* gain = probe.getParameters().getRawParameterValue ("output-gain"))
            startGainDb = gain->load();
    }

    juce::String error;
    // Every output path is planned before any rendering. A planning error is exit status 1, not 2.
    const auto plans = OutputPlanner::plan (options, error);
    if (error.isNotEmpty())
    {
        printError (err, error);
        return kRenderFailed;
    }

    juce::Array<juce::var> reports, failed;
    int failures = 0;
    for (const auto& plan : plans)
    {
        // A failed input is recorded, and the inputs after it are still rendered.
        RenderJob job (options, plan, startGainDb, err);
        if (job.run())
        {
            // The table is left out only when --quiet and --json are both given.
            if (! options.quiet || options.jsonFile.isEmpty())
            {
                std::fprintf (out, "%s\n", job.getReport().toTable().toRawUTF8());
                std::fflush (out);
            }
            reports.add (job.getReport().toJson());
            continue;
        }
        printError (err, job.getError());
        // An interrupt ends the whole run at once, skipping any later inputs and the JSON report.
        if (job.wasInterrupted())
            return InterruptFlag::kInterruptedStatus;
        failed.add (failureJson (plan.input, job.getError()));
        ++failures;
    }

    if (options.jsonFile.isNotEmpty())
    {
        auto* root = new juce::DynamicObject();
        root->setProperty ("renders", reports);
        root->setProperty ("failed", failed);
        // The JSON holds successful reports under "renders" and failures under "failed", so it is
        // written even when some inputs failed.
        if (auto problem = writeText (resolve (options.jsonFile), juce::JSON::toString (juce::var (root)) + "\n"); problem.isNotEmpty())
        {
            printError (err, problem);
            return kRenderFailed;
        }
    }
    // The count is printed only for more than one input, since the single failure's message is
    // already on err.
    if (failures > 0 && plans.size() > 1)
        printError (err, juce::String (failures) + " of " + juce::String (static_cast<int> (plans.size())) + " inputs failed");
    return failures == 0 ? kSuccess : kRenderFailed;
}
} // namespace orvane::render
