/*
 * Applies the sound a command line asks for to the processor: a factory sound chosen by index, or
 * a sound file resolved against the working folder, never both. Each refusal goes through failWith
 * with badArguments or unreadableInput.
 */
#include "SoundFileInput.h"

#include "Arguments.h"

#include "processor/TessaronProcessor.h"

namespace kelo::cli
{
void loadSound (TessaronProcessor& processor, const juce::ArgumentList& args)
{
    const auto sound = optionValue (args, "--sound");
    const auto file = optionValue (args, "--file");

    if (sound.has_value() && file.has_value())
        failWith ("give either --sound or --file, not both", badArguments);

    if (sound.has_value())
        processor.loadFactoryPreset (parseInteger (*sound, "--sound", 0, TessaronProcessor::numFactorySounds - 1), false);

    if (file.has_value())
        loadSoundFile (processor, *file);
}

void loadSoundFile (TessaronProcessor& processor, const juce::String& path)
{
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);
    auto reason = whyNotRegular (file);
    // The file is read only when whyNotRegular finds no reason against it. An empty reason from
    // both steps means success.
    if (reason.isEmpty())
        reason = processor.tryLoadPatchFile (file).getErrorMessage();

    if (reason.isNotEmpty())
        failWith ("cannot load the sound file '" + path + "': " + reason, unreadableInput);
}
} // namespace kelo::cli
