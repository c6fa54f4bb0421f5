/*
 * Describes the save and load dialogs for sound files and their failure messages, and supplies the
 * default dialog hooks. When saving, the dialog suggests a file in the documents folder and warns
 * before overwriting; when loading, it starts in that folder. Both dialogs show only *.tessaron
 * files.
 */
#include "SoundFileDialogs.h"

SoundFileDialog soundFileDialog (bool save)
{
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    if (save)
        return { "Save KELO sound", documents.getChildFile ("Discovery.tessaron"), "*.tessaron",
                 juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                     | juce::FileBrowserComponent::warnAboutOverwriting };
    return { "Load KELO sound", documents, "*.tessaron",
             juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles };
}

FileWarning fileWarning (bool save)
{
    if (save)
        return { "Save failed", "The sound could not be saved here." };
    return { "Load failed", "Choose a valid KELO / TESSARON sound file (maximum 1 MB)." };
}

FileDialogs FileDialogs::native()
{
    return {
        [] (juce::FileChooser& chooser, const SoundFileDialog& dialog, std::function<void (const juce::File&)> chosen)
        {
            // chosen is moved into the completion, which runs after the chooser closes and passes
            // getResult, an empty File when nothing was picked.
            chooser.launchAsync (dialog.flags, [chosen = std::move (chosen)] (const juce::FileChooser& c) { chosen (c.getResult()); });
        },
        [] (const FileWarning& warning)
        {
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, warning.title, warning.message);
        }
    };
}
