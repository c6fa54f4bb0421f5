#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// What the save or load dialog for a sound file asks: its title, where it
// starts, which files it shows and the file chooser's mode flags.
struct SoundFileDialog
{
    juce::String title;
    juce::File start;
    juce::String patterns;
    int flags = 0;
};

[[nodiscard]] SoundFileDialog soundFileDialog (bool save);

// The warning shown when a sound file could not be saved or loaded.
struct FileWarning
{
    juce::String title;
    juce::String message;
};

[[nodiscard]] FileWarning fileWarning (bool save);

// How the window asks the player for a file and tells of a failure: by
// default the system's native dialog, launched asynchronously, and an
// asynchronous warning box. Tests answer in their place, handing the
// completion a chosen file at once, so no dialog needs a display.
struct FileDialogs
{
    // Shows `chooser` as `dialog` asks; calls `chosen` with the file picked,
    // or with the empty file when the dialog was cancelled.
    std::function<void (juce::FileChooser& chooser, const SoundFileDialog& dialog, std::function<void (const juce::File&)> chosen)> launch;
    std::function<void (const FileWarning& warning)> warn;

    [[nodiscard]] static FileDialogs native();
};
