// What the standalone says when its audio device goes away or is missing at
// start; the round trip through a real JACK server is the StandaloneJack test.

#include "editor/DeviceWatch.h"

#include <gtest/gtest.h>

namespace
{
struct MessageCase
{
    const char* type;
    const char* device;
    const char* advice;
};

TEST (DeviceWatch, MessagesNameTheDeviceAndHowToGetItBack)
{
    const MessageCase cases[] {
        { "JACK", "system", "Start the JACK server, then choose its output under Options > Audio/MIDI Settings." },
        { "ALSA", "USB Audio CODEC", "When the device is there, choose it under Options > Audio/MIDI Settings." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        const auto named = juce::String (c.type) + " \"" + c.device + "\"";
        for (const auto& message : { deviceLostMessage (c.type, c.device), deviceMissingMessage (c.type, c.device) })
        {
            EXPECT_TRUE (message.contains (named)) << message;
            EXPECT_TRUE (message.contains ("without sound")) << message;
            EXPECT_TRUE (message.endsWith (c.advice)) << message;
        }
        EXPECT_TRUE (deviceLostMessage (c.type, c.device).contains ("went away"));
        EXPECT_TRUE (deviceMissingMessage (c.type, c.device).contains ("could not open"));
    }
}
} // namespace
