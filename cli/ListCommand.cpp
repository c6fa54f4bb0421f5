#include "Arguments.h"
#include "Commands.h"
#include "JsonText.h"

#include "library/FactoryTable.h"

#include <iostream>

namespace kelo::cli
{
namespace
{
void printTable()
{
    for (int i = 0; i < tsr::numPresets; ++i)
    {
        const auto& preset = tsr::presets[static_cast<std::size_t> (i)];
        std::cout << i << '\t' << preset.category << '\t' << preset.name << '\n';
    }
}

void printJson()
{
    std::cout << "[\n";

    for (int i = 0; i < tsr::numPresets; ++i)
    {
        const auto& preset = tsr::presets[static_cast<std::size_t> (i)];
        std::cout << "  {\"sound\": " << i
                  << ", \"name\": " << json::quoted (preset.name)
                  << ", \"family\": " << json::quoted (preset.category)
                  << ", \"description\": " << json::quoted (preset.description)
                  << ", \"seed\": " << preset.seed << "}"
                  << (i + 1 < tsr::numPresets ? ",\n" : "\n");
    }

    std::cout << "]\n";
}

void list (const juce::ArgumentList& args)
{
    checkOptions (args, { "--json" }, {});
    checkAtMostOnce (args, { "--json" });

    if (args.containsOption ("--json"))
        printJson();
    else
        printTable();

    std::cout << std::flush;
}
} // namespace

juce::ConsoleApplication::Command listCommand()
{
    return { "list", "list [--json]", "Lists the 160 factory sounds: number, family and name, or JSON with descriptions and seeds", {}, list };
}
} // namespace kelo::cli
