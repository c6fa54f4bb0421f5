#include "Arguments.h"
#include "Commands.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
void printUsage (const juce::ConsoleApplication& app)
{
    std::cout << "kelo-cli " JucePlugin_VersionString " - the KELO synthesizer from the command line.\n\n"
                 "Usage:\n";

    for (const auto& command : app.getCommands())
        if (command.argumentDescription.isNotEmpty())
            std::cout << "  kelo-cli " << command.argumentDescription << "\n      " << command.shortDescription << "\n";

    std::cout << std::flush;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    juce::ConsoleApplication app;
    app.addCommand (kelo::cli::listCommand());
    app.addCommand (kelo::cli::infoCommand());
    app.addCommand (kelo::cli::renderCommand());
    app.addVersionCommand ("--version", "kelo-cli " JucePlugin_VersionString);
    app.addCommand ({ "--help|-h", "--help", "Prints this help", {}, [&app] (const auto&) { printUsage (app); } });

    // Without arguments, print the help; an unknown verb is a bad argument.
    app.addDefaultCommand ({ "", "", "", "", [&app] (const juce::ArgumentList& args)
                             {
                                 if (args.size() > 0)
                                     kelo::cli::failUnknownName ("command", args[0].text, { "list", "info", "render", "--help", "--version" });
                                 printUsage (app);
                             } });

    return app.findAndRunCommand (juce::ArgumentList (argc, argv), true);
}
