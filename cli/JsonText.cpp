#include "JsonText.h"

#include <cmath>
#include <cstdio>

namespace kelo::cli::json
{
juce::String quoted (const juce::String& text)
{
    juce::String out ("\"");

    for (const auto c : text)
    {
        if (c == '"' || c == '\\')
            out << "\\" << juce::String::charToString (c);
        else if (c < 0x20)
            out << "\\u" << juce::String::toHexString (static_cast<int> (c)).paddedLeft ('0', 4);
        else
            out << juce::String::charToString (c);
    }

    return out + "\"";
}

juce::String number (float value)
{
    if (! std::isfinite (value))
        return "null";

    char text[32] {};
    std::snprintf (text, sizeof text, "%.9g", static_cast<double> (value));
    return text;
}
} // namespace kelo::cli::json
