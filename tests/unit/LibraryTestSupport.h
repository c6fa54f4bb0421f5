/*
 * Reads and writes tsr::Controls fields by parameter ID, through member-pointer tables and the
 * gene list, and pushes values through a parameter's own 0-to-1 conversion to predict what storing
 * them leaves. snapshot gathers the raw parameter values with the acid bank and the host-run flag,
 * and makeUnusual changes each of those parts, so a save and load can be compared with == in one
 * step. HostListener counts the notifications a host would receive, and ListeningHost ties its
 * registration to its own lifetime.
 */
#pragma once

// What the sound-library tests share: the record fields by parameter ID, the
// parameters' own snapping, a whole-patch snapshot and a host stand-in.

#include "processor/ParameterLayout.h"
#include "processor/TessaronProcessor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace kelotest
{
// Pairs a parameter ID with a pointer to a float member, so a single loop can read or write any
// such field by name.
struct FloatField
{
    const char* id;
    float tsr::Controls::*member;
};

// The same pairing for the int32 fields of the record.
struct IntField
{
    const char* id;
    std::int32_t tsr::Controls::*member;
};

// Sync and the genes are not in these tables; recordValue and setRecordValue handle them
// separately.
inline constexpr FloatField floatFields[] {
    { "x", &tsr::Controls::x }, { "y", &tsr::Controls::y }, { "matter", &tsr::Controls::matter },
    { "alien", &tsr::Controls::alien }, { "motion", &tsr::Controls::motion }, { "bloom", &tsr::Controls::bloom },
    { "space", &tsr::Controls::space }, { "gain", &tsr::Controls::gain }, { "depth", &tsr::Controls::depth },
    { "resonator", &tsr::Controls::resonator }, { "shatter", &tsr::Controls::shatter }, { "halo", &tsr::Controls::halo },
    { "weird", &tsr::Controls::weird }, { "acid", &tsr::Controls::acid }, { "stepGate", &tsr::Controls::stepGate },
    { "tempo", &tsr::Controls::tempo }, { "pitchDepth", &tsr::Controls::pitchDepth },
    { "modDepth", &tsr::Controls::modDepth }, { "vibrato", &tsr::Controls::vibrato },
};

inline constexpr IntField intFields[] {
    { "seed", &tsr::Controls::seed }, { "engine", &tsr::Controls::engine }, { "pattern", &tsr::Controls::pattern },
    { "chord", &tsr::Controls::chord }, { "pitchRoute", &tsr::Controls::pitchRoute },
    { "modRoute", &tsr::Controls::modRoute }, { "bendRange", &tsr::Controls::bendRange },
};

// Every parameter ID that names a field of the control record ("factory" does not).
inline juce::StringArray recordIds()
{
    juce::StringArray ids;
    // Control IDs come first, then gene IDs, in the order the layout lists them.
    for (const auto* id : kelo::parameterIds::controls)
        if (juce::String (id) != "factory")
            ids.add (id);
    for (const auto* id : kelo::parameterIds::genes)
        ids.add (id);
    return ids;
}

// Linear scan of the first numGenes gene IDs; the position doubles as the index into
// Controls::core, and -1 means the ID is not a gene.
inline int geneIndex (const juce::String& id)
{
    for (int j = 0; j < tsr::numGenes; ++j)
        if (id == kelo::parameterIds::genes[static_cast<std::size_t> (j)])
            return j;
    return -1;
}

// Lookup runs genes, sync (as 0 or 1), float fields, then int fields; an unknown ID fails the test
// but still returns 0 so the caller can go on.
inline float recordValue (const tsr::Controls& c, const juce::String& id)
{
    if (const auto j = geneIndex (id); j >= 0)
        return c.core[static_cast<std::size_t> (j)];
    if (id == "sync")
        return c.sync ? 1.0f : 0.0f;
    for (const auto& f : floatFields)
        if (id == f.id)
            return c.*f.member;
    for (const auto& f : intFields)
        if (id == f.id)
            return static_cast<float> (c.*f.member);
    ADD_FAILURE() << "no record field " << id;
    return 0.0f;
}

// Sync becomes true from 0.5 up, and int fields truncate toward zero (2.9 becomes 2); unknown IDs
// are ignored here without a failure.
inline void setRecordValue (tsr::Controls& c, const juce::String& id, float value)
{
    if (const auto j = geneIndex (id); j >= 0)
        c.core[static_cast<std::size_t> (j)] = value;
    else if (id == "sync")
        c.sync = value >= 0.5f;
    else
    {
        for (const auto& f : floatFields)
            if (id == f.id)
                c.*f.member = value;
        for (const auto& f : intFields)
            if (id == f.id)
                c.*f.member = static_cast<std::int32_t> (value);
    }
}

// The raw bit pattern distinguishes -0.0 from 0.0 and compares NaNs exactly, where float == does
// not.
inline std::uint32_t bitsOf (float v)
{
    std::uint32_t u = 0;
    std::memcpy (&u, &v, sizeof u);
    return u;
}

// Throwing rather than returning null makes a misspelt ID fail with its name.
inline juce::RangedAudioParameter& parameter (TessaronProcessor& processor, const juce::String& id)
{
    auto* p = processor.parameters.getParameter (id);
    if (p == nullptr)
        throw std::runtime_error ("no parameter " + id.toStdString());
    return *p;
}

// What a value becomes once a parameter has stored it: clamped and snapped.
inline float snapped (TessaronProcessor& processor, const juce::String& id, float value)
{
    auto& p = parameter (processor, id);
    // Converting to the normalised range clamps the value; converting back applies the parameter's
    // own snapping.
    return p.convertFrom0to1 (p.convertTo0to1 (value));
}

// The record as the parameters hold it after every field was written to them.
inline tsr::Controls snappedRecord (TessaronProcessor& processor, tsr::Controls c)
{
    for (const auto& id : recordIds())
        setRecordValue (c, id, snapped (processor, id, recordValue (c, id)));
    return c;
}

inline void set (TessaronProcessor& processor, const juce::String& id, float value)
{
    auto& p = parameter (processor, id);
    // setValueNotifyingHost takes a normalised value, so the plain value is converted first;
    // listeners such as HostListener see the change.
    p.setValueNotifyingHost (p.convertTo0to1 (value));
}

inline float raw (TessaronProcessor& processor, const juce::String& id)
{
    // The value in the parameter's own units, read from its atomic store.
    return processor.parameters.getRawParameterValue (id)->load();
}

// Everything a patch holds, for before-and-after comparisons.
struct PatchSnapshot
{
    std::vector<float> values; // raw values in the processor's parameter order
    tsr::AcidBank bank;
    bool hostRun = false;

    // Exact float equality: any rounding on a round trip counts as a difference.
    bool operator== (const PatchSnapshot& o) const { return values == o.values && bank == o.bank && hostRun == o.hostRun; }
};

inline PatchSnapshot snapshot (TessaronProcessor& processor)
{
    PatchSnapshot s;
    // Only ranged parameters contribute a value; any other parameter is skipped.
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            s.values.push_back (raw (processor, ranged->getParameterID()));
    s.bank = processor.getAcidBank();
    s.hostRun = processor.hostRun.load();
    return s;
}

// A patch far from the defaults: a factory sound, hand-moved knobs, an
// edited bank and the host-run switch on.
inline void makeUnusual (TessaronProcessor& processor)
{
    processor.loadFactoryPreset (57, false);
    set (processor, "gain", 0.31f);
    set (processor, "x", 0.83f);
    // A gene value with more digits than a float keeps, so any lossy round trip would move it.
    set (processor, "g7", 0.123456789f);
    set (processor, "tempo", 201.3f);
    set (processor, "chord", 2.0f);

    auto bank = processor.getAcidBank();
    bank.selected = 2;
    bank.root = 47;
    bank.patterns[1].length = 11;
    bank.patterns[3].swing = 37;
    bank.patterns[2].steps[9] = { -17, 33, true, false, true };
    processor.setAcidBank (bank);
    processor.hostRun = true;
}

// Stands in for a host: counts program changes and parameter notifications.
struct HostListener final : juce::AudioProcessorListener
{
    int programChanges = 0;
    int otherChanges = 0;
    std::vector<int> parameterIndices;

    // Indices are recorded in the order the notifications arrive, duplicates included.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { parameterIndices.push_back (index); }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        // Program changes are counted apart from every other kind of change.
        if (details.programChanged)
            ++programChanges;
        else
            ++otherChanges;
    }
};

// Registers a HostListener for the lifetime of the object.
struct ListeningHost
{
    // The processor must outlive this object, since the destructor removes the listener from it.
    explicit ListeningHost (TessaronProcessor& p) : processor (p) { processor.addListener (&listener); }
    ~ListeningHost() { processor.removeListener (&listener); }

    TessaronProcessor& processor;
    HostListener listener;
};
} // namespace kelotest
