#include "SoundFileInput.h"

#include "Arguments.h"

#include "processor/TessaronProcessor.h"

namespace kelo::cli
{
void loadSoundFile (TessaronProcessor& processor, const juce::String& path)
{
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);
    auto reason = whyNotRegular (file);
    if (reason.isEmpty())
        reason = processor.tryLoadPatchFile (file).getErrorMessage();

    if (reason.isNotEmpty())
        failWith ("cannot load the sound file '" + path + "': " + reason, unreadableInput);
}
} // namespace kelo::cli
