// The sound library panel: search and family filtering, the count line, the
// selection that follows the current sound without loading anything, and
// the family colour of each row.

#include "unit/ComponentSearch.h"
#include "unit/PanelTestSupport.h"

#include "editor/Palette.h"
#include "editor/PresetBrowser.h"
#include "library/FactoryTable.h"
#include "processor/TessaronProcessor.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct PresetBrowserTest : ::testing::Test
{
    PresetBrowserTest()
    {
        browser.setSize (260, 700);
        browser.onChoose = [this] (int index) { chosen.push_back (index); };
    }

    // What a keystroke does: new text, then the editor's change message,
    // which JUCE would post to the message loop.
    void type (const juce::String& text)
    {
        search.setText (text, false);
        search.onTextChange();
    }

    void chooseFamily (int id) { family.setSelectedId (id, juce::sendNotificationSync); }

    void setFactory (int index)
    {
        auto* p = processor.parameters.getParameter ("factory");
        p->setValueNotifyingHost (p->convertTo0to1 (static_cast<float> (index)));
    }

    [[nodiscard]] std::vector<int> rows() const
    {
        return { browser.getRows().begin(), browser.getRows().end() };
    }

    [[nodiscard]] static std::vector<int> range (int first, int last)
    {
        std::vector<int> r;
        for (int i = first; i <= last; ++i)
            r.push_back (i);
        return r;
    }

    [[nodiscard]] static int indexNamed (const char* name)
    {
        for (int i = 0; i < tsr::numPresets; ++i)
            if (juce::String (tsr::presets[static_cast<std::size_t> (i)].name) == name)
                return i;
        return -1;
    }

    TessaronProcessor processor;
    PresetBrowser browser { processor };
    juce::TextEditor& search = *findComponent<juce::TextEditor> (browser, "presetSearch");
    juce::ComboBox& family = *findComponent<juce::ComboBox> (browser, "presetCategory");
    juce::ListBox& list = *findComponent<juce::ListBox> (browser, "presetList");
    juce::Label& count = *findComponent<juce::Label> (browser, "presetCount");
    std::vector<int> chosen;
};

TEST_F (PresetBrowserTest, StartsWithEveryFactorySoundAndTheCountLine)
{
    EXPECT_EQ (rows(), range (0, 159));
    EXPECT_EQ (count.getText(), "160 SOUNDS   /   160 FACTORY");
    EXPECT_EQ (family.getNumItems(), 16);
    EXPECT_EQ (family.getItemText (0), "All sound families");
    EXPECT_EQ (family.getItemText (15), "Low Industrial");
    EXPECT_EQ (list.getRowHeight(), 49);
}

TEST_F (PresetBrowserTest, SearchLooksThroughNamesFamiliesAndDescriptionsInAnyCase)
{
    const auto neural = indexNamed ("Neural Acid");
    const auto acidic = indexNamed ("Acidic Chord");
    ASSERT_GE (neural, 0);
    ASSERT_GE (acidic, 0);

    std::vector<int> first;
    for (const auto* text : { "acid", "ACID", "aCiD" })
    {
        SCOPED_TRACE (text);
        type (text);
        const auto found = rows();

        for (int i = 48; i <= 63; ++i) // the "Acid" family
            EXPECT_NE (std::find (found.begin(), found.end(), i), found.end()) << i;
        EXPECT_NE (std::find (found.begin(), found.end(), acidic), found.end());
        EXPECT_NE (std::find (found.begin(), found.end(), neural), found.end());

        for (int i = 0; i < tsr::numPresets; ++i)
        {
            const auto& p = tsr::presets[static_cast<std::size_t> (i)];
            const auto mentions = (juce::String (p.name) + " " + p.category + " " + p.description).containsIgnoreCase ("acid");
            EXPECT_EQ (std::find (found.begin(), found.end(), i) != found.end(), mentions) << i;
        }

        if (first.empty())
            first = found;
        EXPECT_EQ (found, first);
        EXPECT_TRUE (count.getText().startsWith (juce::String (static_cast<int> (found.size())) + " SOUNDS"));
    }
}

TEST_F (PresetBrowserTest, SurroundingSpacesAreIgnoredInnerSpacesKept)
{
    type ("glass");
    const auto bare = rows();
    ASSERT_FALSE (bare.empty());

    type ("  glass  ");
    EXPECT_EQ (rows(), bare);

    type ("glass keys"); // no sound says that, though "Glass & Keys" is a family
    EXPECT_TRUE (rows().empty());
}

TEST_F (PresetBrowserTest, AFamilyAloneAndWithASearch)
{
    chooseFamily (11); // "Stabs"
    EXPECT_EQ (rows(), range (64, 79));
    EXPECT_TRUE (count.getText().startsWith ("16 SOUNDS"));

    type ("minor");
    EXPECT_EQ (rows(), (std::vector<int> { 64, 67, 69, 70, 73, 76, 79 }));

    chooseFamily (1);
    EXPECT_GT (rows().size(), 7u); // "minor" outside the stabs too
}

TEST_F (PresetBrowserTest, ASearchThatMatchesNothingShowsNothingAndSelectsNothing)
{
    setFactory (12);
    browser.rebuild();
    ASSERT_EQ (list.getSelectedRow(), 12);

    type ("zzqx");
    EXPECT_TRUE (rows().empty());
    EXPECT_TRUE (count.getText().startsWith ("0 SOUNDS   /   160"));
    EXPECT_EQ (list.getNumSelectedRows(), 0);
    EXPECT_TRUE (chosen.empty());
}

TEST_F (PresetBrowserTest, TheSelectionFollowsTheSoundAndNeverLoadsOne)
{
    setFactory (70);
    browser.selectCurrentSound();
    EXPECT_EQ (list.getSelectedRow(), 70);

    // Narrowing the list moves the highlight to the sound's new row.
    chooseFamily (11);
    EXPECT_EQ (list.getSelectedRow(), 70 - 64);
    type ("Stellar");
    EXPECT_EQ (list.getSelectedRow(), 0);

    // A captured sound is in no row.
    setFactory (-1);
    browser.selectCurrentSound();
    EXPECT_EQ (list.getNumSelectedRows(), 0);
    type ("");
    chooseFamily (1);
    EXPECT_EQ (list.getNumSelectedRows(), 0);

    EXPECT_TRUE (chosen.empty());
}

TEST_F (PresetBrowserTest, ThePlayersPickReportsTheFactoryIndexOfTheRow)
{
    chooseFamily (10); // "Acid"
    list.selectRow (3); // as a click does
    EXPECT_EQ (chosen, std::vector<int> { 51 });
}

TEST_F (PresetBrowserTest, RowsAreMarkedWithTheirFamilyColour)
{
    struct Case
    {
        int familyId;
        juce::Colour colour;
    };

    for (const auto& c : { Case { 10, palette::pink }, Case { 16, juce::Colour (0xff86c8ff) }, Case { 2, palette::cyan } })
    {
        SCOPED_TRACE (c.familyId);
        chooseFamily (c.familyId);

        for (const auto selected : { true, false })
        {
            juce::Image row (juce::Image::ARGB, 240, 49, true);
            juce::Graphics g (row);
            browser.paintListBoxItem (0, g, 240, 49, selected);

            // The middle of the family dot: full colour when selected, 0.45 otherwise.
            EXPECT_TRUE (kelotest::closeColours (row.getPixelAt (15, 17), c.colour.withAlpha (selected ? 1.0f : 0.45f)));
        }
    }
}
} // namespace
