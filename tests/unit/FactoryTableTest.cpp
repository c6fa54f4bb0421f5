/*
 * Checks the static factory table. The fifteen category names must appear in browser order.
 * presetFamily must map each row index to its category, and each category must occupy one
 * contiguous run of rows. A sample of names, descriptions and seeds is pinned at every family's
 * first and last row. Across the table, every text must be present, names must be unique and seeds
 * must rise strictly.
 */
#include "library/FactoryTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

namespace
{
using Text = std::string_view;

TEST (FactoryTable, CategoriesAreTheFifteenFamiliesInBrowserOrder)
{
    const std::array<Text, tsr::numCategories> expected {
        "Atmospheres", "Glass & Keys", "Bass & Growls", "Vocal & Organic", "Textures",
        "Pulses", "Plucks", "Alien FX", "Acid", "Stabs",
        "Psytrance Loops", "Cinematic Alien", "Metallic", "Industrial", "Low Industrial"
    };

    // k indexes both arrays, so a renamed or reordered category fails with its index.
    for (int k = 0; k < tsr::numCategories; ++k)
        EXPECT_EQ (Text (tsr::categories[static_cast<std::size_t> (k)]), expected[static_cast<std::size_t> (k)]) << k;
}

TEST (FactoryTable, PresetFamilyFollowsTheIndexRanges)
{
    struct Case { int index; int family; };
    // Families 0 to 7 hold six rows each (rows 0 to 47) and families 8 to 14 hold sixteen each
    // (rows 48 to 159). For example, index 100 gives (100 - 48) / 16 = 3, so family 11.
    // Out-of-range indices clamp: -7 gives 0, and 160 and 5000 give 14.
    const Case cases[] {
        { -7, 0 }, { 0, 0 }, { 5, 0 }, { 6, 1 }, { 11, 1 }, { 41, 6 }, { 42, 7 }, { 47, 7 },
        { 48, 8 }, { 63, 8 }, { 64, 9 }, { 95, 10 }, { 96, 11 }, { 128, 13 }, { 143, 13 },
        { 144, 14 }, { 159, 14 }, { 160, 14 }, { 5000, 14 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (tsr::presetFamily (c.index), c.family) << c.index;
}

TEST (FactoryTable, EveryRowsCategoryIsTheFamilyItsIndexGives)
{
    // Counts the rows per family. 8 × 6 + 7 × 16 = 160 rows in all.
    std::array<int, tsr::numCategories> rowsPerFamily {};
    // Starting at 0 forces row 0 into family 0.
    int previousFamily = 0;

    for (int i = 0; i < tsr::numPresets; ++i)
    {
        const int family = tsr::presetFamily (i);
        const auto& preset = tsr::presets[static_cast<std::size_t> (i)];
        // ASSERT ends the test on a null pointer before a string_view is built from it.
        ASSERT_NE (preset.category, nullptr) << i;
        EXPECT_EQ (Text (preset.category), Text (tsr::categories[static_cast<std::size_t> (family)])) << i;

        // Contiguous and in category order: the family never goes back or skips one.
        EXPECT_TRUE (family == previousFamily || family == previousFamily + 1) << i;
        previousFamily = family;
        ++rowsPerFamily[static_cast<std::size_t> (family)];
    }

    for (int k = 0; k < tsr::numCategories; ++k)
        EXPECT_EQ (rowsPerFamily[static_cast<std::size_t> (k)], k < 8 ? 6 : 16) << k;
}

TEST (FactoryTable, FirstAndLastRowOfEachFamily)
{
    struct Case { int index; Text name; Text description; std::int32_t seed; };
    // Case holds string_views, so the comparisons below check text content, not pointer identity.
    const Case cases[] {
        { 0, "Born Of Light", "Warm light, slow breath, a wide open sky.", 31 },
        { 5, "Aurora Entity", "An almost living pad with a foreign edge.", 691 },
        { 6, "Quartz Heartbeat", "Crystalline FM with a resonant heart.", 811 },
        { 11, "Fractured Halo", "Inharmonic glass split into strange fragments.", 1877 },
        { 12, "Gravity Teeth", "A resonant creature with a heavy fundamental.", 2081 },
        { 17, "Event Horizon", "Aggressive FM and a tearing resonator.", 3137 },
        { 18, "The Unspoken", "A synthetic vowel with a human memory.", 3347 },
        { 23, "Unknown Mother", "Unsettling vocal folds and metallic breath.", 4421 },
        { 24, "Interstellar Dust", "Soft noise and resonant grains of static.", 4637 },
        { 29, "Broken Atmosphere", "Rate-reduced fragments and unstable colour.", 5693 },
        { 30, "Pulsar Messenger", "A living amplitude pattern and stereo repeats.", 5903 },
        { 35, "Hyperdrive Organ", "An insistent ring-modulated engine.", 6967 },
        { 36, "Relic Strings", "A tuned resonant pluck with a wooden memory.", 7187 },
        { 41, "Alien Koto", "A folded, inharmonic string from elsewhere.", 8243 },
        { 42, "First Contact", "A wide-spectrum organism with ring modulation.", 8461 },
        { 47, "Something Is Listening", "The most extreme creature in the original library.", 9539 },
        { 48, "Neural Acid", "Resonant saw bass; mod wheel opens the tone.", 10009 },
        { 63, "Mind Coil Loop", "Wide interval acid with living gaps.", 12553 },
        { 64, "Neon Stab", "Short minor chord with a punchy envelope.", 12721 },
        { 79, "Wormhole Stab", "A warped minor chord with a quick tail.", 15277 },
        { 80, "Rolling Entity", "Hold a note for a rolling psy phrase.", 15443 },
        { 95, "Event Spiral", "An extreme interval loop at the galaxy edge.", 18013 },
        { 96, "First Breath", "A slow living membrane with luminous air. Hold a chord.", 19001 },
        { 111, "Last Organ", "Deep suspended resonance and unstable vowels.", 21086 },
        { 112, "Mercury Teeth", "A sharp inharmonic metal strike with a resonant tail.", 22110 },
        { 127, "Mercury Choir", "A sustained sheet of unstable silver harmonics.", 24195 },
        { 128, "Factory Heart", "Hold a root for a slow mechanical production pulse.", 25219 },
        { 143, "Machine Molt", "A broken triplet engine shedding digital fragments.", 27304 },
        { 144, "Pressure Floor", "Clean, dry sine weight below the factory floor.", 28001 },
        { 159, "Night Shift Siren", "Rising resonant warning tone with pitch instability.", 30356 },
        // Rows the program list and the sound rules name.
        { 1, "Unremembered Home", "A dark place that still feels familiar.", 127 },
        { 3, "Before The Sun", "Soft particles with a shorter, intimate gesture.", 367 },
        { 7, "Glass Language", "Low, rounded chimes answering in echoes.", 1013 },
        { 158, "Airlock Choir", "Hollow, suspended industrial chord.", 30199 },
    };

    for (const auto& c : cases)
    {
        // Every index in cases lies within 0 to 159, because presets is indexed here without any
        // clamp.
        const auto& preset = tsr::presets[static_cast<std::size_t> (c.index)];
        EXPECT_EQ (Text (preset.name), c.name) << c.index;
        EXPECT_EQ (Text (preset.description), c.description) << c.index;
        EXPECT_EQ (preset.seed, c.seed) << c.index;
    }
}

TEST (FactoryTable, TextsAreFilledNamesDistinctAndSeedsRiseFrom31To30356)
{
    // insert().second is false when the name is already present, which flags a duplicate.
    std::set<std::string> names;

    for (int i = 0; i < tsr::numPresets; ++i)
    {
        const auto& preset = tsr::presets[static_cast<std::size_t> (i)];
        // These asserts stop the test before empty() or the set insert reads through a null
        // pointer.
        ASSERT_NE (preset.name, nullptr) << i;
        ASSERT_NE (preset.description, nullptr) << i;
        EXPECT_FALSE (Text (preset.name).empty()) << i;
        EXPECT_FALSE (Text (preset.description).empty()) << i;
        EXPECT_TRUE (names.insert (preset.name).second) << "duplicate name at " << i;

        if (i > 0)
        {
            // Strictly rising seeds are also unique. Together with the front and back checks,
            // every seed lies between 31 and 30356.
            EXPECT_GT (preset.seed, tsr::presets[static_cast<std::size_t> (i - 1)].seed) << i;
        }
    }

    EXPECT_EQ (tsr::presets.front().seed, 31);
    EXPECT_EQ (tsr::presets.back().seed, 30356);
}
} // namespace
