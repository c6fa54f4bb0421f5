#include "InputFiles.h"

#include "Arguments.h"

#include "processor/TessaronProcessor.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace kelo::cli
{
juce::String whyNotReadable (const juce::File& file)
{
    struct stat info {};
    if (stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return errno == ENOENT ? juce::String ("not found") : juce::String (std::strerror (errno));
    if (S_ISDIR (info.st_mode))
        return "it is a folder";
    if (! S_ISREG (info.st_mode))
        return "it is a device or a pipe, not a file";
    return {};
}

void loadSoundFile (TessaronProcessor& processor, const juce::String& path)
{
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);
    auto reason = whyNotReadable (file);
    if (reason.isEmpty())
        reason = processor.tryLoadPatchFile (file).getErrorMessage();

    if (reason.isNotEmpty())
        failWith ("cannot load the sound file '" + path + "': " + reason, unreadableInput);
}
} // namespace kelo::cli
