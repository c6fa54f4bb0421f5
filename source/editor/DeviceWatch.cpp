#include "DeviceWatch.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <utility>

// JUCE's standalone window and its plug-in holder, which owns the device.
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace
{
constexpr int looksPerSecond = 4;

juce::String chooseAgain (const juce::String& typeName)
{
    return (typeName == "JACK" ? juce::String ("Start the JACK server, then choose its output")
                               : juce::String ("When the device is there, choose it"))
           + " under Options > Audio/MIDI Settings.";
}

void tell (const char* title, const juce::String& message)
{
    juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                      .withIconType (juce::MessageBoxIconType::WarningIcon)
                                      .withTitle (title)
                                      .withMessage (message)
                                      .withButton ("OK"),
                                  nullptr);
}
} // namespace

juce::String deviceLostMessage (const juce::String& typeName, const juce::String& deviceName)
{
    return "KELO's audio output went away: " + typeName + " \"" + deviceName + "\" stopped. "
           + "KELO keeps running, without sound.\n\n" + chooseAgain (typeName);
}

juce::String deviceMissingMessage (const juce::String& typeName, const juce::String& deviceName)
{
    return "KELO could not open its audio output, " + typeName + " \"" + deviceName + "\". "
           + "KELO runs without sound.\n\n" + chooseAgain (typeName);
}

DeviceWatch::DeviceWatch()
{
    startTimerHz (looksPerSecond);
}

DeviceWatch::~DeviceWatch()
{
    stopTimer();
}

// The device is opened before the window: without one, say which device the
// settings asked for. Without such a setting no device is the player's choice.
void DeviceWatch::firstLook (juce::StandalonePluginHolder& holder)
{
    if (holder.deviceManager.getCurrentAudioDevice() != nullptr || holder.settings == nullptr)
        return;

    if (const auto saved = holder.settings->getXmlValue ("audioSetup"))
    {
        const auto name = saved->getStringAttribute ("audioOutputDeviceName");
        if (name.isNotEmpty())
            tell (deviceMissingTitle, deviceMissingMessage (saved->getStringAttribute ("deviceType"), name));
    }
}

void DeviceWatch::timerCallback()
{
    auto* holder = juce::StandalonePluginHolder::getInstance();
    if (holder == nullptr)
        return;

    if (! std::exchange (looked, true))
        firstLook (*holder);

    auto& manager = holder->deviceManager;
    auto* device = manager.getCurrentAudioDevice();
    if (device != nullptr && device->isOpen() && device->isPlaying())
    {
        playingType = device->getTypeName();
        playingName = device->getName();
        return;
    }

    // No device at all is the player's choice (or a failed choice, which the
    // settings dialog reports itself).
    if (device == nullptr || playingType.isEmpty())
        return;

    const auto message = deviceLostMessage (playingType, playingName);
    playingType.clear();
    playingName.clear();

    // Closed, so that choosing the device again in the settings opens it
    // afresh rather than keeping the dead one.
    manager.closeAudioDevice();
    manager.sendChangeMessage();

    tell (deviceLostTitle, message);
}
