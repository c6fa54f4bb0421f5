// Loading factory sounds into the parameters, and the host's program list.

#include "LibraryTestSupport.h"

#include "library/FactorySounds.h"
#include "library/FactoryTable.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using namespace kelotest;

// Each test gets a freshly constructed processor.
struct FactoryLoading : ::testing::Test
{
    TessaronProcessor processor;
};

TEST_F (FactoryLoading, ConstructorStartsUnmodifiedOnFirstBreath)
{
    // The constructor loads factory row 96; the expected record is that row as the parameters snap
    // it, but with the default output level.
    auto expected = snappedRecord (processor, tsr::presetControls (96));
    expected.gain = tsr::Controls {}.gain;

    EXPECT_TRUE (processor.controls() == expected);
    EXPECT_EQ (raw (processor, "factory"), 96.0f);
    EXPECT_EQ (processor.soundName(), "First Breath");
    // A just-constructed processor starts unmodified.
    EXPECT_FALSE (processor.parametersChanged.load());
}

// Every row, so every synthesis rule reaches the parameters intact.
TEST_F (FactoryLoading, WritesEveryRowsRecordAsTheParametersSnapItButLeavesTheOutputLevel)
{
    set (processor, "gain", 0.27f);
    const auto gain = raw (processor, "gain");

    for (int index = 0; index < tsr::numPresets; ++index)
    {
        SCOPED_TRACE (index);
        // Both flags start opposite to what a load must leave, so each load has to set one and
        // clear the other.
        processor.sequenceReset = false;
        processor.parametersChanged = true;

        // The second argument chooses whether the host hears of the program change; false here, so
        // only the parameters are tested.
        processor.loadFactoryPreset (index, false);

        auto expected = snappedRecord (processor, tsr::presetControls (index));
        // Gain was set once before the loop, and every load must leave it there.
        expected.gain = gain;
        EXPECT_TRUE (processor.controls() == expected);
        EXPECT_EQ (raw (processor, "factory"), static_cast<float> (index));
        EXPECT_EQ (raw (processor, "engine"), 1.0f);
        EXPECT_TRUE (processor.sequenceReset.load());
        EXPECT_FALSE (processor.parametersChanged.load());
    }
}

TEST_F (FactoryLoading, LeavesTheLegacyEngineAndClampsTheIndex)
{
    struct Case
    {
        int requested;
        int loaded;
    };

    // Indices clamp to the table: -3 loads row 0, 160 and 500 load row 159.
    for (const auto& [requested, loaded] : { Case { -3, 0 }, Case { 160, 159 }, Case { 500, 159 }, Case { 42, 42 } })
    {
        SCOPED_TRACE (requested);
        // Engine zero and a factory value of -1 before each load, so the load must set the engine
        // back to 1 and rewrite the factory value.
        set (processor, "engine", 0.0f);
        set (processor, "factory", -1.0f);

        processor.loadFactoryPreset (requested, false);

        auto expected = snappedRecord (processor, tsr::presetControls (loaded));
        expected.gain = processor.controls().gain;
        EXPECT_TRUE (processor.controls() == expected);
        EXPECT_EQ (raw (processor, "factory"), static_cast<float> (loaded));
        EXPECT_EQ (processor.controls().engine, 1);
    }
}

TEST_F (FactoryLoading, ChangesAfterALoadRaiseTheModifiedFlagAgain)
{
    // A load clears the modified flag even when it notifies the host.
    processor.loadFactoryPreset (12, true);
    ASSERT_FALSE (processor.parametersChanged.load());

    set (processor, "alien", 0.91f);
    EXPECT_TRUE (processor.parametersChanged.load());
}

TEST_F (FactoryLoading, TellsTheHostOfTheProgramChangeOnlyWhenAsked)
{
    // Counts the host notifications; a load without notice sends none, one with notice and a
    // setCurrentProgram send one program change each and no other change.
    ListeningHost host (processor);

    processor.loadFactoryPreset (3, false);
    EXPECT_EQ (host.listener.programChanges, 0);

    processor.loadFactoryPreset (4, true);
    EXPECT_EQ (host.listener.programChanges, 1);

    processor.setCurrentProgram (5);
    EXPECT_EQ (host.listener.programChanges, 2);
    EXPECT_EQ (host.listener.otherChanges, 0);
}

TEST_F (FactoryLoading, ProgramListIsTheFactoryTable)
{
    EXPECT_EQ (processor.getNumPrograms(), 160);

    for (int i = 0; i < tsr::numPresets; ++i)
        EXPECT_EQ (processor.getProgramName (i), juce::String (tsr::presets[static_cast<std::size_t> (i)].name)) << i;

    struct Case
    {
        int index;
        const char* name;
    };

    // Out-of-range names clamp like loads: below 0 gives the first row's name, past the end the
    // last row's.
    for (const auto& [index, name] : { Case { -5, "Born Of Light" }, Case { -1, "Born Of Light" },
                                       Case { 160, "Night Shift Siren" }, Case { 400, "Night Shift Siren" } })
        EXPECT_EQ (processor.getProgramName (index), name) << index;
}

TEST_F (FactoryLoading, CurrentProgramFollowsTheFactoryParameter)
{
    struct Case
    {
        float factory;
        int program;
    };

    // The current program is read from the factory parameter, and -1 reports as program 0.
    for (const auto& [factory, program] : { Case { -1.0f, 0 }, Case { 0.0f, 0 }, Case { 37.0f, 37 }, Case { 159.0f, 159 } })
    {
        set (processor, "factory", factory);
        EXPECT_EQ (processor.getCurrentProgram(), program) << factory;
    }
}

TEST_F (FactoryLoading, SetCurrentProgramLoadsTheSound)
{
    processor.setCurrentProgram (130);

    auto expected = snappedRecord (processor, tsr::presetControls (130));
    expected.gain = processor.controls().gain;
    EXPECT_TRUE (processor.controls() == expected);
    EXPECT_EQ (processor.getCurrentProgram(), 130);
}

// A host reopening a session may apply the program it remembers after the
// state: the adjusted sound stays until anything changes.
TEST_F (FactoryLoading, AProgramCallForTheRestoredSessionsOwnProgramKeepsIt)
{
    // The session holds program 38 with two parameters changed after the load.
    processor.setCurrentProgram (38);
    set (processor, "bloom", 0.1f);
    set (processor, "chord", 2.0f);
    juce::MemoryBlock session;
    processor.getStateInformation (session);
    const auto adjusted = processor.controls();

    struct Case
    {
        const char* name;
        std::function<void (TessaronProcessor&)> between;
        int program;
        bool keeps;
    };

    // Only a call for the same program straight after the restore keeps the adjusted sound; a
    // parameter change, another factory load or a restored patch in between makes the call load
    // the row afresh.
    const Case cases[] {
        { "the same program", [] (TessaronProcessor&) {}, 38, true },
        { "another program", [] (TessaronProcessor&) {}, 39, false },
        { "the same program after a change", [] (TessaronProcessor& p) { set (p, "space", 0.7f); }, 38, false },
        { "the same program after another factory sound", [] (TessaronProcessor& p) { p.loadFactoryPreset (39, false); }, 38, false },
        { "the same program after an undo", [&] (TessaronProcessor& p) { p.restorePatch (p.capturePatch(), true); }, 38, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new processor per case, so one case's changes never reach the next.
        TessaronProcessor reopened;
        reopened.setStateInformation (session.getData(), static_cast<int> (session.getSize()));
        c.between (reopened);
        reopened.setCurrentProgram (c.program);

        auto loaded = snappedRecord (reopened, tsr::presetControls (c.program));
        loaded.gain = reopened.controls().gain;
        EXPECT_TRUE (reopened.controls() == (c.keeps ? adjusted : loaded));
    }
}

TEST_F (FactoryLoading, ChangeProgramNameDoesNothing)
{
    const auto before = snapshot (processor);
    // Cleared first, so any change the rename made would show as the flag coming back.
    processor.parametersChanged = false;

    processor.changeProgramName (7, "Renamed");

    EXPECT_EQ (processor.getProgramName (7), juce::String (tsr::presets[7].name));
    EXPECT_TRUE (snapshot (processor) == before);
    EXPECT_FALSE (processor.parametersChanged.load());
}
} // namespace
