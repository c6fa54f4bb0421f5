// The liquid mutation field: its square, the species and mutation it shows,
// what a press, a drag and a double click write, the gestures a host sees,
// the audition preview and the animation timer.

#include "EditorTestSupport.h"

#include "editor/LiquidField.h"

#include <gtest/gtest.h>

namespace
{
using kelotest::MouseGesture;

TEST (FieldSquare, FitsBetweenTheHeaderAndTheEffectRow)
{
    const auto open = tsrui::fieldSquare (1280.0f, 860.0f, false);
    EXPECT_FLOAT_EQ (open.side, 496.0f); // the available width, 870.4, is not the limit
    EXPECT_FLOAT_EQ (open.centre.x, 640.0f);
    EXPECT_FLOAT_EQ (open.centre.y, 390.0f);
    EXPECT_FLOAT_EQ (open.origin.x, 392.0f);
    EXPECT_FLOAT_EQ (open.origin.y, 142.0f);

    const auto keys = tsrui::fieldSquare (1280.0f, 860.0f, true);
    EXPECT_FLOAT_EQ (keys.side, 424.0f);
    EXPECT_FLOAT_EQ (keys.centre.y, 354.0f);

    // Narrow windows reserve 250 below; no room at all still leaves a square of 1.
    EXPECT_FLOAT_EQ (tsrui::fieldSquare (900.0f, 650.0f, false).side, 258.0f);
    EXPECT_FLOAT_EQ (tsrui::fieldSquare (100.0f, 100.0f, false).side, 1.0f);
}

TEST (FieldFrames, RepaintAroundACoveredPartAndUnderItOnceASecond)
{
    const juce::Rectangle<int> field (0, 0, 1280, 860), covered (190, 165, 900, 496);

    EXPECT_EQ (tsrui::LiquidField::frameArea (field, {}, false).getBounds(), field);
    EXPECT_TRUE (tsrui::LiquidField::frameArea (field, covered, true).containsRectangle (field));

    const auto around = tsrui::LiquidField::frameArea (field, covered, false);
    EXPECT_FALSE (around.intersectsRectangle (covered));
    EXPECT_EQ (around.getBounds(), field);
    juce::RectangleList<int> whole (around);
    whole.add (covered);
    EXPECT_TRUE (whole.containsRectangle (field)); // nothing else is left out
    EXPECT_EQ (tsrui::LiquidField::framesBetweenCoveredRepaints, 24);
}

TEST (FieldSpecies, FollowTheRingClockwiseFromTheTop)
{
    const struct
    {
        float x, y;
        int species;
        const char* name;
    } cases[] { { 1.0f, 0.5f, 2, "VENOM" }, { 0.5f, 0.0f, 0, "MEMBRANE" }, { 0.0f, 0.5f, 6, "ALLOY" },
                { 0.9f, 0.1f, 1, "GLASS" }, { 0.5f, 1.0f, 4, "SPORE" }, { 0.1f, 0.1f, 7, "HYBRID" } };

    for (const auto& c : cases)
    {
        EXPECT_EQ (tsrui::speciesAt (c.x, c.y), c.species) << c.x << ", " << c.y;
        EXPECT_EQ (tsrui::LiquidField::species (c.species), c.name);
    }
}

TEST (FieldCaption, ReadsCoreMutationOrLegacy)
{
    tsr::Controls w;
    EXPECT_EQ (tsrui::fieldCaption (w), "CORE ORGANISM");

    // Mutation reaches the depth 0.39 from the centre.
    w.x = 0.5f + 0.39f;
    w.depth = 0.8f;
    EXPECT_FLOAT_EQ (tsrui::mutationOf (w), 0.8f);
    EXPECT_EQ (tsrui::fieldCaption (w), "VENOM  /  80% MUTATION");

    w.x = 0.5f;
    w.y = 0.5f - 0.1f;
    w.depth = 1.0f;
    EXPECT_EQ (tsrui::fieldCaption (w), "MEMBRANE  /  " + juce::String (juce::roundToInt (100.0 * std::pow (0.1 / 0.39, 0.72))) + "% MUTATION");

    w.engine = 0;
    EXPECT_EQ (tsrui::fieldCaption (w), "LEGACY SOUND");
}

class Field : public ::testing::Test
{
protected:
    Field() { open.set ("x", 0.2f); }

    // A press and release at one place.
    void click (juce::Point<float> at) { MouseGesture (field, at).releaseAt (at); }

    // A lone event, for what the window sends outside a press.
    [[nodiscard]] juce::MouseEvent event (juce::Point<float> at) { return kelotest::mouseEvent (field, at, at); }

    kelotest::OpenEditor open;
    tsrui::LiquidField& field = open.find<tsrui::LiquidField> ("molecules");
    const juce::Point<float> centre { 640.0f, 390.0f }; // of the square in the opening window
};

TEST_F (Field, APressAtTheCentreMovesToTheCore)
{
    MouseGesture press (field, centre);
    EXPECT_FLOAT_EQ (open.value ("x"), 0.5f);
    EXPECT_FLOAT_EQ (open.value ("y"), 0.5f);
    press.releaseAt (centre);

    const auto handler = field.createAccessibilityHandler();
    EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(), "CORE ORGANISM");
}

TEST_F (Field, APressOutsideTheSquareClampsToItsEdge)
{
    MouseGesture press (field, { 100.0f, 390.0f });
    EXPECT_FLOAT_EQ (open.value ("x"), 0.0f);
    press.dragTo ({ 1200.0f, 20.0f });
    EXPECT_FLOAT_EQ (open.value ("x"), 1.0f);
    EXPECT_FLOAT_EQ (open.value ("y"), 0.0f);
    press.releaseAt ({ 1200.0f, 20.0f });
}

TEST_F (Field, ShiftDragsFinelyFromWhereTheMoleculeWas)
{
    // 1280 x 864 gives a square of side 500.
    open.editor->setSize (1280, 864);
    ASSERT_FLOAT_EQ (tsrui::fieldSquare (1280.0f, 864.0f, false).side, 500.0f);

    MouseGesture press (field, { 300.0f, 300.0f }, juce::ModifierKeys::shiftModifier);
    EXPECT_FLOAT_EQ (open.value ("x"), 0.2f); // a Shift press does not jump

    press.dragTo ({ 400.0f, 300.0f });
    EXPECT_NEAR (open.value ("x"), 0.23f, 1.0e-6f);
    EXPECT_FLOAT_EQ (open.value ("y"), 0.5f);
    press.releaseAt ({ 400.0f, 300.0f });
}

TEST_F (Field, ADragIsOneGesturePerCoordinate)
{
    kelotest::GestureCounter x (open.processor, "x"), y (open.processor, "y");
    MouseGesture press (field, centre);
    for (int step = 1; step <= 5; ++step)
        press.dragTo (centre + juce::Point<float> (10.0f * static_cast<float> (step), 0.0f));
    EXPECT_EQ (x.begins, 1);
    EXPECT_EQ (x.ends, 0);
    press.releaseAt (centre);

    for (const auto* counter : { &x, &y })
    {
        EXPECT_EQ (counter->begins, 1);
        EXPECT_EQ (counter->ends, 1);
    }

    // A double click writes the core in gestures of its own.
    field.mouseDoubleClick (event (centre));
    EXPECT_EQ (x.begins, 2);
    EXPECT_EQ (x.ends, 2);
    EXPECT_EQ (y.begins, 2);
    EXPECT_EQ (y.ends, 2);
    EXPECT_FLOAT_EQ (open.value ("x"), 0.5f);
}

TEST_F (Field, APressAuditionsOnlyWhenNothingElseSounds)
{
    MouseGesture press (field, centre);
    EXPECT_TRUE (open.processor.previewHeld.load());
    press.releaseAt (centre);
    EXPECT_FALSE (open.processor.previewHeld.load());

    const struct
    {
        const char* what;
        std::function<void()> arrange;
    } silentCases[] {
        { "audition off", [this] { field.setAuditionEnabled (false); } },
        { "a voice already sounding", [this] { open.processor.activeVoiceCount = 1; } },
        { "a legacy sound", [this] { open.set ("engine", 0.0f); } },
    };

    for (const auto& c : silentCases)
    {
        SCOPED_TRACE (c.what);
        c.arrange();
        MouseGesture silent (field, centre);
        EXPECT_FALSE (open.processor.previewHeld.load());
        silent.releaseAt (centre);

        field.setAuditionEnabled (true);
        open.processor.activeVoiceCount = 0;
        open.set ("engine", 1.0f);
    }
}

TEST_F (Field, AReleaseNeverStopsAPreviewItDidNotRaise)
{
    open.processor.activeVoiceCount = 2;
    open.processor.previewHeld = true; // held by someone else
    click (centre);
    EXPECT_TRUE (open.processor.previewHeld.load());
}

TEST_F (Field, EveryReleaseHandsFocusBack)
{
    int releases = 0;
    field.onRelease = [&releases] { ++releases; };
    click (centre);
    field.mouseUp (event (centre)); // a release without a press
    EXPECT_EQ (releases, 2);
}

TEST (FieldMotion, EnergyRisesFastFallsSlowlyAndSpeedsThePhase)
{
    tsr::Controls w;
    w.motion = 0.0f;
    w.weird = 0.0f;

    // A quiet sound: the phase still flows at 0.3 a second.
    auto motion = tsrui::nextFrame ({}, w, 0.0f);
    EXPECT_FLOAT_EQ (motion.energy, 0.0f);
    EXPECT_DOUBLE_EQ (motion.phase, static_cast<double> (0.3f * 0.0416666679f));

    // A peak of 1/9 or more is full energy, reached at 48 % a frame...
    motion = tsrui::nextFrame ({}, w, 0.5f);
    EXPECT_FLOAT_EQ (motion.energy, 0.48f);
    // ...and left at 15 % a frame.
    EXPECT_FLOAT_EQ (tsrui::nextFrame ({ 0.0, 1.0f }, w, 0.0f).energy, 0.85f);

    w.motion = 1.0f;
    w.weird = 1.0f;
    EXPECT_DOUBLE_EQ (tsrui::nextFrame ({ 10.0, 1.0f }, w, 1.0f).phase, 10.0 + static_cast<double> ((0.75f + 0.3f + 0.55f + 0.6f) * 0.0416666679f));
}

// An editor that is not on screen costs nothing: its field's timer returns.
TEST_F (Field, HoldsItsMotionWhileNotShowing)
{
    open.processor.outputPeak = 1.0f;
    field.setMotion (2.0, 0.0f);

    ASSERT_FALSE (field.isShowing());
    static_cast<juce::Timer&> (field).timerCallback();
    EXPECT_DOUBLE_EQ (field.getFlowPhase(), 2.0);
    EXPECT_FLOAT_EQ (field.getEnergy(), 0.0f);
}
} // namespace
