// Hosts, automation curves and control-surface scripts do send NaN and
// infinities. The sound must never take them in, and whatever else lets a
// non-finite sample through must cost one silent block, not the instrument.

#include "unit/ProcessorTestSupport.h"

#include <functional>
#include <limits>
#include <string>

namespace
{
using kelotest::ProcessorHarness;

constexpr int noteLength = 12 * ProcessorHarness::blockSize;

bool allFinite (const std::vector<float>& signal)
{
    return std::all_of (signal.begin(), signal.end(), [] (float s) { return std::isfinite (s); });
}

float largestDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    float largest = 0.0f;
    for (std::size_t i = 0; i < std::min (a.size(), b.size()); ++i)
        largest = std::max (largest, std::abs (a[i] - b[i]));
    return largest;
}

// A note held for a while, as the instrument plays it on a fresh instance.
std::vector<float> freshNote()
{
    ProcessorHarness fresh;
    return fresh.render (noteLength, { kelotest::noteOn (0, 57) });
}

struct NonFinite
{
    const char* name;
    float value;
};

const NonFinite nonFiniteValues[] {
    { "NaN", std::numeric_limits<float>::quiet_NaN() },
    { "+inf", std::numeric_limits<float>::infinity() },
    { "-inf", -std::numeric_limits<float>::infinity() },
};

// Every parameter, given each non-finite value while a note plays: the output
// stays finite, the last line of defence is never needed, and once the host
// sends a valid value again (and the tail is cut), a note sounds as it does
// on a fresh instance.
TEST (NonFiniteParameters, NeverReachTheSound)
{
    const auto reference = freshNote();
    ASSERT_GT (kelotest::peakOf (reference), 0.05f);

    const auto ids = [] {
        std::vector<juce::String> all;
        TessaronProcessor processor;
        for (auto* p : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                all.push_back (ranged->getParameterID());
        return all;
    }();
    ASSERT_EQ (ids.size(), 52u);

    for (const auto& id : ids)
        for (const auto& bad : nonFiniteValues)
        {
            SCOPED_TRACE (id.toStdString() + " = " + bad.name);
            ProcessorHarness h;
            auto* p = h.processor->parameters.getParameter (id);
            const auto valid = p->getValue();

            p->setValueNotifyingHost (bad.value);
            const auto during = h.render (noteLength, { kelotest::noteOn (0, 57) });
            EXPECT_TRUE (allFinite (during));

            p->setValueNotifyingHost (valid);
            h.render (24000, { kelotest::noteOff (0, 57), kelotest::controller (1, 120, 0) });

            const auto after = h.render (noteLength, { kelotest::noteOn (0, 57) });
            EXPECT_LT (largestDifference (after, reference), 1.0e-4f);
            EXPECT_EQ (h.processor->nonFiniteBlocks.load(), 0u);
        }
}

// The same value through the plain setter and inside a gesture, as hosts send
// automation, reaches no further.
TEST (NonFiniteParameters, NeverReachTheSoundThroughAnyHostCall)
{
    const auto reference = freshNote();

    const std::vector<std::pair<const char*, std::function<void (juce::AudioProcessorParameter&, float)>>> calls {
        { "setValue", [] (juce::AudioProcessorParameter& p, float v) { p.setValue (v); } },
        { "setValueNotifyingHost", [] (juce::AudioProcessorParameter& p, float v) { p.setValueNotifyingHost (v); } },
        { "a gesture", [] (juce::AudioProcessorParameter& p, float v)
          {
              p.beginChangeGesture();
              p.setValueNotifyingHost (v);
              p.endChangeGesture();
          } },
    };

    for (const auto& [name, call] : calls)
    {
        SCOPED_TRACE (name);
        ProcessorHarness h;
        auto* x = h.processor->parameters.getParameter ("x");
        const auto valid = x->getValue();

        call (*x, std::numeric_limits<float>::quiet_NaN());
        EXPECT_TRUE (std::isnan (x->getValue()));
        EXPECT_TRUE (allFinite (h.render (noteLength, { kelotest::noteOn (0, 57) })));
        EXPECT_TRUE (std::isfinite (h.processor->controls().x));

        call (*x, valid);
        h.render (24000, { kelotest::noteOff (0, 57), kelotest::controller (1, 120, 0) });
        EXPECT_LT (largestDifference (h.render (noteLength, { kelotest::noteOn (0, 57) }), reference), 1.0e-4f);
    }
}

// A parameter held at NaN reads as its last finite value, or its default when
// it never had another.
TEST (NonFiniteParameters, ReadAsTheLastFiniteValue)
{
    TessaronProcessor processor;
    auto* x = processor.parameters.getParameter ("x");

    x->setValueNotifyingHost (0.8f);
    EXPECT_FLOAT_EQ (processor.controls().x, 0.8f);
    x->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ (processor.controls().x, 0.8f);

    TessaronProcessor untouched;
    const auto gene = untouched.controls().core[7];
    untouched.parameters.getParameter ("g7")->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ (untouched.controls().core[7], gene);
}

// A session saved while a host holds a parameter at NaN keeps the value the
// sound heard, so it reopens instead of being refused whole.
TEST (NonFiniteParameters, LeaveASavedSessionLoadable)
{
    for (const auto& bad : nonFiniteValues)
    {
        SCOPED_TRACE (bad.name);
        TessaronProcessor processor;
        processor.parameters.getParameter ("bloom")->setValueNotifyingHost (0.8f);
        processor.parameters.getParameter ("g7")->setValueNotifyingHost (0.3f);
        EXPECT_FLOAT_EQ (processor.controls().bloom, 0.8f);
        processor.parameters.getParameter ("bloom")->setValueNotifyingHost (bad.value);
        processor.parameters.getParameter ("sync")->setValueNotifyingHost (bad.value);

        juce::MemoryBlock state;
        processor.getStateInformation (state);

        TessaronProcessor reopened;
        reopened.parameters.getParameter ("g7")->setValueNotifyingHost (0.9f);
        reopened.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        EXPECT_FLOAT_EQ (reopened.controls().bloom, std::isnan (bad.value) ? 0.8f : bad.value > 0 ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ (reopened.controls().core[7], 0.3f);
    }
}

// The last line of defence: a NaN planted where the engine keeps state is
// heard as one silent block, counted, and the block after it plays.
TEST (NonFiniteOutput, CostsOneSilentBlock)
{
    static constexpr auto nan = std::numeric_limits<float>::quiet_NaN();

    const std::vector<std::pair<const char*, std::function<void (tsr::Engine&)>>> plants {
        { "the halo's damping", [] (tsr::Engine& e) { e.effects.haloDamp.fill (nan); } },
        { "the echo's held sample", [] (tsr::Engine& e) { e.effects.heldLeft = e.effects.heldRight = nan; } },
        { "a sounding voice's filter", [] (tsr::Engine& e) { e.voices[0].filterState.fill (nan); } },
        { "the smoothed genome", [] (tsr::Engine& e) { e.genes.fill (nan); } },
    };

    for (const auto& [where, plant] : plants)
    {
        SCOPED_TRACE (where);
        ProcessorHarness h (false);
        h.set ("halo", 0.6f);
        h.set ("shatter", 0.4f);
        h.prepare();
        h.render (4 * ProcessorHarness::blockSize, { kelotest::noteOn (0, 57) });

        // The processor owns its engine; a test reaches in as a fault would.
        plant (const_cast<tsr::Engine&> (h.engine()));

        const auto poisoned = h.run (ProcessorHarness::blockSize);
        EXPECT_EQ (h.processor->nonFiniteBlocks.load(), 1u);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < poisoned.getNumSamples(); ++i)
                ASSERT_EQ (poisoned.getSample (ch, i), 0.0f);
        EXPECT_EQ (h.processor->outputPeak.load(), 0.0f);

        const auto next = h.render (ProcessorHarness::blockSize, { kelotest::noteOn (0, 60) });
        EXPECT_TRUE (allFinite (next));
        EXPECT_GT (kelotest::peakOf (next), 1.0e-4f);
        EXPECT_EQ (h.processor->nonFiniteBlocks.load(), 1u);
    }
}
} // namespace
