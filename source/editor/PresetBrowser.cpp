#include "PresetBrowser.h"

// A placeholder with the browser's final interface, until the library page lands.
PresetBrowser::PresetBrowser (TessaronProcessor& p) : processor (p)
{
    setName ("presetBrowser");
}

void PresetBrowser::rebuild() {}
void PresetBrowser::selectCurrentSound() {}
int PresetBrowser::getNumRows() { return 0; }
void PresetBrowser::paintListBoxItem (int, juce::Graphics&, int, int, bool) {}
void PresetBrowser::selectedRowsChanged (int) {}
