#include "processor/TessaronProcessor.h"

#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    juce::ConsoleApplication app;
    app.addVersionCommand ("--version", "kelo-cli " JucePlugin_VersionString);
    app.addHelpCommand ("--help|-h", "kelo-cli: the KELO synthesizer from the command line.\n\n"
                                     "Usage: kelo-cli <command> [options]\n", true);
    return app.findAndRunCommand (argc, argv);
}
