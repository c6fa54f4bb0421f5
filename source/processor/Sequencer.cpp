#include "TessaronProcessor.h"

#include <cmath>

// The processor's side of the three rhythmic modes: which one plays in a
// block, when the sequence voice starts, stops or is retuned, and how the
// host's transport reaches the engine's step clock.

void TessaronProcessor::setAcidRun (bool run)
{
    hostRun = run;
    acidRunning = run;
    if (run)
    {
        previewHeld = false;
        sequenceReset = true;
    }
}

void TessaronProcessor::runSequencer (const tsr::Controls& c, bool restart, const HostPosition& host)
{
    const auto hostSync = c.sync && host.tempoValid && host.ppqValid;
    const auto acid = c.engine != 0 && (hostSync ? hostRun.load() && host.isPlaying : acidRunning.load());
    const auto slot = acid ? playBank.selected : -1;
    const auto root = playBank.root;
    const auto latched = loopLatch.load() && c.engine != 0 && c.pattern > 0;

    auto& sequenceVoice = engine.voices[tsr::Engine::sequenceVoice];
    loopThisBlock = false;

    if (latched && ! acid)
    {
        // The loop waits for the next note after a stop or a new choice.
        if (restart || slot != lastAcidSlot || c.pattern != lastPatternChoice)
            sequenceVoice.held = false;
        loopThisBlock = true;
        acidOff();
    }
    else if (latched && acid && ! restart && slot != lastAcidSlot)
    {
        sequenceVoice.held = false;
        followAcidPattern (slot);
        sequenceRoot = root;
        startSequenceVoice (sequenceRoot);
    }
    else if (! restart && slot == lastAcidSlot)
    {
        if (acid)
        {
            keepAcid (slot, root);
        }
        else
        {
            sequenceVoice.held = false;
            acidOff();
        }
    }
    else
    {
        sequenceVoice.held = false;
        if (acid)
            startAcid (slot, root);
        else
            acidOff();
    }

    lastAcidSlot = slot;
    lastBankRoot = root;
    lastPatternChoice = c.pattern;
    acidHostLocked = hostSync;
    acidActive = acid;
    acidThisBlock = acid;
}

void TessaronProcessor::acidOff() noexcept
{
    if (engine.acidPattern != nullptr)
    {
        engine.acidPattern = nullptr;
        engine.resetPatternClock();
    }
}

void TessaronProcessor::followAcidPattern (int slot) noexcept
{
    const auto* pattern = &playBank.patterns[static_cast<std::size_t> (slot)];
    if (engine.acidPattern != pattern)
    {
        engine.acidPattern = pattern;
        engine.resetPatternClock();
    }
}

void TessaronProcessor::startAcid (int slot, int root) noexcept
{
    followAcidPattern (slot);

    // A restart of the same slot and root keeps the MIDI transposition.
    if (slot != lastAcidSlot || root != lastBankRoot)
        sequenceRoot = root;

    startSequenceVoice (sequenceRoot);
}

void TessaronProcessor::keepAcid (int slot, int root) noexcept
{
    followAcidPattern (slot);
    auto& voice = engine.voices[tsr::Engine::sequenceVoice];

    if (root != lastBankRoot)
    {
        sequenceRoot = root;
        if (! voice.held)
        {
            startSequenceVoice (sequenceRoot);
        }
        else if (voice.quickEnvelope)
        {
            // A new root retunes the acid voice without restarting the steps.
            voice.note = root;
            voice.frequency = tsr::Engine::noteFrequency (root);
        }
    }
    else if (! voice.held)
    {
        // Lost its sound (a panic or an all-notes-off): start again.
        startSequenceVoice (sequenceRoot);
    }
}

void TessaronProcessor::startSequenceVoice (int note) noexcept
{
    // The sequence takes over: held, pedalled and previewed notes release.
    for (int v = 0; v < tsr::Engine::sequenceVoice; ++v)
    {
        auto& voice = engine.voices[static_cast<std::size_t> (v)];
        voice.held = false;
        voice.pedalExempt = true;
    }

    resetClockIfSilent();

    auto& voice = engine.voices[tsr::Engine::sequenceVoice];
    engine.startVoice (voice, note, 1, 0.82f);
    voice.pedalExempt = true;
    voice.quickEnvelope = true;
}

void TessaronProcessor::restartLoopVoice (int note, int channel, float velocity) noexcept
{
    resetClockIfSilent();

    auto& voice = engine.voices[tsr::Engine::sequenceVoice];
    engine.startVoice (voice, note, channel, velocity);
    voice.pedalExempt = true;
    voice.quickEnvelope = false;
}

void TessaronProcessor::setEngineClock (const tsr::Controls& w, const HostPosition& host, int numSamples) noexcept
{
    engine.wasPlaying = engine.hostPlaying;

    // The position an all-notes-off advances to can overflow even when the
    // host's own was finite.
    if (w.sync && host.isPlaying && host.ppqValid && host.tempoValid && std::isfinite (host.ppq))
    {
        engine.hostPlaying = true;
        engine.hostHasTempo = true;
        engine.tempo = juce::jlimit (30.0, 300.0, host.bpm);

        // The transport started or jumped.
        if (! engine.wasPlaying || std::abs (host.ppq - engine.nextQuarters) > 1.0e-6)
            engine.lastStep = tsr::Engine::noStep;

        engine.hostQuarters = host.ppq;
        engine.blockSample = 0;

        // Where the host will be at the next block: at its own tempo and rate,
        // not the clamped ones the clock plays at, or a host beyond 30..300 BPM
        // would look like a jump at every block and restart the step.
        const auto rate = getSampleRate() > 0.0 ? getSampleRate() : engine.clockRate;
        engine.nextQuarters = numSamples * host.bpm / (60.0 * rate) + host.ppq;
    }
    else if (w.sync && host.tempoValid)
    {
        engine.hostPlaying = false;
        engine.hostHasTempo = true;
        engine.tempo = juce::jlimit (30.0, 300.0, host.bpm);
    }
    else
    {
        engine.hostPlaying = false;
        engine.hostHasTempo = false;
        engine.tempo = juce::jlimit (30.0, 300.0, static_cast<double> (w.tempo));
    }
}

void TessaronProcessor::updatePreviewVoice() noexcept
{
    auto& preview = engine.voices[tsr::Engine::previewVoice];

    if (acidThisBlock)
    {
        preview.held = false;
    }
    else if (previewHeld.load() && engine.mode != 0 && ! preview.held)
    {
        resetClockIfSilent();

        // Channel 17 lies beyond MIDI, so no sustain pedal holds the audition note.
        engine.startVoice (preview, 60, 17, 0.75f);
    }
    else if (! previewHeld.load() && engine.mode != 0)
    {
        preview.held = false;
    }
}
