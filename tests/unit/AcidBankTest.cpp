// The four editable acid patterns: the bank a new instance starts with and
// the limits every write through the processor keeps.

#include "engine/AcidBank.h"
#include "processor/TessaronProcessor.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// The default bank is checked in two parts: only the pitches differ between patterns, while gate,
// length and the rest, accent and slide layout are the same in every pattern and swing rises with
// the pattern number.
TEST (AcidBank, DefaultBankIsOneMelodyStartedFourStepsLaterPerPattern)
{
    const tsr::AcidBank bank;
    // Collects the first count pitches of pattern p; the casts turn the int indices into the
    // unsigned index type the arrays take.
    const auto pitches = [&bank] (int p, int count)
    {
        std::vector<int> v;
        for (int k = 0; k < count; ++k)
            v.push_back (bank.patterns[static_cast<std::size_t> (p)].steps[static_cast<std::size_t> (k)].pitch);
        return v;
    };

    EXPECT_EQ (pitches (0, 4), (std::vector<int> { 0, 12, 0, 7 }));
    EXPECT_EQ (pitches (1, 4), (std::vector<int> { 3, 12, 7, 10 }));
    // Pattern 3 starts the melody at index 12, so its sixteenth step (k = 15) reads index 11.
    EXPECT_EQ (pitches (3, 16).back(), 12); // T[(12 + 15) mod 16]
    EXPECT_EQ (bank.selected, 0);
    EXPECT_EQ (bank.root, 36);

    for (int p = 0; p < tsr::acidPatterns; ++p)
    {
        const auto& pattern = bank.patterns[static_cast<std::size_t> (p)];
        EXPECT_EQ (pattern.length, 16);
        // Swing climbs by 8 per pattern: 0, 8, 16 and 24 for the four patterns.
        EXPECT_EQ (pattern.swing, 8 * p);

        for (int k = 0; k < tsr::acidSteps; ++k)
        {
            const auto& step = pattern.steps[static_cast<std::size_t> (k)];
            EXPECT_EQ (step.gate, 70);
            // Each flag is compared on every step, and streaming k names the failing step; steps 4
            // and 8 carry both accent and slide, while step 12 slides unaccented.
            EXPECT_EQ (step.rest, k == 2 || k == 6 || k == 11 || k == 15) << k;
            EXPECT_EQ (step.accent, k == 0 || k == 4 || k == 8 || k == 14) << k;
            EXPECT_EQ (step.slide, k == 4 || k == 8 || k == 12) << k;
        }
    }
}

TEST (AcidBank, ProcessorStartsWithTheDefaultBank)
{
    TessaronProcessor processor;
    // The whole bank is compared with ==, so any field that differs from a default-constructed
    // bank fails the test.
    EXPECT_TRUE (processor.getAcidBank() == tsr::AcidBank {});
}

// One table row per limited field: a label printed on failure, a write that puts one out-of-range
// value into a default bank, a read of that same field, and the value the processor must hold
// after storing it.
struct ClampCase
{
    const char* what;
    std::function<void (tsr::AcidBank&)> write;
    std::function<int (const tsr::AcidBank&)> read;
    int expected;
};

TEST (AcidBank, SetAcidBankStoresEveryNumberWithinItsRange)
{
    // The rows pin each range at both ends: root 24 to 84, selected 0 to 3, swing 0 to 50, length
    // 1 to 16, gate 5 to 100 and pitch -24 to 24; a value past a bound is stored as that bound,
    // e.g. swing 80 becomes 50.
    const std::vector<ClampCase> cases {
        { "root 10", [] (auto& b) { b.root = 10; }, [] (const auto& b) { return b.root; }, 24 },
        { "root 100", [] (auto& b) { b.root = 100; }, [] (const auto& b) { return b.root; }, 84 },
        { "selected 7", [] (auto& b) { b.selected = 7; }, [] (const auto& b) { return b.selected; }, 3 },
        { "selected -1", [] (auto& b) { b.selected = -1; }, [] (const auto& b) { return b.selected; }, 0 },
        { "swing 80", [] (auto& b) { b.patterns[2].swing = 80; }, [] (const auto& b) { return b.patterns[2].swing; }, 50 },
        { "swing -5", [] (auto& b) { b.patterns[2].swing = -5; }, [] (const auto& b) { return b.patterns[2].swing; }, 0 },
        { "length 0", [] (auto& b) { b.patterns[1].length = 0; }, [] (const auto& b) { return b.patterns[1].length; }, 1 },
        { "length 17", [] (auto& b) { b.patterns[1].length = 17; }, [] (const auto& b) { return b.patterns[1].length; }, 16 },
        { "gate 0", [] (auto& b) { b.patterns[3].steps[9].gate = 0; }, [] (const auto& b) { return b.patterns[3].steps[9].gate; }, 5 },
        { "gate 120", [] (auto& b) { b.patterns[3].steps[9].gate = 120; }, [] (const auto& b) { return b.patterns[3].steps[9].gate; }, 100 },
        { "pitch -40", [] (auto& b) { b.patterns[0].steps[15].pitch = -40; }, [] (const auto& b) { return b.patterns[0].steps[15].pitch; }, -24 },
        { "pitch 40", [] (auto& b) { b.patterns[0].steps[15].pitch = 40; }, [] (const auto& b) { return b.patterns[0].steps[15].pitch; }, 24 },
    };

    TessaronProcessor processor;
    for (const auto& c : cases)
    {
        // A fresh default bank for each row keeps exactly one field out of range, so an earlier
        // row cannot affect a later one.
        tsr::AcidBank bank;
        c.write (bank);
        // The same processor is reused for every row; each call replaces the whole stored bank.
        processor.setAcidBank (bank);

        // What is read back is the limited bank, not the one passed in.
        EXPECT_EQ (c.read (processor.getAcidBank()), c.expected) << c.what;
    }
}

TEST (AcidBank, SetAcidBankKeepsTheFlagsAndInRangeValues)
{
    tsr::AcidBank bank;
    bank.selected = 2;
    bank.root = 50;
    // Every member of one step is set, to in-range values with all three flags on, so the round
    // trip must keep them exactly.
    bank.patterns[1].steps[3] = { -7, 33, true, true, true };

    TessaronProcessor processor;
    processor.setAcidBank (bank);
    EXPECT_TRUE (processor.getAcidBank() == bank);
}
} // namespace
