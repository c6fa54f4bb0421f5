#include "ParameterSettings.h"

#include "Arguments.h"

namespace kelo::cli
{
namespace
{
bool isWholeNumbered (const juce::RangedAudioParameter& parameter)
{
    return dynamic_cast<const juce::AudioParameterInt*> (&parameter) != nullptr
           || dynamic_cast<const juce::AudioParameterChoice*> (&parameter) != nullptr;
}

juce::String number (float value) { return juce::String (value, 0, false); }

juce::StringArray settableIds (const juce::AudioProcessorValueTreeState& parameters)
{
    juce::StringArray ids;
    for (auto* parameter : parameters.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged != nullptr && ranged->getParameterID() != "factory")
            ids.add (ranged->getParameterID());
    return ids;
}
} // namespace

ParameterSetting parseSetting (const juce::AudioProcessorValueTreeState& parameters, const juce::String& assignment)
{
    const auto [id, text] = splitAssignment (assignment);

    // The factory number only records where a sound came from; setting it
    // would change nothing that plays.
    if (id == "factory")
        failWith ("a factory sound is chosen with --sound N, not --set factory", badArguments);

    auto* parameter = parameters.getParameter (id);
    if (parameter == nullptr)
        failUnknownName ("parameter", id, settableIds (parameters));

    const auto what = "the value of " + id;
    const auto range = parameter->getNormalisableRange();

    if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr)
    {
        const auto t = text.trim();
        if (t == "1" || t == "true")
            return { parameter, 1.0f };
        if (t == "0" || t == "false")
            return { parameter, 0.0f };
        failWith (what + " must be 0, 1, true or false, not '" + text + "'", badArguments);
    }

    if (isWholeNumbered (*parameter))
        return { parameter, static_cast<float> (parseInteger (text, what, static_cast<int> (range.start), static_cast<int> (range.end))) };

    const auto value = parseFloat (text, what);
    if (value < range.start || value > range.end)
        failWith (what + " must lie in " + number (range.start) + ".." + number (range.end) + ", not '" + text + "'", badArguments);
    return { parameter, value };
}

std::vector<ParameterSetting> parseSettings (const juce::AudioProcessorValueTreeState& parameters, const juce::ArgumentList& args)
{
    std::vector<ParameterSetting> settings;
    for (const auto& assignment : optionValues (args, "--set"))
        settings.push_back (parseSetting (parameters, assignment));
    return settings;
}

void applySettings (const std::vector<ParameterSetting>& settings)
{
    for (const auto& setting : settings)
        setting.parameter->setValueNotifyingHost (setting.parameter->convertTo0to1 (setting.value));
}

float parseWheel (const juce::String& text, const juce::String& option, float min, float max)
{
    const auto value = parseFloat (text, option);
    if (value < min || value > max)
        failWith (option + " must lie in " + number (min) + ".." + number (max) + ", not '" + text + "'", badArguments);
    return value;
}
} // namespace kelo::cli
