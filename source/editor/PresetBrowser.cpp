/*
 * Lists the factory sounds, filtered by a family box and a text search. Each search or family
 * change runs rebuild, which refills rows with indices into tsr::presets and then reselects the
 * current "factory" sound while the updating flag is set. That flag keeps selectedRowsChanged from
 * passing the list's own selection to onChoose, so only a player's click reports a sound. The
 * browser is the list box's model and paints each row from rows.
 */
#include "PresetBrowser.h"

#include "Palette.h"

#include "library/FactoryTable.h"
#include "processor/TessaronProcessor.h"

#include <array>

namespace
{
// What a search looks through for each factory sound: its name, family and
// description, built once.
const std::array<juce::String, tsr::numPresets>& searchTexts()
{
    static const auto texts = []
    {
        std::array<juce::String, tsr::numPresets> t;
        for (int i = 0; i < tsr::numPresets; ++i)
        {
            const auto& preset = tsr::presets[static_cast<std::size_t> (i)];
            // The fields are joined with spaces, so a query can also match across the end of one
            // field and the start of the next.
            t[static_cast<std::size_t> (i)] = juce::String (preset.name) + " " + preset.category + " " + preset.description;
        }
        return t;
    }();
    return texts;
}
} // namespace

PresetBrowser::PresetBrowser (TessaronProcessor& p) : processor (p), list ("presetList", this)
{
    setName ("presetBrowser");

    searchBox.setName ("presetSearch");
    searchBox.setTextToShowWhenEmpty ("Search sounds...", palette::muted);

    familyBox.setName ("presetCategory");
    // Item id 1 is every family and family f gets id f + 2, because JUCE reserves id 0 for no
    // selection.
    familyBox.addItem ("All sound families", 1);
    for (int f = 0; f < tsr::numCategories; ++f)
        familyBox.addItem (tsr::categories[static_cast<std::size_t> (f)], f + 2);
    familyBox.setSelectedId (1, juce::dontSendNotification);

    // Row height 49 fits the row layout: the name at y 7 to 28 and the family at 29 to 44.
    list.setRowHeight (49);
    list.setOutlineThickness (0);
    list.setMultipleSelectionEnabled (false);

    countLabel.setName ("presetCount");
    countLabel.setFont (juce::Font (9.0f));
    countLabel.setColour (juce::Label::textColourId, palette::muted);

    addAndMakeVisible (searchBox);
    addAndMakeVisible (familyBox);
    addAndMakeVisible (list);
    addAndMakeVisible (countLabel);

    searchBox.onTextChange = [this] { rebuild(); };
    familyBox.onChange = [this] { rebuild(); };

    // Fills rows before the first paint, with every family shown and an empty query.
    rebuild();
}

void PresetBrowser::rebuild()
{
    rows.clearQuick();
    const auto query = searchBox.getText().trim();
    // "All sound families" (id 1) gives -1, which the family test below skips, so it keeps every
    // sound.
    const auto family = familyBox.getSelectedId() - 2;
    const auto& texts = searchTexts();

    for (int i = 0; i < tsr::numPresets; ++i)
    {
        if (family >= 0 && tsr::presetFamily (i) != family)
            continue;
        // A query trimmed to nothing matches everything; otherwise the match ignores case.
        if (query.isNotEmpty() && ! texts[static_cast<std::size_t> (i)].containsIgnoreCase (query))
            continue;
        rows.add (i);
    }

    // The list must learn the new row count before a row can be selected in it.
    list.updateContent();
    countLabel.setText (juce::String (rows.size()) + " SOUNDS   /   " + juce::String (tsr::numPresets) + " FACTORY",
                        juce::dontSendNotification);
    selectCurrentSound();
    list.repaint();
    repaint();
}

void PresetBrowser::selectCurrentSound()
{
    const juce::ScopedValueSetter<bool> choosing (updating, true);
    // Truncated toward zero; -1 (a sound of the player's own) is in no row.
    const auto factory = processor.parameters.getRawParameterValue ("factory")->load();
    // Gives -1 when the current sound was filtered out.
    const auto position = rows.indexOf (static_cast<int> (factory));

    // Selecting repaints the rows whose highlight changed, and only those.
    if (position < 0)
        list.deselectAllRows();
    else if (list.getSelectedRow() != position)
        list.selectRow (position);
}

int PresetBrowser::getNumRows() { return rows.size(); }

juce::Colour PresetBrowser::familyColour (int family) noexcept
{
    // Ten colours, some repeated; families past nine wrap around, and negative ones use the first.
    static const std::array<juce::Colour, 10> colours {
        palette::cyan, palette::violet, palette::amber, palette::pink, juce::Colour (0xff86c8ff),
        palette::cyan, palette::amber, palette::cyan, palette::pink, palette::violet,
    };
    return colours[static_cast<std::size_t> (juce::jmax (0, family) % 10)];
}

void PresetBrowser::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // The list can ask for rows outside the current filter's range; those are left blank.
    if (! juce::isPositiveAndBelow (row, rows.size()))
        return;

    const auto index = rows[row];
    const auto& preset = tsr::presets[static_cast<std::size_t> (index)];
    const auto colour = familyColour (tsr::presetFamily (index));

    if (selected)
    {
        g.setColour (colour.withAlpha (0.1f));
        g.fillRoundedRectangle (3.0f, 1.0f, static_cast<float> (width - 6), static_cast<float> (height - 3), 7.0f);
        g.setColour (colour);
        g.fillRoundedRectangle (3.0f, 8.0f, 2.0f, static_cast<float> (height - 16), 1.0f);
    }

    g.setColour (colour.withAlpha (selected ? 1.0f : 0.45f));
    g.fillEllipse (13.0f, 15.0f, 4.0f, 4.0f);

    g.setFont (juce::Font (12.0f, selected ? juce::Font::bold : juce::Font::plain));
    g.setColour (selected ? palette::text : palette::muted.brighter (0.25f));
    // The name may shrink to 80 % of its width before it is cut off.
    g.drawFittedText (preset.name, 24, 7, width - 30, 21, juce::Justification::centredLeft, 1, 0.8f);

    g.setFont (juce::Font (9.0f));
    g.setColour (palette::muted.withAlpha (0.7f));
    g.drawText (preset.category, 24, 29, width - 30, 15, juce::Justification::centredLeft, true);
}

void PresetBrowser::selectedRowsChanged (int lastRowSelected)
{
    // Ignores the reselection made by selectCurrentSound and deselections, which report -1.
    if (updating || lastRowSelected < 0)
        return;

    // onChoose receives the factory index from rows, not the list position.
    if (lastRowSelected < rows.size() && onChoose)
        onChoose (rows[lastRowSelected]);
}

void PresetBrowser::paint (juce::Graphics& g)
{
    const auto width = getWidth();
    g.setColour (palette::panel);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 12.0f);

    g.setColour (palette::text);
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    g.drawText ("SOUND LIBRARY", 16, 12, width - 32, 22, juce::Justification::centredLeft);

    g.setColour (palette::edge.withAlpha (0.6f));
    // The divider at y 113 falls between the family box, ending at 106, and the list, starting at
    // 122.
    g.drawHorizontalLine (113, 14.0f, static_cast<float> (width - 14));
}

void PresetBrowser::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();
    searchBox.setBounds (14, 43, width - 28, 28);
    familyBox.setBounds (14, 78, width - 28, 28);
    // The list ends 31 px above the bottom, leaving room for the count label at height - 27.
    list.setBounds (7, 122, width - 14, height - 153);
    countLabel.setBounds (13, height - 27, width - 26, 20);
}

void PresetBrowser::visibilityChanged()
{
    // The first selection is made while the library is closed and has no
    // size, and the player may have scrolled away before closing it: it
    // opens on the current sound.
    if (isVisible() && list.getSelectedRow() >= 0)
        list.scrollToEnsureRowIsOnscreen (list.getSelectedRow());
}
