#include "Editor.h"

#include "processor/TessaronProcessor.h"

// Defined here so that the processor never includes the editor: the linker
// joins them.
juce::AudioProcessorEditor* TessaronProcessor::createEditor()
{
    return new Editor (*this);
}
