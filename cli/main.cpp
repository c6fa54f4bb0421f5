#include "Arguments.h"
#include "Commands.h"

#include <juce_events/juce_events.h>

#include <iostream>
#include <limits>
#include <string>

namespace
{
// JUCE reads every argv entry as Latin-1, which garbles UTF-8 paths and names.
// An entry that is not UTF-8 keeps that reading: no file could have its name.
juce::String argumentText (const char* text)
{
    if (juce::CharPointer_UTF8::isValidString (text, std::numeric_limits<int>::max()))
        return juce::String::fromUTF8 (text);

    std::u32string latin1;
    for (const auto* c = text; *c != 0; ++c)
        latin1.push_back (static_cast<unsigned char> (*c));
    return juce::String (juce::CharPointer_UTF32 (reinterpret_cast<const juce::juce_wchar*> (latin1.c_str())));
}

juce::ArgumentList argumentList (int argc, char** argv)
{
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (argumentText (argv[i]));
    return { argumentText (argv[0]), arguments };
}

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
    app.addCommand (kelo::cli::snapshotCommand());
    app.addVersionCommand ("--version", "kelo-cli " JucePlugin_VersionString);
    app.addCommand ({ "--help|-h", "--help", "Prints this help", {}, [&app] (const auto&) { printUsage (app); } });

    // Without arguments, print the help; an unknown verb is a bad argument.
    app.addDefaultCommand ({ "", "", "", "", [&app] (const juce::ArgumentList& args)
                             {
                                 if (args.size() > 0)
                                     kelo::cli::failUnknownName ("command", args[0].text, { "list", "info", "render", "snapshot", "--help", "--version" });
                                 printUsage (app);
                             } });

    return app.findAndRunCommand (argumentList (argc, argv), true);
}
