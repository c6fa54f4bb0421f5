// The window's look and feel: pill buttons and labels, living knobs.

#include "editor/LiquidLook.h"
#include "editor/Palette.h"
#include "editor/Properties.h"

#include <gtest/gtest.h>

namespace
{
// What `draw` paints over black, in an image of the component's size.
template <typename Draw>
juce::Image drawn (int width, int height, Draw&& draw)
{
    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics g (image);
    draw (g);
    return image;
}

TEST (LiquidLook, ButtonTextIsTwelveBoldOrEightBelowTheHeight)
{
    LiquidLook look;
    juce::TextButton button;
    for (const auto& [height, font] : { std::pair { 16, 8.0f }, std::pair { 19, 11.0f }, std::pair { 20, 12.0f }, std::pair { 28, 12.0f } })
    {
        EXPECT_FLOAT_EQ (look.getTextButtonFont (button, height).getHeight(), font) << height;
        EXPECT_TRUE (look.getTextButtonFont (button, height).isBold());
    }
}

TEST (LiquidLook, CaptionsAndValueBoxesAreDarkPills)
{
    LiquidLook look;
    const auto pill = juce::Colours::white.overlaidWith (juce::Colour (0xee080510));
    const auto isPill = [&pill] (juce::Colour c)
    {
        return std::abs (c.getRed() - pill.getRed()) <= 1 && std::abs (c.getGreen() - pill.getGreen()) <= 1
            && std::abs (c.getBlue() - pill.getBlue()) <= 1;
    };

    juce::Label caption;
    caption.setBounds (0, 0, 100, 20);
    caption.getProperties().set (properties::fluidLabel, true);
    const auto captionImage = drawn (100, 20, [&] (juce::Graphics& g) { g.fillAll (juce::Colours::white); look.drawLabel (g, caption); });
    EXPECT_TRUE (isPill (captionImage.getPixelAt (50, 10)));
    EXPECT_EQ (captionImage.getPixelAt (0, 0), juce::Colours::white); // outside the rounded end

    // A slider's value box is drawn the same way without the property.
    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow);
    auto* valueBox = dynamic_cast<juce::Label*> (knob.getChildComponent (0));
    ASSERT_NE (valueBox, nullptr);
    valueBox->setBounds (0, 0, 64, 19);
    valueBox->setText ({}, juce::dontSendNotification);
    const auto boxImage = drawn (64, 19, [&] (juce::Graphics& g) { g.fillAll (juce::Colours::white); look.drawLabel (g, *valueBox); });
    EXPECT_TRUE (isPill (boxImage.getPixelAt (32, 9)));

    // Any other label keeps the framework's drawing: no pill.
    juce::Label plain;
    plain.setBounds (0, 0, 100, 20);
    const auto plainImage = drawn (100, 20, [&] (juce::Graphics& g) { g.fillAll (juce::Colours::white); look.drawLabel (g, plain); });
    EXPECT_EQ (plainImage.getPixelAt (50, 10), juce::Colours::white);
}

TEST (LiquidLook, ADisabledPillDrawsItsTextAtFortyPercent)
{
    LiquidLook look;
    juce::Label caption ({}, "MMMMMMMM");
    caption.setBounds (0, 0, 120, 24);
    caption.setFont (juce::Font (18.0f, juce::Font::bold));
    caption.getProperties().set (properties::fluidLabel, true);

    const auto brightest = [&]
    {
        const auto image = drawn (120, 24, [&] (juce::Graphics& g) { look.drawLabel (g, caption); });
        int most = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                most = std::max (most, static_cast<int> (image.getPixelAt (x, y).getGreen()));
        return most;
    };

    EXPECT_GE (brightest(), 250);
    caption.setEnabled (false);
    EXPECT_NEAR (brightest(), 4 + 0.4 * (255 - 4), 4.0); // white at 0.4 over the pill
}

class Knob : public ::testing::Test
{
protected:
    // A 100 x 100 knob: its inner box is (9, 9, 82, 82), so its centre is
    // (50, 50) and r = 0.42 * 82.
    juce::Image draw (float position, std::optional<juce::Colour> accent)
    {
        juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        if (accent.has_value())
            slider.getProperties().set (properties::accent, static_cast<int> (accent->getARGB()));
        const auto rotary = slider.getRotaryParameters();
        return drawn (100, 100, [&] (juce::Graphics& g)
                      { look.drawRotarySlider (g, 0, 0, 100, 100, position, rotary.startAngleRadians, rotary.endAngleRadians, slider); });
    }

    [[nodiscard]] static juce::Colour at (const juce::Image& image, juce::Point<float> p)
    {
        return image.getPixelAt (juce::roundToInt (p.x), juce::roundToInt (p.y));
    }

    LiquidLook look;
    const juce::Point<float> centre { 50.0f, 50.0f };
    const float r = 0.42f * 82.0f;
    const juce::Slider::RotaryParameters rotary = juce::Slider().getRotaryParameters();
};

TEST_F (Knob, WithoutAnAccentShowsOnlyTheFillTheStrokeAndThePointer)
{
    const auto satellite = centre + juce::Point<float> (0.86f * r, 0.0f); // the first, at phase 0
    EXPECT_GT (at (draw (0.5f, palette::cyan), satellite).getGreen(), 100);

    const auto plain = draw (0.5f, std::nullopt);
    EXPECT_LT (at (plain, satellite).getGreen(), 16); // the dark fill alone
    EXPECT_LT (at (plain, centre).getGreen(), 16);    // no inner blob
}

TEST_F (Knob, AtPositionZeroTheArcIsEmptyAndThePointerAtTheStart)
{
    const auto start = rotary.startAngleRadians;
    const auto pointer = centre + juce::Point<float> (std::sin (start), -std::cos (start)) * (0.55f * r);
    const auto top = centre + juce::Point<float> (0.0f, -0.55f * r); // halfway round the arc

    const auto empty = draw (0.0f, palette::cyan);
    EXPECT_GT (at (empty, pointer).getRed(), 200);
    EXPECT_LT (at (empty, top).getGreen(), 60);
    // The inner blob at alpha 0.1 over the dark fill.
    EXPECT_NEAR (at (empty, centre).getGreen(), 0.1 * palette::cyan.getGreen(), 8.0);

    EXPECT_GT (at (draw (1.0f, palette::cyan), top).getGreen(), 150);
}

TEST (LiquidLook, APrimaryButtonIsLitEvenWhenOff)
{
    LiquidLook look;
    const auto outline = [&] (juce::TextButton& button)
    {
        button.setBounds (0, 0, 80, 28);
        const auto image = drawn (80, 28, [&] (juce::Graphics& g)
                                  { look.drawButtonBackground (g, button, juce::Colours::red, false, false); });
        return image.getPixelAt (40, 0).getGreen(); // the outline runs along y 0.6
    };

    juce::TextButton plain ("UNDO"), capture ("CAPTURE"), on ("PERFORM");
    capture.getProperties().set (properties::primary, true);
    on.setToggleState (true, juce::dontSendNotification);

    EXPECT_LT (outline (plain), 60);
    EXPECT_GT (outline (capture), 120);
    EXPECT_GT (outline (on), 120);
}
} // namespace
