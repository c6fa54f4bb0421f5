// Loads the shipped plug-in binaries through JUCE's own hosting, as a VST3 or
// LV2 host would, and checks what a host can see and do with them.

#include "ExpectedParameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace
{
// The bundles built here, unless the environment names others (the package
// test points it at the copies it unpacked).
juce::File bundle (const char* variable, const char* built)
{
    const auto* given = std::getenv (variable);
    return juce::File (given != nullptr && *given != 0 ? given : built);
}

struct Format
{
    const char* label;
    std::function<std::unique_ptr<juce::AudioPluginFormat>()> make;
    std::function<juce::String (juce::AudioPluginFormat&)> identifier;
};

std::ostream& operator<< (std::ostream& os, const Format& f) { return os << f.label; }

const Format vst3 {
    "VST3",
    [] { return std::make_unique<juce::VST3PluginFormat>(); },
    [] (juce::AudioPluginFormat&) { return bundle ("KELO_VST3_BUNDLE", KELO_VST3_BUNDLE).getFullPathName(); }
};

const Format lv2 {
    "LV2",
    [] { return std::make_unique<juce::LV2PluginFormat>(); },
    [] (juce::AudioPluginFormat& format)
    {
        // LV2 plug-ins are named by URI; loading the bundle's folder makes it known.
        const auto lv2Bundle = bundle ("KELO_LV2_BUNDLE", KELO_LV2_BUNDLE);
        format.searchPathsForPlugins (juce::FileSearchPath (lv2Bundle.getParentDirectory().getFullPathName()), false, false);
        return juce::String ("https://tallow.audio/plugins/kelo");
    }
};

class PluginHosting : public ::testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        format = GetParam().make();
        const auto identifier = GetParam().identifier (*format);

        juce::OwnedArray<juce::PluginDescription> found;
        format->findAllTypesForFile (found, identifier);
        ASSERT_EQ (found.size(), 1) << "no plug-in found at " << identifier;
        description = *found[0];

        juce::String error;
        instance = format->createInstanceFromDescription (description, 48000.0, 512, error);
        ASSERT_NE (instance, nullptr) << error;
    }

    [[nodiscard]] static bool isVst3() { return GetParam().label == std::string ("VST3"); }

    // Our parameters, skipping what the wrapper adds of its own (bypass, MIDI
    // controllers), in the order the host lists them.
    [[nodiscard]] juce::Array<juce::AudioProcessorParameter*> ownParameters() const
    {
        const auto expected = expectedParameters();
        juce::Array<juce::AudioProcessorParameter*> own;

        for (auto* parameter : instance->getParameters())
        {
            const auto name = parameter->getName (100);
            if (std::any_of (expected.begin(), expected.end(), [&] (const auto& e) { return name == juce::String (e.name); }))
                own.add (parameter);
        }

        return own;
    }

    [[nodiscard]] juce::AudioProcessorParameter* parameterNamed (const juce::String& name) const
    {
        for (auto* parameter : instance->getParameters())
            if (parameter->getName (100) == name)
                return parameter;
        return nullptr;
    }

    // One block, through which an LV2 plug-in reports its parameter values.
    void processSilence()
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        buffer.clear();
        instance->processBlock (buffer, midi);
    }

    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

TEST_P (PluginHosting, PublishesTheInstrumentsIdentity)
{
    EXPECT_EQ (description.name, "KELO");
    EXPECT_EQ (description.manufacturerName, "Tallow Audio");
    EXPECT_TRUE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 0);
    EXPECT_EQ (description.numOutputChannels, 2);

    EXPECT_TRUE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());

    // LV2 has no version or tail for a host to read.
    if (isVst3())
    {
        EXPECT_EQ (description.version, "0.7.0");
        EXPECT_EQ (description.category, "Instrument|Synth");
        EXPECT_DOUBLE_EQ (instance->getTailLengthSeconds(), 60.0);
    }
}

TEST_P (PluginHosting, ShowsTheFiftyTwoParametersWithTheirRanges)
{
    const auto expected = expectedParameters();
    const auto own = ownParameters();
    ASSERT_EQ (own.size(), 52);

    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        const auto& e = expected[i];
        SCOPED_TRACE (e.id);

        // A VST3 host lists them in the plug-in's order; LV2 hosts sort by URI.
        auto* p = isVst3() ? own[static_cast<int> (i)] : parameterNamed (e.name);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getName (100), juce::String (e.name));

        const auto normalisedDefault = (e.defaultValue - e.min) / (e.max - e.min);
        EXPECT_NEAR (p->getDefaultValue(), normalisedDefault, 1.0e-4f);

        if (! e.choices.empty())
        {
            EXPECT_EQ (p->getText (0.0f, 100), juce::String (e.choices.front()));
            EXPECT_EQ (p->getText (1.0f, 100), juce::String (e.choices.back()));
        }
        else if (isVst3())
        {
            // The ends of the range, as the plug-in itself prints them.
            EXPECT_NEAR (p->getText (0.0f, 100).getFloatValue(), e.min, 1.0e-6f);
            EXPECT_NEAR (p->getText (1.0f, 100).getFloatValue(), e.max, 1.0e-6f);
        }

        if (! e.choices.empty() && isVst3())
            EXPECT_EQ (p->getNumSteps(), static_cast<int> (e.choices.size()));
    }
}

TEST_P (PluginHosting, HasOneStereoOutputAndNoInput)
{
    EXPECT_EQ (instance->getBusCount (true), 0);
    ASSERT_EQ (instance->getBusCount (false), 1);
    EXPECT_EQ (instance->getChannelCountOfBus (false, 0), 2);

    if (isVst3())
        EXPECT_EQ (instance->getBus (false, 0)->getName(), "Output");
}

TEST_P (PluginHosting, RestoresItsOwnState)
{
    auto* x = parameterNamed ("Molecule X");
    auto* sync = parameterNamed ("Host sync");
    ASSERT_NE (x, nullptr);
    ASSERT_NE (sync, nullptr);

    instance->prepareToPlay (48000.0, 512);
    x->setValueNotifyingHost (0.25f);
    sync->setValueNotifyingHost (0.0f);
    processSilence();

    juce::MemoryBlock state;
    instance->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    x->setValueNotifyingHost (0.75f);
    sync->setValueNotifyingHost (1.0f);
    processSilence();

    instance->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    processSilence();

    EXPECT_FLOAT_EQ (x->getValue(), 0.25f);
    EXPECT_FLOAT_EQ (sync->getValue(), 0.0f);
}

TEST_P (PluginHosting, ProcessesBlocksWithNotes)
{
    instance->setPlayConfigDetails (0, 2, 48000.0, 512);
    instance->prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    for (int block = 0; block < 20; ++block)
    {
        juce::MidiBuffer midi;
        if (block == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 10);
        if (block == 10)
            midi.addEvent (juce::MidiMessage::noteOff (1, 60), 100);

        buffer.clear();
        instance->processBlock (buffer, midi);

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (channel, i)));
    }

    instance->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Formats, PluginHosting, ::testing::Values (vst3, lv2),
                          [] (const auto& info) { return std::string (info.param.label); });
} // namespace
