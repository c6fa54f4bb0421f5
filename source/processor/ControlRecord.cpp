#include "ParameterLayout.h"
#include "TessaronProcessor.h"

#include <cmath>

namespace
{
// Automation curves, buggy hosts and control-surface scripts do send NaN or
// an infinity, and the framework keeps what it is given. The sound reads such
// a value as the parameter's last finite one, so it never reaches the
// smoothers, the voices or the effects, whose state would keep it.
float finiteValue (const std::atomic<float>& value, std::atomic<float>& lastFinite) noexcept
{
    const auto v = value.load();
    if (std::isfinite (v))
    {
        lastFinite.store (v, std::memory_order_relaxed);
        return v;
    }
    return lastFinite.load (std::memory_order_relaxed);
}
} // namespace

tsr::Controls TessaronProcessor::controls() const noexcept
{
    using P = kelo::parameterIds::Control;

    const auto raw = [this] (P c)
    {
        const auto i = static_cast<std::size_t> (c);
        return finiteValue (*controlValues[i], lastFiniteControls[i]);
    };
    const auto whole = [&raw] (P c) { return static_cast<std::int32_t> (raw (c)); };

    tsr::Controls c;
    c.x = raw (P::x);
    c.y = raw (P::y);
    c.matter = raw (P::matter);
    c.alien = raw (P::alien);
    c.motion = raw (P::motion);
    c.bloom = raw (P::bloom);
    c.space = raw (P::space);
    c.gain = raw (P::gain);
    c.seed = whole (P::seed);
    c.depth = raw (P::depth);
    c.resonator = raw (P::resonator);
    c.shatter = raw (P::shatter);
    c.halo = raw (P::halo);
    c.engine = whole (P::engine);

    for (std::size_t j = 0; j < c.core.size(); ++j)
        c.core[j] = finiteValue (*geneValues[j], lastFiniteGenes[j]);

    c.weird = raw (P::weird);
    c.acid = raw (P::acid);
    c.chord = whole (P::chord);
    c.pattern = whole (P::pattern);
    c.tempo = raw (P::tempo);
    c.sync = raw (P::sync) >= 0.5f;
    c.stepGate = raw (P::stepGate);
    c.pitchRoute = whole (P::pitchRoute);
    c.modRoute = whole (P::modRoute);
    c.bendRange = whole (P::bendRange);
    c.pitchDepth = raw (P::pitchDepth);
    c.modDepth = raw (P::modDepth);
    c.vibrato = raw (P::vibrato);
    return c;
}

float TessaronProcessor::lastFiniteValue (const juce::String& id) const noexcept
{
    for (std::size_t i = 0; i < lastFiniteControls.size(); ++i)
        if (id == kelo::parameterIds::controls[i])
            return lastFiniteControls[i].load (std::memory_order_relaxed);

    for (std::size_t j = 0; j < lastFiniteGenes.size(); ++j)
        if (id == kelo::parameterIds::genes[j])
            return lastFiniteGenes[j].load (std::memory_order_relaxed);

    return 0.0f;
}
