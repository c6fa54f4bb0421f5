/*
 * Runs kelo-cli: main registers the verb commands plus --version and --help on a JUCE
 * ConsoleApplication, reads argv as UTF-8 where possible, and lets findAndRunCommand dispatch on
 * the first argument. Verbs are the commands whose option does not start with "-". They fill both
 * the help listing and the candidates offered for an unknown name. With no arguments at all, a
 * short usage goes to stderr and the status is badArguments.
 */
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

    // Each byte becomes the code point of the same value, which is its Latin-1 reading: 0xE9
    // becomes U+00E9. The u32string's terminating zero ends the UTF-32 text.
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
    // argv[0], the program's own path, is kept apart from the list, which holds argv[1] onward.
    return { argumentText (argv[0]), arguments };
}

// The verbs, each given as the first argument.
juce::StringArray verbs (const juce::ConsoleApplication& app)
{
    juce::StringArray names;
    for (const auto& command : app.getCommands())
        if (command.commandOption.isNotEmpty() && ! command.commandOption.startsWith ("-"))
            names.add (command.commandOption);
    return names;
}

void printCommand (const juce::ConsoleApplication::Command& command)
{
    std::cout << "  kelo-cli " << command.argumentDescription << "\n      " << command.shortDescription << "\n";
}

void printUsage (const juce::ConsoleApplication& app)
{
    std::cout << "kelo-cli " JucePlugin_VersionString " - the KELO synthesizer from the command line.\n\n"
                 "Usage:\n";

    for (const auto& command : app.getCommands())
        if (command.argumentDescription.isNotEmpty())
            printCommand (command);

    std::cout << std::flush;
}

// --help alone, or --help with one command for that command's options.
void help (const juce::ConsoleApplication& app, const juce::ArgumentList& args)
{
    // args still holds "--help" itself, so one entry means it was given alone. "--help render" has
    // two entries, with args[1] being "render".
    if (args.size() == 1)
        return printUsage (app);

    if (args.size() > 2)
        kelo::cli::failWith ("unexpected argument '" + args[2].text + "'", kelo::cli::badArguments);

    for (const auto& command : app.getCommands())
    {
        // Option-style names fail this test, so "--help --version" reaches failUnknownName.
        if (command.commandOption == args[1].text && ! command.commandOption.startsWith ("-"))
        {
            printCommand (command);
            std::cout << std::flush;
            return;
        }
    }

    kelo::cli::failUnknownName ("command", args[1].text, verbs (app));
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
    app.addCommand ({ "--version", "--version", "Prints the version", {}, [] (const juce::ArgumentList& args)
                      {
                          kelo::cli::checkOptions (args, {}, {});
                          std::cout << "kelo-cli " JucePlugin_VersionString << std::endl;
                      } });
    app.addCommand ({ "--help|-h", "--help [COMMAND]", "Prints this help, or one command's", {}, [&app] (const auto& args) { help (app, args); } });

    // An unknown verb is a bad argument.
    app.addDefaultCommand ({ "", "", "", "", [&app] (const juce::ArgumentList& args)
                             {
                                 auto candidates = verbs (app);
                                 candidates.addArray ({ "--help", "--version" });
                                 // args[0] is the first argument, the one no registered command
                                 // matched.
                                 kelo::cli::failUnknownName ("command", args[0].text, candidates);
                             } });

    const auto arguments = argumentList (argc, argv);

    // Nothing to do: the short usage, as a mistake.
    if (arguments.size() == 0)
    {
        std::cerr << "usage: kelo-cli " << verbs (app).joinIntoString ("|") << " [OPTIONS]\n"
                  << "       kelo-cli --help [COMMAND] | --version" << std::endl;
        return kelo::cli::badArguments;
    }

    // true makes the command option the first argument, and the returned value becomes the
    // process's exit status.
    return app.findAndRunCommand (arguments, true);
}
