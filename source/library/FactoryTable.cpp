/*
 * Defines the two tables declared in FactoryTable.h: the 15 family names and the 160 factory rows,
 * each holding a name, a family, a description and a seed. Rows are grouped by family in the order
 * of categories, six rows for each of the first eight families and sixteen for each of the last
 * seven, which is what presetFamily and presetControls compute from the index alone. The seed is
 * the only number stored per row; presetControls passes it to makeCore and the builders, so
 * changing a seed changes that row's sound while its index and texts stay. In the later families
 * the seeds step evenly, 139 apart in Cinematic Alien, Metallic and Industrial, and 157 apart in
 * Low Industrial.
 */
#include "FactoryTable.h"

namespace tsr
{
// A name's position here is its family number, the value presetFamily returns. The first eight
// must stay in the row order of familyBases in FactorySounds.cpp, and each category string in
// presets must be spelled exactly as one of these entries.
const std::array<const char*, numCategories> categories {
    "Atmospheres", "Glass & Keys", "Bass & Growls", "Vocal & Organic", "Textures",
    "Pulses", "Plucks", "Alien FX", "Acid", "Stabs",
    "Psytrance Loops", "Cinematic Alien", "Metallic", "Industrial", "Low Industrial"
};

// Name, family, description, seed; the index is the sound's identity, so rows
// are only ever appended, never reordered.
const std::array<Preset, numPresets> presets {{
    // Atmospheres
    { "Born Of Light", "Atmospheres", "Warm light, slow breath, a wide open sky.", 31 }, // 0
    { "Unremembered Home", "Atmospheres", "A dark place that still feels familiar.", 127 }, // 1
    { "Hydrogen Sea", "Atmospheres", "Bright currents beneath a drifting surface.", 239 }, // 2
    { "Before The Sun", "Atmospheres", "Soft particles with a shorter, intimate gesture.", 367 }, // 3
    { "Opal Horizon", "Atmospheres", "A long shimmering horizon with slow motion.", 503 }, // 4
    { "Aurora Entity", "Atmospheres", "An almost living pad with a foreign edge.", 691 }, // 5

    // Glass & Keys
    { "Quartz Heartbeat", "Glass & Keys", "Crystalline FM with a resonant heart.", 811 }, // 6
    { "Glass Language", "Glass & Keys", "Low, rounded chimes answering in echoes.", 1013 }, // 7
    { "Ion Rain", "Glass & Keys", "Bright metallic droplets and electric detail.", 1231 }, // 8
    { "Satellite Chimes", "Glass & Keys", "Fast glass notes with a defined decay.", 1451 }, // 9
    { "Celestial Music Box", "Glass & Keys", "A suspended, gently detuned bell choir.", 1663 }, // 10
    { "Fractured Halo", "Glass & Keys", "Inharmonic glass split into strange fragments.", 1877 }, // 11

    // Bass & Growls
    { "Gravity Teeth", "Bass & Growls", "A resonant creature with a heavy fundamental.", 2081 }, // 12
    { "Subterranean", "Bass & Growls", "Dark pressure and tightly controlled space.", 2293 }, // 13
    { "Chrome Predator", "Bass & Growls", "Bright folded harmonics with metallic teeth.", 2503 }, // 14
    { "Pulse Organism", "Bass & Growls", "A short bass impulse with a speaking filter.", 2711 }, // 15
    { "Magnetic Spine", "Bass & Growls", "Wide animated bass with a slow tail.", 2927 }, // 16
    { "Event Horizon", "Bass & Growls", "Aggressive FM and a tearing resonator.", 3137 }, // 17

    // Vocal & Organic
    { "The Unspoken", "Vocal & Organic", "A synthetic vowel with a human memory.", 3347 }, // 18
    { "Mycelium Dream", "Vocal & Organic", "Muted organic formants under soft mist.", 3559 }, // 19
    { "Alien Lullaby", "Vocal & Organic", "Luminous vowels that seem to sing back.", 3769 }, // 20
    { "Breathing Stone", "Vocal & Organic", "A close, percussive whisper of resonance.", 3989 }, // 21
    { "Seraphim Signal", "Vocal & Organic", "A slow choir with suspended halo trails.", 4201 }, // 22
    { "Unknown Mother", "Vocal & Organic", "Unsettling vocal folds and metallic breath.", 4421 }, // 23

    // Textures
    { "Interstellar Dust", "Textures", "Soft noise and resonant grains of static.", 4637 }, // 24
    { "Vacuum Fossils", "Textures", "A dark, damped artifact from empty space.", 4847 }, // 25
    { "Meteor Skin", "Textures", "Brilliant noise and glassy particles.", 5059 }, // 26
    { "Quantum Pollen", "Textures", "Tiny bursts suspended inside a comb field.", 5273 }, // 27
    { "Nebula Weather", "Textures", "Slow noise clouds diffused into a halo.", 5483 }, // 28
    { "Broken Atmosphere", "Textures", "Rate-reduced fragments and unstable colour.", 5693 }, // 29

    // Pulses
    { "Pulsar Messenger", "Pulses", "A living amplitude pattern and stereo repeats.", 5903 }, // 30
    { "Dark Matter Clock", "Pulses", "A low, shaded pulse inside a deep orbit.", 6113 }, // 31
    { "Photonic Circuit", "Pulses", "Bright rhythmic detail with folded edges.", 6323 }, // 32
    { "Synaptic Spark", "Pulses", "Short notes with quick rhythmic motion.", 6539 }, // 33
    { "Binary Garden", "Pulses", "A wider, slower pulse carried by space.", 6751 }, // 34
    { "Hyperdrive Organ", "Pulses", "An insistent ring-modulated engine.", 6967 }, // 35

    // Plucks
    { "Relic Strings", "Plucks", "A tuned resonant pluck with a wooden memory.", 7187 }, // 36
    { "Moonbone", "Plucks", "A dark short string with a hollow centre.", 7393 }, // 37
    { "Starlight Harp", "Plucks", "Bright picked harmonics and crystal echoes.", 7603 }, // 38
    { "Microcosm", "Plucks", "Tiny dry notes made for close rhythmic play.", 7823 }, // 39
    { "Orbit Zither", "Plucks", "A delicate resonator with a long halo.", 8039 }, // 40
    { "Alien Koto", "Plucks", "A folded, inharmonic string from elsewhere.", 8243 }, // 41

    // Alien FX
    { "First Contact", "Alien FX", "A wide-spectrum organism with ring modulation.", 8461 }, // 42
    { "Black Star Nursery", "Alien FX", "A low resonant sound with a dark metallic throat.", 8669 }, // 43
    { "Unstable Portal", "Alien FX", "Brilliant FM, noise and chromatic pressure.", 8887 }, // 44
    { "Particle Collision", "Alien FX", "A fast, sharply shaped alien impact.", 9103 }, // 45
    { "Wormhole Memory", "Alien FX", "A spreading field of tuned and untuned fragments.", 9323 }, // 46
    { "Something Is Listening", "Alien FX", "The most extreme creature in the original library.", 9539 }, // 47

    // Acid
    { "Neural Acid", "Acid", "Resonant saw bass; mod wheel opens the tone.", 10009 }, // 48
    { "Chrome Spiral", "Acid", "Metallic acid pressure with tight envelope movement.", 10181 }, // 49
    { "Venom 303", "Acid", "Sharp nonlinear squelch and folded edges.", 10343 }, // 50
    { "Liquid Synapse", "Acid", "Fluid acid articulation with a short release.", 10513 }, // 51
    { "Alien Squelch", "Acid", "A stranger resonant throat with feedback colour.", 10687 }, // 52
    { "Goa Razor", "Acid", "Bright saw acid made for fast MIDI phrases.", 10853 }, // 53
    { "Rubber Prophet", "Acid", "Elastic resonant notes and animated harmonics.", 11027 }, // 54
    { "Psychic Corrosion", "Acid", "Heavy acid pressure on the edge of chaos.", 11197 }, // 55
    { "Chrome 303 Loop", "Acid", "Hold a root note for accented sixteen-step acid.", 11369 }, // 56
    { "Goa Slide Loop", "Acid", "Resting notes, octave slides and Goa intervals.", 11549 }, // 57
    { "Octave Razor Loop", "Acid", "An octave-driven acid sequence.", 11717 }, // 58
    { "Spiral Acid Loop", "Acid", "Ascending and falling minor acid gestures.", 11887 }, // 59
    { "Rubber Neuron Loop", "Acid", "Rubbery syncopated acid with gaps.", 12049 }, // 60
    { "Venom Steps Loop", "Acid", "Chromatic pressure and accented slides.", 12211 }, // 61
    { "Liquid Triplets Loop", "Acid", "A sixteen-step triplet acid cycle.", 12391 }, // 62
    { "Mind Coil Loop", "Acid", "Wide interval acid with living gaps.", 12553 }, // 63

    // Stabs
    { "Neon Stab", "Stabs", "Short minor chord with a punchy envelope.", 12721 }, // 64
    { "Alien Brass", "Stabs", "A suspended synthetic brass hit.", 12899 }, // 65
    { "Glass Jaw", "Stabs", "A bright dominant chord with sharp impact.", 13063 }, // 66
    { "Hyperdrive Chord", "Stabs", "A detuned minor stab for fast patterns.", 13229 }, // 67
    { "Dark Forest Hit", "Stabs", "A hollow suspended chord from the trees.", 13411 }, // 68
    { "Orbit Minor", "Stabs", "A seventh-coloured stab with echo space.", 13577 }, // 69
    { "Stellar Suspense", "Stabs", "A tight minor chord with alien motion.", 13751 }, // 70
    { "Psy Chord Blade", "Stabs", "A bright suspended blade of sound.", 13921 }, // 71
    { "Chrome Organ Hit", "Stabs", "Seventh chord folded into metallic colour.", 14087 }, // 72
    { "Quantum Brass", "Stabs", "Resonant minor brass with a strange edge.", 14251 }, // 73
    { "Fractal Stab", "Stabs", "A suspended chord under phase feedback.", 14431 }, // 74
    { "Neural Pressure", "Stabs", "A seventh stab with nervous harmonics.", 14591 }, // 75
    { "Acidic Chord", "Stabs", "Minor chord touched by nonlinear acid filtering.", 14759 }, // 76
    { "Binary Punch", "Stabs", "A short suspended electronic punch.", 14929 }, // 77
    { "Retro Future Hit", "Stabs", "Seventh chord with a retro alien character.", 15101 }, // 78
    { "Wormhole Stab", "Stabs", "A warped minor chord with a quick tail.", 15277 }, // 79

    // Psytrance Loops
    { "Rolling Entity", "Psytrance Loops", "Hold a note for a rolling psy phrase.", 15443 }, // 80
    { "Forest Ticks", "Psytrance Loops", "Syncopated insect-like notes and rests.", 15619 }, // 81
    { "Quantum Gallop", "Psytrance Loops", "An accented galloping pitch cycle.", 15791 }, // 82
    { "Psy Circuit", "Psytrance Loops", "A chord-coloured psychedelic circuit.", 15959 }, // 83
    { "Triplet Prism", "Psytrance Loops", "A sixteen-step triplet mutation loop.", 16127 }, // 84
    { "Insect Language", "Psytrance Loops", "Rests, octave jumps and synthetic chatter.", 16301 }, // 85
    { "Fractal Engine", "Psytrance Loops", "A rising interval machine with nonlinear tone.", 16477 }, // 86
    { "Darkprog Pulse", "Psytrance Loops", "A spaced dark-progressive rolling sequence.", 16649 }, // 87
    { "Alien Morse", "Psytrance Loops", "Gapped coded notes with a foreign voice.", 16811 }, // 88
    { "Hyperdimensional", "Psytrance Loops", "Large interval jumps across an unstable tone.", 16993 }, // 89
    { "Synaptic Cascade", "Psytrance Loops", "A cascading psychedelic note pattern.", 17159 }, // 90
    { "Warp Drive", "Psytrance Loops", "Octave pressure and slide into hyperspace.", 17327 }, // 91
    { "Bioluminescent", "Psytrance Loops", "A luminous minor sequence with alien feedback.", 17509 }, // 92
    { "Broken Euclid", "Psytrance Loops", "Irregular gaps inside a repeating cycle.", 17669 }, // 93
    { "Clockwork Shaman", "Psytrance Loops", "Accented triplet ritual with pitch slides.", 17839 }, // 94
    { "Event Spiral", "Psytrance Loops", "An extreme interval loop at the galaxy edge.", 18013 }, // 95

    // Cinematic Alien
    { "First Breath", "Cinematic Alien", "A slow living membrane with luminous air. Hold a chord.", 19001 }, // 96
    { "Black Amniotic", "Cinematic Alien", "A dark fluid drone and long formant diffusion.", 19140 }, // 97
    { "The Visitor", "Cinematic Alien", "An inharmonic presence emerging through resonant mist.", 19279 }, // 98
    { "Memory Of Skin", "Cinematic Alien", "An intimate synthetic choir stretching into liquid.", 19418 }, // 99
    { "Deep Vessel", "Cinematic Alien", "Low pressure, metallic breath and a suspended tail.", 19557 }, // 100
    { "Glass Womb", "Cinematic Alien", "Crystalline overtones inside a soft membrane.", 19696 }, // 101
    { "Signal Beneath", "Cinematic Alien", "A nervous transmission under slow moving fog.", 19835 }, // 102
    { "Organism Zero", "Cinematic Alien", "A spectral voice with unstable phase and wet formants.", 19974 }, // 103
    { "Cold Arrival", "Cinematic Alien", "A rising texture with icy ringing edges.", 20113 }, // 104
    { "Unborn Language", "Cinematic Alien", "A hollow vowel choir with drifting tension.", 20252 }, // 105
    { "Pressure Cathedral", "Cinematic Alien", "Resonant chambers with dark detuned motion.", 20391 }, // 106
    { "Silver Nerve", "Cinematic Alien", "Fine metallic threads emerging through diffuse light.", 20530 }, // 107
    { "Fever Bloom", "Cinematic Alien", "Warm disturbed harmonics opening into alien colour.", 20669 }, // 108
    { "Something Inside", "Cinematic Alien", "An internal pulse behind a thin shell of noise.", 20808 }, // 109
    { "After Human", "Cinematic Alien", "An eroded electronic choir and a long memory.", 20947 }, // 110
    { "Last Organ", "Cinematic Alien", "Deep suspended resonance and unstable vowels.", 21086 }, // 111

    // Metallic
    { "Mercury Teeth", "Metallic", "A sharp inharmonic metal strike with a resonant tail.", 22110 }, // 112
    { "Titanium Rain", "Metallic", "Quick bright droplets with scattered comb echoes.", 22249 }, // 113
    { "Bent Bell", "Metallic", "A detuned bell struck inside a narrow steel room.", 22388 }, // 114
    { "Chrome Tendon", "Metallic", "Plucked metal with elastic phase feedback.", 22527 }, // 115
    { "Steel Bloom", "Metallic", "A bowed sheet opening into slow metallic resonance.", 22666 }, // 116
    { "Oil Drum Ghost", "Metallic", "A hollow impact with a dark resonator.", 22805 }, // 117
    { "Shard Choir", "Metallic", "Glass-metal partials with a suspended voice.", 22944 }, // 118
    { "Magnetic Pins", "Metallic", "Tiny dry FM pins and controlled dissonance.", 23083 }, // 119
    { "Rust Halo", "Metallic", "A rough ringing plate with corroded digital edges.", 23222 }, // 120
    { "Liquid Anvil", "Metallic", "Heavy impact bent through a liquid throat.", 23361 }, // 121
    { "Nitinol", "Metallic", "A sustained wire changing shape under harmonic heat.", 23500 }, // 122
    { "Tungsten Moth", "Metallic", "Fast ringing wings with fine resonant shimmer.", 23639 }, // 123
    { "Steel Lung", "Metallic", "Bowed metal breathing through a hollow formant.", 23778 }, // 124
    { "Tin Ritual", "Metallic", "Short detuned hits in a strange room.", 23917 }, // 125
    { "Chrome Fracture", "Metallic", "A brittle metallic crack with digital fragments.", 24056 }, // 126
    { "Mercury Choir", "Metallic", "A sustained sheet of unstable silver harmonics.", 24195 }, // 127

    // Industrial
    { "Factory Heart", "Industrial", "Hold a root for a slow mechanical production pulse.", 25219 }, // 128
    { "Piston Memory", "Industrial", "Accented pneumatic notes and valve-like gaps.", 25358 }, // 129
    { "Hydraulic Ghost", "Industrial", "A sustained low hydraulic pressure drone.", 25497 }, // 130
    { "Assembly Fever", "Industrial", "A tightly gated line of interlocking metal notes.", 25636 }, // 131
    { "Concrete Siren", "Industrial", "A held warning voice with harsh upper edges.", 25775 }, // 132
    { "Broken Conveyor", "Industrial", "A damaged repeating machine with missing steps.", 25914 }, // 133
    { "Cold Turbine", "Industrial", "Continuous rotating harmonics with rough air.", 26053 }, // 134
    { "Weld Sparks", "Industrial", "Quick voltage hits with gritty resonant fragments.", 26192 }, // 135
    { "Boiler Entity", "Industrial", "Dark bubbling notes inside a pressure chamber.", 26331 }, // 136
    { "Valve Choir", "Industrial", "Sustained hollow pipes and inharmonic formants.", 26470 }, // 137
    { "Stamping Ritual", "Industrial", "A heavy triplet cycle of metallic strikes.", 26609 }, // 138
    { "Magnetic Foundry", "Industrial", "A warped phrase inside a resonant metal cavity.", 26748 }, // 139
    { "Iron Insects", "Industrial", "Gapped mechanical chatter at a nervous tempo.", 26887 }, // 140
    { "Exhaust Prayer", "Industrial", "Noise, steel vowels and long decaying pressure.", 27026 }, // 141
    { "Dead Shift", "Industrial", "Sparse coded notes in an empty factory.", 27165 }, // 142
    { "Machine Molt", "Industrial", "A broken triplet engine shedding digital fragments.", 27304 }, // 143

    // Low Industrial
    { "Pressure Floor", "Low Industrial", "Clean, dry sine weight below the factory floor.", 28001 }, // 144
    { "Carbon Piston", "Low Industrial", "Short compressed pulse with a firm low fundamental.", 28158 }, // 145
    { "Furnace Mouth", "Low Industrial", "Sustained, folded saw with a resonant throat.", 28315 }, // 146
    { "Lead Apron", "Low Industrial", "Soft low tape drone with a slow swell.", 28472 }, // 147
    { "Vacuum Ram", "Low Industrial", "Fast hollow metal strike with a gated tail.", 28629 }, // 148
    { "Black Lubricant", "Low Industrial", "Low resonant acid under a dry pulse.", 28786 }, // 149
    { "Rotary Crush", "Low Industrial", "Gritty motor drone with hard tremolo.", 28943 }, // 150
    { "Foundry Sleep", "Low Industrial", "Slow, dark ringing chamber.", 29100 }, // 151
    { "Scrap Relay", "Low Industrial", "Sparse mechanical loop with open gaps.", 29257 }, // 152
    { "Concrete Ratchet", "Low Industrial", "Fast ratcheting machine loop with metallic edges.", 29414 }, // 153
    { "Cold Hydraulic", "Low Industrial", "Long low pressure swell with a raspy top.", 29571 }, // 154
    { "Slag Hammer", "Low Industrial", "Dry, short folded hammer impact.", 29728 }, // 155
    { "Pump Station", "Low Industrial", "Slow syncopated sub pedal loop.", 29885 }, // 156
    { "Magnet Crawl", "Low Industrial", "Low FM groove with a ring-modulated edge.", 30042 }, // 157
    { "Airlock Choir", "Low Industrial", "Hollow, suspended industrial chord.", 30199 }, // 158
    { "Night Shift Siren", "Low Industrial", "Rising resonant warning tone with pitch instability.", 30356 }, // 159
}};
} // namespace tsr
