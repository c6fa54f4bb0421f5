#include "TessaronProcessor.h"

#include "ParameterLayout.h"
#include "library/FactoryTable.h"

namespace
{
template <typename Visit>
void forEachRangedParameter (juce::AudioProcessor& processor, Visit&& visit)
{
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            visit (*ranged);
}
} // namespace

TessaronProcessor::TessaronProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      playBank (acidBank),
      parameters (*this, nullptr, stateType, layout())
{
    for (std::size_t j = 0; j < geneValues.size(); ++j)
    {
        geneValues[j] = parameters.getRawParameterValue (kelo::parameterIds::genes[j]);
        lastFiniteGenes[j] = geneValues[j]->load();
    }

    for (std::size_t i = 0; i < controlValues.size(); ++i)
    {
        controlValues[i] = parameters.getRawParameterValue (kelo::parameterIds::controls[i]);
        lastFiniteControls[i] = controlValues[i]->load();
    }

    defaultState = parameters.copyState();
    blockMidi.ensureSize (maximumBlockMidiBytes);

    // A new instance starts on "First Breath". Hosts may construct the
    // processor only to read its description (the LV2 build does so at build
    // time), so nothing heavier happens here.
    loadFactoryPreset (96, false);

    forEachRangedParameter (*this, [this] (juce::RangedAudioParameter& p) { parameters.addParameterListener (p.getParameterID(), this); });
}

TessaronProcessor::~TessaronProcessor()
{
    forEachRangedParameter (*this, [this] (juce::RangedAudioParameter& p) { parameters.removeParameterListener (p.getParameterID(), this); });
}

const juce::String TessaronProcessor::getName() const { return "KELO"; }

void TessaronProcessor::releaseResources() {}

double TessaronProcessor::getTailLengthSeconds() const { return 60.0; }

bool TessaronProcessor::acceptsMidi() const { return true; }

bool TessaronProcessor::producesMidi() const { return false; }

bool TessaronProcessor::hasEditor() const { return true; }

bool TessaronProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    if (layout.getMainInputChannelSet().size() > 0)
        return false;

    const auto output = layout.getMainOutputChannelSet();
    return output == juce::AudioChannelSet::stereo() || output == juce::AudioChannelSet::mono();
}

void TessaronProcessor::parameterChanged (const juce::String&, float)
{
    parametersChanged.store (true);
}

int TessaronProcessor::getNumPrograms() { return numFactorySounds; }

int TessaronProcessor::getCurrentProgram()
{
    const auto factory = static_cast<int> (controlValues[kelo::parameterIds::Control::factory]->load());
    return juce::jlimit (0, numFactorySounds - 1, factory);
}

void TessaronProcessor::setCurrentProgram (int index)
{
    // A host reopening a session may apply the program it remembers right
    // after restoring the state. While that state is untouched, a call for the
    // program it already names keeps it, the musician's adjustments included.
    if (juce::jlimit (0, numFactorySounds - 1, index) == restoredProgram.load() && ! parametersChanged.load())
        return;

    loadFactoryPreset (index, true);
}

const juce::String TessaronProcessor::getProgramName (int index)
{
    return tsr::presets[static_cast<std::size_t> (juce::jlimit (0, numFactorySounds - 1, index))].name;
}

void TessaronProcessor::changeProgramName (int, const juce::String&) {}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TessaronProcessor();
}
