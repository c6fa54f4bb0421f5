#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{
class StandalonePluginHolder;
}

// The standalone application's audio device can stop under the instrument (a
// JACK server that quits, an interface that is unplugged), or be missing when
// the application starts (JACK chosen, no server running). JUCE's standalone
// window then stays silent without a word; this watch tells the player.
class DeviceWatch final : private juce::Timer
{
public:
    DeviceWatch();
    ~DeviceWatch() override;

private:
    void timerCallback() override;
    void firstLook (juce::StandalonePluginHolder& holder);

    bool looked = false;
    // The device that played at the last look ("JACK", "system"); empty when
    // none has played since the last loss.
    juce::String playingType, playingName;

    JUCE_DECLARE_NON_COPYABLE (DeviceWatch)
};

inline constexpr const char* deviceLostTitle = "Audio device lost";
inline constexpr const char* deviceMissingTitle = "Audio device missing";

// What the message boxes say about a device of `typeName` ("JACK", "ALSA")
// called `deviceName` that went away while it played, or that could not be
// opened at start.
[[nodiscard]] juce::String deviceLostMessage (const juce::String& typeName, const juce::String& deviceName);
[[nodiscard]] juce::String deviceMissingMessage (const juce::String& typeName, const juce::String& deviceName);
