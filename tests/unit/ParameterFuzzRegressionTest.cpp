// Performances fuzz_parameters found faults in, replayed in plain terms.

#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace kelotest;

bool allFinite (const std::vector<float>& signal)
{
    return std::all_of (signal.begin(), signal.end(), [] (float s) { return std::isfinite (s); });
}

// Every note let go, then middle C for 8192 samples.
std::vector<float> newNote (ProcessorHarness& h)
{
    return h.render (8192, { { 0, juce::MidiMessage::allNotesOff (1) }, noteOn (0, 60) });
}

// Its first find (minimised: the parameter "x" set to NaN through
// setValueNotifyingHost while a chord plays, then one block of 512): the NaN
// reached the genome, where converting it to an int is undefined, and every
// later sample was NaN, also after "x" was valid again.
TEST (ParameterFuzzRegression, ANanMoleculePositionNeitherPoisonsTheOutputNorSilencesTheNextNote)
{
    ProcessorHarness fresh (false);
    const auto freshPeak = peakOf (newNote (fresh));
    ASSERT_GT (freshPeak, 0.01f);

    ProcessorHarness h (false);
    auto* x = h.processor->parameters.getParameter ("x");
    const auto valid = x->getValue();
    h.render (512, { noteOn (0, 48), noteOn (0, 60), noteOn (0, 67) });

    x->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE (allFinite (h.render (2048)));

    x->setValueNotifyingHost (valid);
    const auto after = newNote (h);
    EXPECT_TRUE (allFinite (after));
    EXPECT_GE (peakOf (after), 0.25f * freshPeak);
}
} // namespace
