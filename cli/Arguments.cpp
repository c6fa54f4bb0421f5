#include "Arguments.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kelo::cli
{
void failWith (const juce::String& message, ExitStatus status)
{
    juce::ConsoleApplication::fail ("kelo-cli: " + message, status);
    jassertfalse; // fail() never returns
    std::abort();
}

void checkOptions (const juce::ArgumentList& args, const juce::StringArray& flags, const juce::StringArray& withValue)
{
    // The first argument is the command itself.
    for (int i = 1; i < args.size(); ++i)
    {
        const auto& text = args[i].text;

        if (withValue.contains (text))
        {
            if (i + 1 >= args.size())
                failWith ("option " + text + " needs a value", badArguments);
            ++i;
        }
        else if (! flags.contains (text))
        {
            auto known = flags;
            known.addArray (withValue);
            if (text.startsWith ("-"))
                failUnknownName ("option", text, known);
            failWith ("unexpected argument '" + text + "'", badArguments);
        }
    }
}

std::optional<juce::String> optionValue (const juce::ArgumentList& args, const juce::String& option)
{
    for (int i = 1; i < args.size(); ++i)
    {
        if (args[i].text == option)
        {
            if (i + 1 >= args.size())
                failWith ("option " + option + " needs a value", badArguments);
            return args[i + 1].text;
        }
    }

    return std::nullopt;
}

juce::StringArray optionValues (const juce::ArgumentList& args, const juce::String& option)
{
    juce::StringArray values;
    for (int i = 1; i + 1 < args.size(); ++i)
        if (args[i].text == option)
            values.add (args[++i].text);
    return values;
}

double parseNumber (const juce::String& text, const juce::String& what)
{
    const auto trimmed = text.trim();
    const auto* start = trimmed.toRawUTF8();
    char* end = nullptr;
    const auto value = std::strtod (start, &end);

    if (trimmed.isEmpty() || end == start || *end != '\0' || ! std::isfinite (value))
        failWith (what + " must be a number, not '" + text + "'", badArguments);

    return value;
}

int parseInteger (const juce::String& text, const juce::String& what, int min, int max)
{
    const auto value = parseNumber (text, what);
    if (value != std::floor (value) || value < min || value > max)
        failWith (what + " must be a whole number from " + juce::String (min) + " to " + juce::String (max)
                      + ", not '" + text + "'",
                  badArguments);
    return static_cast<int> (value);
}

float parseFloat (const juce::String& text, const juce::String& what)
{
    const auto trimmed = text.trim();
    const auto* start = trimmed.toRawUTF8();
    char* end = nullptr;
    const auto value = std::strtof (start, &end);

    if (trimmed.isEmpty() || end == start || *end != '\0' || ! std::isfinite (value))
        failWith (what + " must be a number within single precision, not '" + text + "'", badArguments);

    return value;
}

void checkAtMostOnce (const juce::ArgumentList& args, const juce::StringArray& options)
{
    for (const auto& option : options)
    {
        int count = 0;
        for (int i = 1; i < args.size(); ++i)
            if (args[i].text == option)
                ++count;

        if (count > 1)
            failWith ("option " + option + " may be given only once", badArguments);
    }
}

std::pair<juce::String, juce::String> splitAssignment (const juce::String& text)
{
    const auto equals = text.indexOfChar ('=');
    if (equals <= 0)
        failWith ("expected ID=VALUE, not '" + text + "'", badArguments);
    return { text.substring (0, equals), text.substring (equals + 1) };
}

namespace
{
int editDistance (const juce::String& a, const juce::String& b)
{
    const auto n = static_cast<std::size_t> (b.length());
    std::vector<int> row (n + 1);
    for (std::size_t j = 0; j <= n; ++j)
        row[j] = static_cast<int> (j);

    for (int i = 1; i <= a.length(); ++i)
    {
        auto diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= n; ++j)
        {
            const auto above = row[j];
            const auto same = juce::CharacterFunctions::toLowerCase (a[i - 1])
                           == juce::CharacterFunctions::toLowerCase (b[static_cast<int> (j) - 1]);
            row[j] = std::min ({ row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1) });
            diagonal = above;
        }
    }

    return row[n];
}
} // namespace

juce::StringArray nearestNames (const juce::String& name, const juce::StringArray& candidates)
{
    std::vector<std::pair<int, juce::String>> scored;
    for (const auto& candidate : candidates)
        scored.emplace_back (editDistance (name, candidate), candidate);

    std::stable_sort (scored.begin(), scored.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });

    juce::StringArray nearest;
    for (const auto& [distance, candidate] : scored)
        if (nearest.size() < 3 && (nearest.isEmpty() || distance <= scored.front().first + 1))
            nearest.add (candidate);
    return nearest;
}

void failUnknownName (const juce::String& kind, const juce::String& name, const juce::StringArray& candidates)
{
    const auto nearest = nearestNames (name, candidates);
    failWith ("unknown " + kind + " '" + name + "'" + (nearest.isEmpty() ? juce::String() : "; did you mean " + nearest.joinIntoString (", ") + "?"),
              badArguments);
}
} // namespace kelo::cli
