#include "processor/ParameterLayout.h"
#include "processor/TessaronProcessor.h"

#include "engine/Genome.h"
#include "engine/Wheels.h"
#include "library/FactoryTable.h"

namespace
{
constexpr int firstBreath = 96;
constexpr int maximumSeed = 65535;
} // namespace

void TessaronProcessor::newBranches()
{
    // Reseeding always leads into the current engine.
    if (controls().engine == 0)
        loadFactoryPreset (firstBreath, true);

    const auto old = controls().seed;
    auto seed = juce::Random::getSystemRandom().nextInt (maximumSeed) + 1;
    if (seed == old)
        seed = seed % maximumSeed + 1;

    setPhysical ("seed", static_cast<float> (seed), true);
}

bool TessaronProcessor::captureSound()
{
    const auto heard = tsr::applyWheels (controls(), pitchWheelDisplay.load(), modWheelDisplay.load());
    if (heard.engine == 0)
        return false;

    // The mutated genome becomes the new core, and the molecule returns to the
    // centre, where it now sits on the captured sound.
    const auto genes = tsr::genome (heard);
    for (std::size_t j = 0; j < genes.size(); ++j)
        setPhysical ("g" + juce::String (static_cast<int> (j)), genes[j], true);

    setPhysical ("x", 0.5f, true);
    setPhysical ("y", 0.5f, true);
    setPhysical ("factory", -1.0f, true);
    setPhysical ("seed", static_cast<float> ((heard.seed + 7918) % maximumSeed + 1), true);

    // The wheels' effect now lives in these parameters and must not be applied twice.
    setPhysical ("matter", heard.matter, true);
    setPhysical ("alien", heard.alien, true);
    setPhysical ("weird", heard.weird, true);
    setPhysical ("resonator", heard.resonator, true);
    setPhysical ("shatter", heard.shatter, true);
    setPhysical ("space", heard.space, true);
    setPhysical ("halo", heard.halo, true);
    setPhysical ("vibrato", heard.vibrato, true);

    wheelsResetRequested.exchange (true);
    pitchWheelDisplay.exchange (0.0f);
    modWheelDisplay.exchange (0.0f);

    updateHostDisplay (ChangeDetails().withProgramChanged (true));
    return true;
}

juce::String TessaronProcessor::soundName() const
{
    using P = kelo::parameterIds::Control;

    if (controlValues[P::engine]->load() < 0.5f)
        return "Legacy organism";

    const auto factoryIndex = static_cast<int> (controlValues[P::factory]->load());
    if (factoryIndex >= 0 && factoryIndex < numFactorySounds)
        return tsr::presets[static_cast<std::size_t> (factoryIndex)].name;

    return "Captured organism";
}
