/*
 * Turns the options into one RenderPlan per input, refusing the whole batch before anything
 * renders. plan chooses an output folder or file, settles each format by --format, then the output
 * name's extension, then the input's, and names the outputs, pictures and state files; it then
 * compares every planned file by identity with the inputs and with each other, checks each can be
 * written, and only last creates a missing output folder.
 */
#include "OutputPlanner.h"

#include "FileIdentity.h"

namespace orvane::render
{
namespace
{
    // FILE-NAME.EXT beside FILE.EXT: one picture or state file per input of a batch.
    juce::File perInput (const juce::File& file, const juce::File& input)
    {
        // report.png with input take1.wav becomes report-take1.png.
        return file.getSiblingFile (file.getFileNameWithoutExtension() + "-" + input.getFileNameWithoutExtension() + file.getFileExtension());
    }

    // The nearest folder of a path that exists.
    juce::File existingAncestor (juce::File folder)
    {
        // Stops at the root, whose parent is itself, so a path with no existing folder yields the
        // root.
        while (! folder.exists() && folder.getParentDirectory() != folder)
            folder = folder.getParentDirectory();
        return folder;
    }

    // Whether a file can really be created in the folder: permissions alone do not say
    // (a superuser passes them, a read-only or special file system refuses anyway).
    bool canCreateIn (const juce::File& folder)
    {
        // The probe is deleted at once, and the TemporaryFile removes it again on leaving scope if
        // that deletion failed.
        juce::TemporaryFile probe (folder.getChildFile ("orvane7-probe"), juce::TemporaryFile::useHiddenFile);
        return probe.getFile().create().wasOk() && probe.getFile().deleteFile();
    }
} // namespace

juce::File OutputPlanner::resolve (const juce::String& path)
{
    // Relative paths are taken from the working directory; an absolute path stands as given.
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

juce::String OutputPlanner::checkWritable (const juce::File& file, const juce::String& what, bool overwrite)
{
    const auto path = file.getFullPathName();
    // The creation probe comes last, only for a path that is no folder, may be replaced and lies
    // in an existing folder.
    if (file.isDirectory())
        return "the " + what + " " + path + " is a folder";
    if (file.exists() && ! overwrite)
        return "the " + what + " " + path + " exists (--overwrite replaces it)";
    const auto folder = file.getParentDirectory();
    if (! folder.isDirectory())
    {
        const auto ancestor = existingAncestor (folder);
        // When a file stands where a folder of the path should be, the message names it:
        // out.wav/x.wav with out.wav a file names out.wav.
        return "the " + what + "'s folder " + folder.getFullPathName() + " does not exist"
               + (ancestor.existsAsFile() ? " (" + ancestor.getFullPathName() + " is a file)" : juce::String());
    }
    if (! canCreateIn (folder))
        return "the " + what + " " + path + " cannot be written: nothing can be created in " + folder.getFullPathName();
    return {};
}

std::vector<RenderPlan> OutputPlanner::plan (const RenderOptions& options, juce::String& error)
{
    std::vector<RenderPlan> plans;
    const bool several = options.inputs.size() > 1;
    juce::File outputFolder, outputFile;
    if (options.output.isNotEmpty())
    {
        const auto target = resolve (options.output);
        // Several inputs always go to a folder, as does an existing folder or a path ending in
        // '/', even one still to be created; a single input otherwise gets the named file.
        if (target.isDirectory() || several || options.output.endsWithChar ('/'))
            outputFolder = target;
        else
            outputFile = target;
    }

    // A folder still to be created is accepted only when its nearest existing ancestor is a folder
    // in which a file can be created.
    if (outputFolder != juce::File() && ! outputFolder.isDirectory())
    {
        if (outputFolder.existsAsFile())
        {
            error = "the output " + outputFolder.getFullPathName() + " is a file; several inputs need an output folder";
            return {};
        }
        const auto ancestor = existingAncestor (outputFolder);
        if (! ancestor.isDirectory() || ! canCreateIn (ancestor))
        {
            error = "cannot create the output folder " + outputFolder.getFullPathName();
            return {};
        }
    }

    // The output name's extension decides the format unless --format does; a name whose
    // extension is no format this program writes is refused rather than written as WAV.
    std::optional<AudioFileSaver::Format> namedFormat;
    if (outputFile != juce::File() && outputFile.getFileExtension().isNotEmpty())
    {
        AudioFileSaver::Format format;
        if (AudioFileSaver::formatFromName (outputFile.getFileExtension(), format))
            namedFormat = format;
        else if (! options.format.has_value())
        {
            // An unknown extension passes when --format is given: the file keeps that name and is
            // written in the chosen format.
            error = "the output name " + outputFile.getFileName() + " is no format this program writes: it writes "
                    + AudioFileSaver::formatList() + " (name the output so, or choose one with --format)";
            return {};
        }
    }
    // A known extension must agree with --format, so out.flac with --format wav is refused.
    if (options.format.has_value() && namedFormat.has_value() && *namedFormat != *options.format)
    {
        error = "the output name " + outputFile.getFileName() + " does not match --format " + AudioFileSaver::nameOf (*options.format);
        return {};
    }

    for (const auto& name : options.inputs)
    {
        RenderPlan plan;
        plan.input = resolve (name);
        // Each output keeps its own input's format unless told otherwise.
        plan.format = AudioFileSaver::Format::wav;
        if (options.format.has_value())
            plan.format = *options.format;
        else if (namedFormat.has_value())
            plan.format = *namedFormat;
        else
            AudioFileSaver::formatFromName (plan.input.getFileExtension(), plan.format);

        // Checked per input since each may end up in a different format, such as 32-bit for an
        // AIFF input.
        if (auto problem = AudioFileSaver::checkBitDepth (plan.format, options.bits); problem.isNotEmpty())
        {
            error = problem + (several ? " (for " + plan.input.getFileName() + ")" : juce::String());
            return {};
        }

        const auto extension = AudioFileSaver::extensionFor (plan.format);
        if (outputFile != juce::File())
            plan.output = outputFile;
        else if (outputFolder != juce::File())
            plan.output = outputFolder.getChildFile (plan.input.getFileNameWithoutExtension() + extension);
        else
            plan.output = plan.input.getSiblingFile (plan.input.getFileNameWithoutExtension() + "-orvane7" + extension);

        if (options.pngFile.isNotEmpty())
            plan.picture = several ? perInput (resolve (options.pngFile), plan.input) : resolve (options.pngFile);
        if (options.saveStateFile.isNotEmpty())
            plan.savedState = several ? perInput (resolve (options.saveStateFile), plan.input) : resolve (options.saveStateFile);
        plans.push_back (plan);
    }

    // Every file this call would write, with what it is.
    std::vector<std::pair<juce::File, juce::String>> outputs;
    for (const auto& plan : plans)
    {
        outputs.push_back ({ plan.output, "output" });
        if (plan.picture != juce::File())
            outputs.push_back ({ plan.picture, "picture" });
        if (plan.savedState != juce::File())
            outputs.push_back ({ plan.savedState, "state file" });
    }
    if (options.jsonFile.isNotEmpty())
        outputs.push_back ({ resolve (options.jsonFile), "report" });

    // Each planned file is compared with every input, then with the files before it, so a clash is
    // reported once, naming the later file.
    for (size_t i = 0; i < outputs.size(); ++i)
    {
        const auto& [file, what] = outputs[i];
        for (const auto& plan : plans)
            if (FileIdentity::same (file, plan.input))
            {
                error = "the " + what + " " + file.getFullPathName() + " would replace the input " + plan.input.getFullPathName()
                        + (file == plan.input ? juce::String() : juce::String (" (they are the same file)"));
                return {};
            }
        for (size_t j = 0; j < i; ++j)
            if (FileIdentity::same (file, outputs[j].first))
            {
                error = several && what == "output" && outputs[j].second == "output"
                            ? "two inputs would be written to the same output " + file.getFullPathName()
                            : "the " + what + " and the " + outputs[j].second + " would both be written to " + file.getFullPathName();
                return {};
            }
    }

    const bool folderPending = outputFolder != juce::File() && ! outputFolder.isDirectory();
    for (const auto& [file, what] : outputs)
    {
        // Outputs inside the folder still to be created are checked through its ancestor above.
        if (folderPending && file.isAChildOf (outputFolder))
            continue;
        if (auto problem = checkWritable (file, what, options.overwrite); problem.isNotEmpty())
        {
            error = problem;
            return {};
        }
    }

    // Created only after every check has passed; createDirectory also makes missing parents.
    if (folderPending && ! outputFolder.createDirectory())
    {
        error = "cannot create the output folder " + outputFolder.getFullPathName();
        return {};
    }
    return plans;
}
} // namespace orvane::render
