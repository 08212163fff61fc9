/*
 * Implements the command line. parse turns the arguments into Options and throws UsageError for a
 * wrong line. run answers help, version and listing requests, then checks the settings on a probe
 * processor and plans every job before anything is rendered. Each job runs through a Session, and
 * the JSON report is written last. A job loads the input, meters it, and renders; it may render
 * again with adjusted output gain to meet a loudness target. It then checks the true-peak ceiling,
 * saves the file, draws a picture and prints a table. Exit codes separate a wrong command line
 * from a failed render.
 */
#include "RenderCommand.h"

#include "AudioFileLoader.h"
#include "AudioFileSaver.h"
#include "LoudnessMeter.h"
#include "OfflineRenderer.h"
#include "ProcessorSettings.h"
#include "ProgressDisplay.h"
#include "RenderReport.h"
#include "ReportPicture.h"

#include <cmath>
#include <optional>

namespace orvane::render
{
namespace
{
    constexpr const char* kProgramName = "orvane7-render";
    // A loudness target is met when the output lands this close; the gain moves in 0.1 dB steps.
    constexpr double kTargetTolerance = 0.1;
    // Passes stop once the output is within 0.05 LU, half the tolerance, which leaves room for the
    // 0.1 dB gain steps to land inside it.
    constexpr double kTargetAim = 0.05;
    // The first render counts as pass 1, so at most four further renders try to meet a target.
    constexpr int kMaximumTargetPasses = 5;

    struct Options
    {
        juce::StringArray inputs;
        juce::String output;
        std::optional<AudioFileSaver::Format> format;
        int bits = 24;
        ProcessorSettings settings;
        // Every --program, --preset and --state given is counted, repeats included, so naming the
        // same kind twice is refused as well.
        int sources = 0;
        std::optional<double> targetLufs, ceilingDbtp;
        juce::String jsonFile, pngFile;
        bool overwrite = false, sanitise = false, quiet = false;
        bool listPrograms = false, listParameters = false, help = false, version = false;
    };

    struct Job
    {
        juce::File input, output, picture;
    };

    // Thrown only while parsing and caught in run, where it becomes exit code kUsageError.
    class UsageError
    {
    public:
        explicit UsageError (juce::String text) : message (std::move (text)) {}
        juce::String message;
    };

    juce::File resolve (const juce::String& path)
    {
        // Relative paths are taken from the working directory at the time of the call.
        return juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }

    double parseNumber (const juce::String& option, const juce::String& text)
    {
        const auto trimmed = text.trim();
        const auto* start = trimmed.toRawUTF8();
        char* end = nullptr;
        const double value = std::strtod (start, &end);
        // The whole trimmed text must be one finite number: "-14" passes, "-14LUFS" fails because
        // parsing stops at the L, and "inf" fails as not finite.
        if (end == start || *end != 0 || ! std::isfinite (value))
            throw UsageError (option + " needs a number, not \"" + text + "\"");
        return value;
    }

    Options parse (const juce::StringArray& arguments)
    {
        Options options;
        for (int i = 0; i < arguments.size(); ++i)
        {
            auto argument = arguments[i];
            juce::String value;
            bool hasInlineValue = false;
            // An inline value is split at the first '=', so --set=gain=3 gives the option --set
            // with the value gain=3. Single-dash options never take an inline value.
            if (argument.startsWith ("--") && argument.containsChar ('='))
            {
                value = argument.fromFirstOccurrenceOf ("=", false, false);
                argument = argument.upToFirstOccurrenceOf ("=", false, false);
                hasInlineValue = true;
            }
            // Supplies the option's value, either from the inline part or by consuming the next
            // argument, which the outer loop then skips. A missing value throws.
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
                // Both sides are trimmed, so "output-gain = -3 dB" sets output-gain to "-3 dB".
                // Only the first '=' splits.
                options.settings.addOverride (assignment.upToFirstOccurrenceOf ("=", false, false).trim(),
                                              assignment.fromFirstOccurrenceOf ("=", false, false).trim());
            }
            else if (argument == "--oversampling")
            {
                const auto text = next().trim().toLowerCase();
                const juce::StringArray factors { "2x", "4x", "8x", "16x" };
                int choice = factors.indexOf (text);
                // A bare number is accepted by appending x, so "4" and "4x" both give choice 1.
                // The index, 0 for 2x, is what the settings receive.
                if (choice < 0)
                    choice = factors.indexOf (text + "x");
                if (choice < 0)
                    throw UsageError ("--oversampling takes 2x, 4x, 8x or 16x, not \"" + text + "\"");
                options.settings.setOversamplingChoice (choice);
            }
            else if (argument == "--seed")
            {
                const auto text = next().trim();
                // Only hexadecimal digits are accepted, so a "0x" prefix is refused because 'x' is
                // not among them.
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

            // Flags are checked for an inline value after being handled, so --overwrite=yes throws
            // rather than quietly acting as --overwrite.
            if (hasInlineValue && (argument == "-h" || argument == "--help" || argument == "--version" || argument.startsWith ("--list") || argument == "--overwrite"
                                   || argument == "--sanitise" || argument == "--sanitize" || argument == "--quiet"))
                throw UsageError (argument + " takes no value");
        }
        if (options.sources > 1)
            throw UsageError ("choose one of --program, --preset and --state");
        // The range is checked after the loop, so the last --target-lufs given is the one judged.
        if (options.targetLufs.has_value() && (*options.targetLufs > 0.0 || *options.targetLufs < -70.0))
            throw UsageError ("--target-lufs must be between -70 and 0 LUFS");
        return options;
    }

    AudioFileSaver::Format formatOfInputName (const juce::File& input)
    {
        // An unknown input extension falls back to WAV, because formatFromName leaves format alone
        // when it fails.
        AudioFileSaver::Format format = AudioFileSaver::Format::wav;
        AudioFileSaver::formatFromName (input.getFileExtension(), format);
        return format;
    }

    // Where each input goes, checked before anything is rendered.
    std::vector<Job> planJobs (const Options& options, AudioFileSaver::Format& format, juce::String& error)
    {
        std::vector<Job> jobs;
        const bool several = options.inputs.size() > 1;
        juce::File outputFolder;
        juce::File outputFile;
        if (options.output.isNotEmpty())
        {
            const auto target = resolve (options.output);
            // The output is a folder when it already is one, when it ends with '/', or when
            // several inputs are given. Otherwise it names the single output file.
            if (target.isDirectory() || several || options.output.endsWithChar ('/'))
                outputFolder = target;
            else
                outputFile = target;
        }

        // A folder that does not yet exist is created now, before any rendering. A file already at
        // that path is refused instead.
        if (outputFolder != juce::File() && ! outputFolder.isDirectory())
        {
            if (outputFolder.existsAsFile())
            {
                error = "the output " + outputFolder.getFullPathName() + " is a file; several inputs need an output folder";
                return {};
            }
            if (! outputFolder.createDirectory())
            {
                error = "cannot create the output folder " + outputFolder.getFullPathName();
                return {};
            }
        }

        AudioFileSaver::Format fileFormat;
        // With -o mix.flac and --format wav the job is refused, while -o mix.out with --format wav
        // writes mix.out as WAV. With neither, the first input's extension picks the format for
        // every job.
        const bool fileNamesFormat = outputFile != juce::File() && AudioFileSaver::formatFromName (outputFile.getFileExtension(), fileFormat);
        if (options.format.has_value())
        {
            format = *options.format;
            if (fileNamesFormat && fileFormat != format)
            {
                error = "the output name " + outputFile.getFileName() + " does not match --format " + AudioFileSaver::nameOf (format);
                return {};
            }
        }
        else if (fileNamesFormat)
            format = fileFormat;
        else
            format = formatOfInputName (resolve (options.inputs[0]));

        // The depth is checked against the chosen format here, so 32 bit with FLAC fails before
        // any audio is loaded.
        if (auto problem = AudioFileSaver::checkBitDepth (format, options.bits); problem.isNotEmpty())
        {
            error = problem;
            return {};
        }

        juce::StringArray seen;
        for (const auto& name : options.inputs)
        {
            Job job;
            job.input = resolve (name);
            const auto outputName = job.input.getFileNameWithoutExtension() + AudioFileSaver::extensionFor (format);
            if (outputFile != juce::File())
                job.output = outputFile;
            else if (outputFolder != juce::File())
                job.output = outputFolder.getChildFile (outputName);
            else
                job.output = job.input.getSiblingFile (job.input.getFileNameWithoutExtension() + "-orvane7" + AudioFileSaver::extensionFor (format));

            if (options.pngFile.isNotEmpty())
            {
                const auto png = resolve (options.pngFile);
                // With several inputs, each picture name gets the input name appended: --png
                // report.png and song.wav give report-song.png.
                job.picture = several ? png.getSiblingFile (png.getFileNameWithoutExtension() + "-" + job.input.getFileNameWithoutExtension() + ".png")
                                      : png;
            }

            // Paths are compared after resolution, so -o ./song.wav with input song.wav is caught.
            if (job.output == job.input)
            {
                error = "the output would replace the input " + job.input.getFullPathName();
                return {};
            }
            // Catches inputs that share a base name going to one folder: a/x.wav and b/x.aif would
            // both become out/x.wav.
            if (seen.contains (job.output.getFullPathName()))
            {
                error = "two inputs would be written to the same output " + job.output.getFullPathName();
                return {};
            }
            seen.add (job.output.getFullPathName());
            // Pictures get the same existence and write-access checks as audio outputs. A job
            // without a picture skips its empty entry.
            for (const auto& file : { job.output, job.picture })
            {
                if (file == juce::File())
                    continue;
                if (file.exists() && ! options.overwrite)
                {
                    error = "the output " + file.getFullPathName() + " exists (--overwrite replaces it)";
                    return {};
                }
                const auto folder = file.getParentDirectory();
                if (! folder.isDirectory())
                {
                    error = "the output folder " + folder.getFullPathName() + " does not exist";
                    return {};
                }
                if (! folder.hasWriteAccess())
                {
                    error = "the output folder " + folder.getFullPathName() + " cannot be written";
                    return {};
                }
            }
            jobs.push_back (job);
        }

        // The report file is checked once for all jobs, before any rendering starts.
        if (options.jsonFile.isNotEmpty())
        {
            const auto json = resolve (options.jsonFile);
            if (json.exists() && ! options.overwrite)
            {
                error = "the report " + json.getFullPathName() + " exists (--overwrite replaces it)";
                return {};
            }
            if (! json.getParentDirectory().isDirectory() || ! json.getParentDirectory().hasWriteAccess())
            {
                error = "the report's folder " + json.getParentDirectory().getFullPathName() + " cannot be written";
                return {};
            }
        }
        return jobs;
    }

    juce::String describeFormat (const juce::String& name, int bits, bool floatingPoint)
    {
        return name + " " + juce::String (bits) + "-bit" + (floatingPoint ? " float" : "");
    }

    juce::String writeText (const juce::File& target, const juce::String& text)
    {
        juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
        // The text goes to a hidden temporary file first, so an existing report is replaced only
        // by a complete one.
        if (! temporary.getFile().replaceWithText (text) || ! temporary.overwriteTargetFileWithTemporary())
            return "cannot write " + target.getFullPathName();
        return {};
    }

    class Session
    {
    public:
        Session (const Options& o, std::FILE* outStream, std::FILE* errStream) : options (o), out (outStream), err (errStream) {}

        void fail (const juce::String& message) const
        {
            std::fprintf (err, "%s: error: %s\n", kProgramName, message.toRawUTF8());
            std::fflush (err);
        }

        OfflineRenderer::Result renderPass (const AudioFileLoader::Audio& audio, const ProcessorSettings& settings, const juce::String& label) const
        {
            // Used to scale the progress display to the input's duration.
            const double seconds = audio.samples.getNumSamples() / audio.sampleRate;
            ProgressDisplay progress (err, ProgressDisplay::styleFor (err, options.quiet), label, seconds);
            auto result = OfflineRenderer::render (audio.samples, audio.sampleRate, settings, [&progress] (double f) { progress.update (f); });
            progress.finish();
            return result;
        }

        // Renders one input into its output; false (with the reason printed) when it failed.
        bool renderJob (const Job& job, AudioFileSaver::Format format, double startGainDb, juce::Array<juce::var>& reports) const
        {
            const auto loaded = AudioFileLoader::load (job.input, options.sanitise);
            if (! loaded.ok)
            {
                fail (loaded.error);
                return false;
            }
            const auto& audio = loaded.audio;
            const double seconds = audio.samples.getNumSamples() / audio.sampleRate;

            juce::String error;
            // The loader gives float samples and the meter takes double, so the input is widened
            // sample by sample before metering.
            juce::AudioBuffer<double> inputCopy (audio.samples.getNumChannels(), audio.samples.getNumSamples());
            for (int ch = 0; ch < inputCopy.getNumChannels(); ++ch)
                for (int i = 0; i < inputCopy.getNumSamples(); ++i)
                    inputCopy.setSample (ch, i, audio.samples.getSample (ch, i));
            const auto inputLoudness = LoudnessMeter::measure (inputCopy, audio.sampleRate, error);
            if (error.isNotEmpty())
            {
                fail (error);
                return false;
            }

            // A copy, so changing its output gain between passes leaves options untouched for the
            // next job.
            auto settings = options.settings;
            const auto label = job.input.getFileName();
            auto result = renderPass (audio, settings, label);
            if (! result.ok)
            {
                fail (result.error);
                return false;
            }
            auto outputLoudness = LoudnessMeter::measure (result.output, audio.sampleRate, error);

            // The gain the probe processor ended with. Each targeting pass corrects from here.
            double gain = startGainDb;
            if (options.targetLufs.has_value())
            {
                const double target = *options.targetLufs;
                if (! std::isfinite (outputLoudness.integratedLufs))
                {
                    fail (job.input.getFileName() + " renders to silence; there is no loudness to bring to " + juce::String (target, 1) + " LUFS");
                    return false;
                }
                // Each pass moves the gain by the remaining difference, rounded to 0.1 dB. With
                // gain 0, target -14 and a measured -16.3, the gain becomes 2.3 dB. If that render
                // measures -14.08, the next pass asks for round(23.8)/10 = 2.4 dB.
                for (int pass = 2; pass <= kMaximumTargetPasses && std::abs (outputLoudness.integratedLufs - target) > kTargetAim; ++pass)
                {
                    const double wanted = std::round ((gain + target - outputLoudness.integratedLufs) * 10.0) / 10.0;
                    // The limits match the output-gain range named in the message. A target
                    // needing more is refused rather than clamped.
                    if (wanted < -12.0 || wanted > 12.0)
                    {
                        fail ("reaching " + juce::String (target, 1) + " LUFS needs about " + juce::String (wanted, 1)
                              + " dB of output gain; output-gain goes from -12 to +12 dB");
                        return false;
                    }
                    // When rounding leaves the gain unchanged, another render would repeat the
                    // last one, so the loop stops and the tolerance check below decides.
                    if (std::abs (wanted - gain) < 0.05)
                        break;
                    gain = wanted;
                    settings.setOutputGainDb (gain);
                    result = renderPass (audio, settings, label + " (pass " + juce::String (pass) + ")");
                    if (! result.ok)
                    {
                        fail (result.error);
                        return false;
                    }
                    outputLoudness = LoudnessMeter::measure (result.output, audio.sampleRate, error);
                }
                // After the passes run out, anything within 0.1 LU is accepted even if the 0.05
                // aim was missed.
                if (std::abs (outputLoudness.integratedLufs - target) > kTargetTolerance)
                {
                    fail ("could not bring " + job.input.getFileName() + " to " + juce::String (target, 1) + " LUFS (reached "
                          + juce::String (outputLoudness.integratedLufs, 2) + " LUFS with " + juce::String (gain, 1) + " dB output gain)");
                    return false;
                }
            }

            // The ceiling is judged on the final render, after any loudness targeting, and a
            // failure here writes no file at all.
            if (options.ceilingDbtp.has_value() && outputLoudness.truePeakDbtp > *options.ceilingDbtp)
            {
                fail ("the output of " + job.input.getFileName() + " would peak at " + juce::String (outputLoudness.truePeakDbtp, 2)
                      + " dBTP, above the ceiling of " + juce::String (*options.ceilingDbtp, 1) + " dBTP"
                      + (options.targetLufs.has_value() ? " at " + juce::String (*options.targetLufs, 1) + " LUFS; nothing was written" : juce::String ("; nothing was written")));
                return false;
            }

            juce::int64 clipped = 0;
            if (auto problem = AudioFileSaver::save (job.output, result.output, audio.sampleRate, format, options.bits, &clipped);
                problem.isNotEmpty())
            {
                fail (problem);
                return false;
            }

            RenderReport report;
            report.inputFile = job.input.getFullPathName();
            report.outputFile = job.output.getFullPathName();
            report.sampleRate = audio.sampleRate;
            report.channels = audio.samples.getNumChannels();
            report.seconds = seconds;
            report.inputFormat = describeFormat (audio.formatName, audio.bitsPerSample, audio.floatingPoint);
            // Dither is named only for 16 and 24 bit, the depths the saver dithers.
            report.outputFormat = describeFormat (AudioFileSaver::nameOf (format), options.bits, options.bits == 32)
                                  + (options.bits < 32 ? ", TPDF dither" : "");
            // Describes the source the user chose. The gain actually used appears separately as
            // outputGainDb, taken from the final render.
            report.settings = options.settings.describe();
            report.oversamplingFactor = result.oversamplingFactor;
            report.latencySamples = result.latencySamples;
            report.outputGainDb = result.outputGainDb;
            report.targeted = options.targetLufs.has_value();
            report.targetLufs = options.targetLufs.value_or (0.0);
            report.replacedSamples = audio.replacedSamples;
            report.clippedSamples = clipped;
            report.input = inputLoudness;
            report.output = outputLoudness;
            for (int c = 0; c < OfflineRenderer::numCompressors; ++c)
                report.gainReduction[c] = RenderReport::summarise (result.gainReduction[c]);
            report.renderSeconds = result.renderSeconds;
            report.processingSeconds = result.processingSeconds;
            report.processingCpuSeconds = result.processingCpuSeconds;

            // The audio file is already saved when the picture is drawn. A picture failure still
            // marks the job as failed and adds no JSON report.
            if (job.picture != juce::File())
                if (auto problem = ReportPicture::save (ReportPicture::draw (report, audio.samples, result.output, result), job.picture);
                    problem.isNotEmpty())
                {
                    fail (problem);
                    return false;
                }

            // The table is printed unless --quiet is combined with --json, so --quiet alone still
            // shows the results.
            if (! options.quiet || options.jsonFile.isEmpty())
            {
                std::fprintf (out, "%s\n", report.toTable().toRawUTF8());
                std::fflush (out);
            }
            // Only successful jobs add a report, so the JSON lists no failed inputs.
            reports.add (report.toJson());
            return true;
        }

    private:
        const Options& options;
        std::FILE* out;
        std::FILE* err;
    };
} // namespace

juce::String RenderCommand::usage()
{
    return juce::String (R"(Usage: orvane7-render [options] INPUT... [-o OUTPUT]

Prints audio files through Orvane 7 and reports what changed.

Inputs and outputs
  INPUT...                WAV, AIFF or FLAC files, mono or stereo, at any sample rate
  -o, --output PATH       output file (one input) or folder (several inputs; created if
                          missing). Default: beside the input, named NAME-orvane7.EXT
  --format wav|aiff|flac  output format (default: the output name's extension, else the input's)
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

Loudness
  --target-lufs L         set output-gain so the output's integrated loudness is L (within 0.1 LU)
  --ceiling-dbtp C        refuse (and write nothing) when the output's true peak exceeds C

Reports
  --json FILE             the reports as JSON
  --png FILE              pictures: waveforms, short-term loudness, gain reduction, spectra
                          (several inputs: FILE-NAME.png per input)
  -q, --quiet             no progress display (and no table when --json is given)
  --list-programs         the factory programs
  --list-parameters       every parameter with its range, default and unit
  -h, --help              this text
  --version               the version number

Exit status: 0 when every input was rendered, 1 when one failed, 2 for a wrong command line.
)");
}

// Returns kUsageError for a wrong command line or bad settings, kRenderFailed when planning, a job
// or the report fails, and kSuccess otherwise.
int RenderCommand::run (const juce::StringArray& arguments, std::FILE* out, std::FILE* err)
{
    Options options;
    try
    {
        options = parse (arguments);
    }
    catch (const UsageError& e)
    {
        std::fprintf (err, "%s: error: %s\n(%s --help lists the options)\n", kProgramName, e.message.toRawUTF8(), kProgramName);
        return kUsageError;
    }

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
    // Both listings may be requested together, with programs printed first. Inputs given alongside
    // them are ignored.
    if (options.listPrograms || options.listParameters)
    {
        if (options.listPrograms)
            std::fprintf (out, "%s", ProcessorSettings::listPrograms().toRawUTF8());
        if (options.listParameters)
            std::fprintf (out, "%s", ProcessorSettings::listParameters().toRawUTF8());
        return kSuccess;
    }
    if (options.inputs.isEmpty())
    {
        std::fprintf (err, "%s: error: no input file given\n(%s --help lists the options)\n", kProgramName, kProgramName);
        return kUsageError;
    }

    Session session (options, out, err);

    // Settings are checked once, before any file is touched.
    double startGainDb = 0.0;
    {
        // The settings are applied once to a throwaway processor, so a bad setting ends with the
        // usage exit code before any file is read.
        Orvane7Processor probe;
        if (auto problem = options.settings.applyTo (probe); problem.isNotEmpty())
        {
            session.fail (problem);
            return kUsageError;
        }
        if (auto* gain = probe.getValueTreeState().getRawParameterValue ("output-gain"))
            startGainDb = gain->load();
    }

    AudioFileSaver::Format format = AudioFileSaver::Format::wav;
    juce::String error;
    const auto jobs = planJobs (options, format, error);
    // Planning problems, such as an existing output without --overwrite, count as a failed render
    // rather than a wrong command line.
    if (error.isNotEmpty())
    {
        session.fail (error);
        return kRenderFailed;
    }

    juce::Array<juce::var> reports;
    int failures = 0;
    // A failing job is counted and the remaining jobs still run.
    for (const auto& job : jobs)
        if (! session.renderJob (job, format, startGainDb, reports))
            ++failures;

    // The JSON report is written only when at least one job succeeded. A write failure returns
    // kRenderFailed even if every job succeeded.
    if (options.jsonFile.isNotEmpty() && ! reports.isEmpty())
    {
        // The var built from root takes ownership of the object by reference counting.
        auto* root = new juce::DynamicObject();
        root->setProperty ("renders", reports);
        if (auto problem = writeText (resolve (options.jsonFile), juce::JSON::toString (juce::var (root)) + "\n"); problem.isNotEmpty())
        {
            session.fail (problem);
            return kRenderFailed;
        }
    }
    // The summary line is printed only for several jobs, since a single failure has already
    // printed its own reason.
    if (failures > 0 && jobs.size() > 1)
        session.fail (juce::String (failures) + " of " + juce::String (static_cast<int> (jobs.size())) + " inputs failed");
    return failures == 0 ? kSuccess : kRenderFailed;
}
} // namespace orvane::render
