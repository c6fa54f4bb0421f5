#include "TessaronProcessor.h"

void TessaronProcessor::prepareToPlay (double, int) {}

void TessaronProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    buffer.clear();
    midi.clear();
}
