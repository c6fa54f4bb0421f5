#include "Arguments.h"
#include "Commands.h"
#include "SoundFileInput.h"
#include "JsonText.h"
#include "ParameterSettings.h"

#include "engine/Genome.h"
#include "engine/Wheels.h"
#include "library/FactorySounds.h"
#include "library/FactoryTable.h"
#include "processor/TessaronProcessor.h"

#include <cstdio>
#include <functional>
#include <iostream>
#include <vector>

namespace kelo::cli
{
namespace
{
constexpr auto usage = "info (--sound N | --file PATH) [--set ID=VALUE]... [--pitch-wheel P] [--mod-wheel M] [--json]";

using Record = tsr::Controls;

// One scalar field of the control record, named by its parameter's ID.
struct Field
{
    const char* id;
    float Record::*real = nullptr;
    std::int32_t Record::*whole = nullptr;
    bool Record::*flag = nullptr;
};

// In record order, which is the printed order too.
const Field fields[] {
    { "x", &Record::x },
    { "y", &Record::y },
    { "matter", &Record::matter },
    { "alien", &Record::alien },
    { "motion", &Record::motion },
    { "bloom", &Record::bloom },
    { "space", &Record::space },
    { "gain", &Record::gain },
    { "seed", nullptr, &Record::seed },
    { "depth", &Record::depth },
    { "resonator", &Record::resonator },
    { "shatter", &Record::shatter },
    { "halo", &Record::halo },
    { "engine", nullptr, &Record::engine },
    { "weird", &Record::weird },
    { "acid", &Record::acid },
    { "stepGate", &Record::stepGate },
    { "tempo", &Record::tempo },
    { "pitchDepth", &Record::pitchDepth },
    { "modDepth", &Record::modDepth },
    { "vibrato", &Record::vibrato },
    { "pattern", nullptr, &Record::pattern },
    { "chord", nullptr, &Record::chord },
    { "pitchRoute", nullptr, &Record::pitchRoute },
    { "modRoute", nullptr, &Record::modRoute },
    { "bendRange", nullptr, &Record::bendRange },
    { "sync", nullptr, nullptr, &Record::sync },
};

juce::String geneId (int j) { return "g" + juce::String (j); }

// The sound described: where it came from and its control record.
struct Sound
{
    int index = -1; // -1 for a sound file
    juce::String name;
    juce::String family;
    juce::String description;
    std::int32_t seed = 0;
    Record controls;
};

Sound factorySound (const juce::String& text)
{
    const auto index = parseInteger (text, "--sound", 0, tsr::numPresets - 1);
    const auto& preset = tsr::presets[static_cast<std::size_t> (index)];
    return { index, preset.name, preset.category, preset.description, preset.seed, tsr::presetControls (index) };
}

// A file is described by what a processor makes of it, so the record shows
// the values as the parameters hold them after loading.
Sound fileSound (TessaronProcessor& processor, const juce::String& path)
{
    loadSoundFile (processor, path);
    const auto controls = processor.controls();
    return { -1, processor.soundName(), {}, {}, controls.seed, controls };
}

// One --set edit, checked against its parameter's range when read and
// applied to the record later as given: not snapped to the parameter's steps.
using Setting = std::function<void (Record&)>;

Setting recordSetting (const juce::AudioProcessorValueTreeState& parameters, const juce::String& assignment)
{
    const auto setting = parseSetting (parameters, assignment);
    const auto id = setting.parameter->getParameterID();
    const auto value = setting.value;

    for (int j = 0; j < tsr::numGenes; ++j)
        if (id == geneId (j))
            return [j, value] (Record& r) { r.core[static_cast<std::size_t> (j)] = value; };

    for (const auto& field : fields)
    {
        if (id != field.id)
            continue;
        if (field.real != nullptr)
            return [member = field.real, value] (Record& r) { r.*member = value; };
        if (field.whole != nullptr)
            return [member = field.whole, value] (Record& r) { r.*member = static_cast<std::int32_t> (value); };
        return [member = field.flag, value] (Record& r) { r.*member = value != 0.0f; };
    }

    jassertfalse; // every parameter but "factory" is a field of the record
    return [] (Record&) {};
}

float wheel (const juce::ArgumentList& args, const juce::String& option, float min)
{
    const auto text = optionValue (args, option);
    return text.has_value() ? parseWheel (*text, option, min, 1.0f) : 0.0f;
}

juce::String decimal (float value)
{
    char text[32] {};
    std::snprintf (text, sizeof text, "%.6f", static_cast<double> (value));
    return text;
}

juce::String valueText (const Record& record, const Field& field, bool forJson)
{
    if (field.real != nullptr)
        return forJson ? json::number (record.*field.real) : decimal (record.*field.real);
    if (field.whole != nullptr)
        return juce::String (record.*field.whole);
    return record.*field.flag ? (forJson ? "true" : "on") : (forJson ? "false" : "off");
}

juce::String jsonArray (const tsr::Genome& genes)
{
    juce::StringArray numbers;
    for (const auto g : genes)
        numbers.add (json::number (g));
    return "[" + numbers.joinIntoString (", ") + "]";
}

void printJson (const Sound& sound, const Record& record, const tsr::Genome& genome)
{
    std::cout << "{\n"
              << "  \"sound\": " << sound.index << ",\n"
              << "  \"name\": " << json::quoted (sound.name) << ",\n"
              << "  \"family\": " << json::quoted (sound.family) << ",\n"
              << "  \"description\": " << json::quoted (sound.description) << ",\n"
              << "  \"seed\": " << sound.seed << ",\n"
              << "  \"controls\": {\n";

    for (const auto& field : fields)
        std::cout << "    " << json::quoted (field.id) << ": " << valueText (record, field, true) << ",\n";

    std::cout << "    \"core\": " << jsonArray (record.core) << "\n"
              << "  },\n"
              << "  \"genome\": " << jsonArray (genome) << "\n"
              << "}\n";
}

juce::String column (const juce::String& text, int width) { return text.paddedRight (' ', width); }

void printTable (const Sound& sound, const Record& record, const tsr::Genome& genome)
{
    constexpr int width = 14;

    std::cout << column ("Sound", width) << (sound.index >= 0 ? juce::String (sound.index) + "  " : juce::String ("file  ")) << sound.name << "\n";
    if (sound.family.isNotEmpty())
        std::cout << column ("Family", width) << sound.family << "\n";
    if (sound.description.isNotEmpty())
        std::cout << column ("Description", width) << sound.description << "\n";
    std::cout << column ("Seed", width) << sound.seed << "\n\n";

    for (const auto& field : fields)
        std::cout << column (field.id, width) << valueText (record, field, false) << "\n";

    std::cout << "\n" << column ("Gene", width) << column ("Core", width) << "Genome\n";
    for (int j = 0; j < tsr::numGenes; ++j)
    {
        const auto index = static_cast<std::size_t> (j);
        std::cout << column (geneId (j), width) << column (decimal (record.core[index]), width) << decimal (genome[index]) << "\n";
    }
}

void info (const juce::ArgumentList& args)
{
    checkOptions (args, { "--json" }, { "--sound", "--file", "--set", "--pitch-wheel", "--mod-wheel" });
    checkAtMostOnce (args, { "--sound", "--file", "--pitch-wheel", "--mod-wheel", "--json" });

    const auto soundText = optionValue (args, "--sound");
    const auto fileText = optionValue (args, "--file");
    if (soundText.has_value() == fileText.has_value())
        failWith ("info needs exactly one of --sound N or --file PATH", badArguments);

    // Every argument is checked before a file is read, so a bad argument is
    // reported as such whatever the file holds.
    const auto pitchWheel = wheel (args, "--pitch-wheel", -1.0f);
    const auto modWheel = wheel (args, "--mod-wheel", 0.0f);
    TessaronProcessor processor;
    std::vector<Setting> settings;
    for (const auto& assignment : optionValues (args, "--set"))
        settings.push_back (recordSetting (processor.parameters, assignment));

    const auto sound = soundText.has_value() ? factorySound (*soundText) : fileSound (processor, *fileText);

    auto record = sound.controls;
    for (const auto& setting : settings)
        setting (record);

    record = tsr::applyWheels (record, pitchWheel, modWheel);
    const auto genome = tsr::genome (record);

    if (args.containsOption ("--json"))
        printJson (sound, record, genome);
    else
        printTable (sound, record, genome);

    std::cout << std::flush;
}
} // namespace

juce::ConsoleApplication::Command infoCommand()
{
    return { "info", usage,
             "Prints a sound's control record and genome, after --set edits and the wheels; --json for one JSON object",
             {}, info };
}
} // namespace kelo::cli
