#include "Setup.h"

#include "Arguments.h"

#include "processor/TessaronProcessor.h"

namespace kelo::cli
{
juce::File outputFile (const juce::ArgumentList& args, const juce::String& missing)
{
    const auto path = optionValue (args, "--out");
    if (! path.has_value() || path->isEmpty())
        failWith (missing, badArguments);

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (*path);
    if (file.exists() && ! isRegularFile (file))
        failWith ("cannot write '" + file.getFullPathName() + "'", unwritableOutput);
    return file;
}

void applySettings (TessaronProcessor& processor, const juce::StringArray& assignments)
{
    juce::StringArray ids;
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            ids.add (ranged->getParameterID());

    for (const auto& assignment : assignments)
    {
        const auto [id, text] = splitAssignment (assignment);
        auto* parameter = processor.parameters.getParameter (id);
        if (parameter == nullptr)
            failUnknownName ("parameter", id, ids);

        const auto value = static_cast<float> (parseNumber (text, "the value of " + id));
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
}

void loadSound (TessaronProcessor& processor, const juce::ArgumentList& args)
{
    const auto sound = optionValue (args, "--sound");
    const auto file = optionValue (args, "--file");

    if (sound.has_value() && file.has_value())
        failWith ("give either --sound or --file, not both", badArguments);

    if (sound.has_value())
        processor.loadFactoryPreset (parseInteger (*sound, "--sound", 0, TessaronProcessor::numFactorySounds - 1), false);

    if (! file.has_value())
        return;

    const auto patch = juce::File::getCurrentWorkingDirectory().getChildFile (*file);
    if (! isRegularFile (patch) || ! processor.loadPatchFile (patch))
        failWith ("Choose a valid KELO / TESSARON sound file (maximum 1 MB).", unreadableInput);
}
} // namespace kelo::cli
