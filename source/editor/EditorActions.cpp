// The actions that replace the sound wholesale, each undoable through the
// one-slot history, and the sound-file dialogs.

#include "Editor.h"

#include "library/FactoryTable.h"
#include "processor/TessaronProcessor.h"

void Editor::setUpActions()
{
    reseedButton.onClick = [this]
    {
        record();
        processor.newBranches();
        timerCallback();
    };
    captureButton.onClick = [this]
    {
        record();
        processor.captureSound();
        timerCallback();
    };
    // The current program of a captured or loaded sound reads as 0.
    previousButton.onClick = [this] { loadFactorySound (processor.getCurrentProgram() - 1); };
    nextButton.onClick = [this] { loadFactorySound (processor.getCurrentProgram() + 1); };
    browser.onChoose = [this] (int index) { loadFactorySound (index); };
    undoButton.onClick = [this] { undo(); };
    saveButton.onClick = [this] { fileDialog (true); };
    loadButton.onClick = [this] { fileDialog (false); };
}

// The slot holds a tree of its own, never shared with the live state, so
// later edits cannot change it; each recording overwrites it.
void Editor::record()
{
    history = processor.capturePatch();
}

// A swap: a second UNDO redoes what the first undid.
void Editor::undo()
{
    if (history.isValid())
    {
        auto current = processor.capturePatch();
        processor.restorePatch (history, true);
        history = std::move (current);
    }
    timerCallback();
}

// Any index, wrapped around the factory table: from the first sound "<"
// goes to the last.
void Editor::loadFactorySound (int index)
{
    record();
    processor.loadFactoryPreset ((index % tsr::numPresets + tsr::numPresets) % tsr::numPresets, true);
    timerCallback();
}

void Editor::fileDialog (bool save)
{
    const auto dialog = soundFileDialog (save);
    chooser = std::make_unique<juce::FileChooser> (dialog.title, dialog.start, dialog.patterns, true);
    dialogs.launch (*chooser, dialog, [editor = juce::Component::SafePointer<Editor> (this), save] (const juce::File& file)
    {
        // The window may have closed while the dialog was open.
        if (editor != nullptr)
            editor->fileChosen (save, file);
    });
}

void Editor::fileChosen (bool save, const juce::File& file)
{
    if (file == juce::File())
        return; // cancelled

    bool done = false;
    if (save)
    {
        done = processor.savePatchFile (file);
    }
    else
    {
        // Recorded whether the load succeeds or not.
        record();
        done = processor.loadPatchFile (file);
    }

    if (! done && dialogs.warn)
        dialogs.warn (fileWarning (save));
    timerCallback();
}
