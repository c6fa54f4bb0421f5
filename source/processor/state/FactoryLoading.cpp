#include "processor/TessaronProcessor.h"

#include "library/FactorySounds.h"

void TessaronProcessor::loadFactoryPreset (int index, bool notifyHost)
{
    index = juce::jlimit (0, numFactorySounds - 1, index);
    const auto c = tsr::presetControls (index);

    sequenceReset.exchange (true);
    restoredProgram.exchange (-1);

    const auto write = [this] (const juce::String& id, float value) { setPhysical (id, value, false); };

    // Every parameter but "gain": the player's output level survives a load,
    // and sounding notes glide into the new sound.
    write ("x", c.x);
    write ("y", c.y);
    write ("seed", static_cast<float> (c.seed));
    write ("matter", c.matter);
    write ("alien", c.alien);
    write ("motion", c.motion);
    write ("bloom", c.bloom);
    write ("space", c.space);
    write ("depth", c.depth);
    write ("resonator", c.resonator);
    write ("shatter", c.shatter);
    write ("halo", c.halo);
    write ("engine", 1.0f);
    write ("factory", static_cast<float> (index));
    for (std::size_t j = 0; j < c.core.size(); ++j)
        write ("g" + juce::String (static_cast<int> (j)), c.core[j]);
    write ("weird", c.weird);
    write ("acid", c.acid);
    write ("chord", static_cast<float> (c.chord));
    write ("pattern", static_cast<float> (c.pattern));
    write ("tempo", c.tempo);
    write ("sync", c.sync ? 1.0f : 0.0f);
    write ("stepGate", c.stepGate);
    write ("pitchRoute", static_cast<float> (c.pitchRoute));
    write ("modRoute", static_cast<float> (c.modRoute));
    write ("bendRange", static_cast<float> (c.bendRange));
    write ("pitchDepth", c.pitchDepth);
    write ("modDepth", c.modDepth);
    write ("vibrato", c.vibrato);

    // The writes above raised the modified marker; a fresh load is unmodified.
    parametersChanged.exchange (false);

    if (notifyHost)
        updateHostDisplay (ChangeDetails().withProgramChanged (true));
}
