/*
 * Runs the mutation field: a square in which dragging sets the "x" and "y" parameters, drawn over
 * a cached background picture. A 24 Hz timer advances the phase and the energy through nextFrame
 * from the output peak, then asks for repaints, skipping frames while painting is slow. In paint,
 * an eight-value key of the wheel-applied controls is compared with the cached key. When the key,
 * the dirty flag or the pixel size has changed, the low-resolution light image is re-rendered,
 * stretched to physical pixels and given its cells. The organism, its species tags, the cursor
 * blob shaped by the processor's scope buffer and the captions are then drawn on top. Mouse
 * handlers wrap edits in host gestures and may hold a preview note from press to release.
 */
#include "LiquidField.h"

#include "LiquidLight.h"

#include "engine/Hash.h"
#include "engine/Wheels.h"
#include "processor/TessaronProcessor.h"

#include <cmath>

namespace tsrui
{
namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
// nextFrame's step factor is a constant 1/24, so changing this rate alone changes how fast the
// animation runs.
constexpr int frameRate = 24;
// Mutation reaches its full value at this distance from the centre, and the nodes are drawn on the
// same ring.
constexpr float nodeRing = 0.39f;   // the species nodes' distance from the centre
constexpr float coreRadius = 0.03f; // less mutation than this reads as the core
// The angle step is 2 pi / 96, so the 97th point lands on the first and closes the blob without a
// gap.
constexpr int blobPoints = 97;

// How far the cursor blob can reach from the molecule (its radius at full
// energy and mutation, swollen by the wave, plus a full-scale output sample
// and its stroke), and the organism from the square (node tags, blob, caption).
constexpr float blobReach = 1.17f * (14.0f + 23.0f + 7.0f) + 38.0f + 4.0f;
// Margin in pixels around the square that paint's clip test treats as the organism's area.
constexpr float organismReach = 110.0f;

const juce::Colour ink { 0xff050409 };
const juce::Colour mint { 0xffb3f7d0 };

// A square of the given diameter centred on the point, the bounds for an ellipse.
juce::Rectangle<float> disc (juce::Point<float> centre, float diameter)
{
    return juce::Rectangle<float> (diameter, diameter).withCentre (centre);
}

// A read-only accessible value that calls the callback on each query, so it always reports the
// current caption; writes are ignored.
class FieldValue final : public juce::AccessibilityTextValueInterface
{
public:
    explicit FieldValue (std::function<juce::String()> readCaption) : caption (std::move (readCaption)) {}

    bool isReadOnly() const override { return true; }
    juce::String getCurrentValueAsString() const override { return caption(); }
    void setValueAsString (const juce::String&) override {}

private:
    std::function<juce::String()> caption;
};
} // namespace

// Example: a 1200 x 900 field with no keyboard reserves 222, leaving a height of 758 - 222 = 536
// and a width of 1200 - 384 = 816. The side is 536, the centre is (600, 410) and the origin is
// (332, 142).
FieldSquare fieldSquare (float width, float height, bool keyboardShown) noexcept
{
    const auto reserve = keyboardShown ? 294.0f : width > 1049.0f ? 222.0f : 250.0f;
    const auto availableHeight = std::max (std::max (height - 142.0f, 0.0f) - reserve, 0.0f);
    const auto availableWidth = std::max (width - 2.0f * 0.16f * width, 0.0f);

    FieldSquare sq;
    sq.side = std::min (availableHeight, availableWidth);
    // A side of at least 1 keeps the divisions by side in moveTo and mouseDrag finite.
    if (sq.side <= 1.0f)
        sq.side = 1.0f;
    sq.centre = { 0.16f * width + availableWidth / 2.0f, 142.0f + availableHeight / 2.0f };
    sq.origin = sq.centre - juce::Point<float> (sq.side / 2.0f, sq.side / 2.0f);
    return sq;
}

// For x = 0.695 and y = 0.5 the distance is 0.195, which is half the ring. 0.5^0.72 is about
// 0.607, so at depth 1 the mutation is 0.607 and the caption shows 61%.
float mutationOf (const tsr::Controls& w) noexcept
{
    const auto d = std::hypot (w.x - 0.5f, w.y - 0.5f);
    return std::pow (std::min (d / nodeRing, 1.0f), 0.72f) * w.depth;
}

// Adding pi / 2 puts straight up at angle 0, and because y grows downwards the angle grows
// clockwise. (0.5, 0.2) gives sector 0 and (0.8, 0.5) gives 2. The + 0.5 picks the nearest
// 45-degree sector, and % 8 folds angles near 2 pi back to 0.
int speciesAt (float x, float y) noexcept
{
    auto theta = std::atan2 (y - 0.5f, x - 0.5f) + pi / 2.0f;
    if (theta < 0.0f)
        theta += 2.0f * pi;
    return static_cast<int> (std::floor (theta * 4.0f / pi + 0.5f)) % 8;
}

juce::String fieldCaption (const tsr::Controls& w)
{
    if (w.engine == 0)
        return "LEGACY SOUND";

    const auto m = mutationOf (w);
    if (m < coreRadius)
        return "CORE ORGANISM";

    return LiquidField::species (speciesAt (w.x, w.y)) + "  /  " + juce::String (juce::roundToInt (100.0f * m)) + "% MUTATION";
}

// Energy chases 9 times the peak, capped at 1. It moves 48% of the gap when rising and 15% when
// falling: a peak of 0.05 targets 0.45, so from 0 the energy becomes 0.216. With motion, weird and
// energy all 0, the phase advances 0.3 per second.
FieldMotion nextFrame (FieldMotion motion, const tsr::Controls& w, float outputPeak) noexcept
{
    const auto target = std::min (9.0f * outputPeak, 1.0f);
    motion.energy += (target - motion.energy) * (target > motion.energy ? 0.48f : 0.15f);
    const auto step = (0.75f * w.motion + 0.3f + 0.55f * w.weird + 0.6f * motion.energy) * 0.0416666679f;
    motion.phase += static_cast<double> (step);
    return motion;
}

// The index is clamped, so out-of-range values give the first or last name.
juce::String LiquidField::species (int i)
{
    static const char* const names[] = { "MEMBRANE", "GLASS", "VENOM", "VOICE", "SPORE", "PULSE", "ALLOY", "HYBRID" };
    return names[juce::jlimit (0, 7, i)];
}

LiquidField::LiquidField (TessaronProcessor& p) : processor (p)
{
    setOpaque (true);
    setName ("molecules");
    setTitle ("Living molecular mutation surface");
    setDescription ("Drag the liquid outward for stronger mutation, around for another molecular species. "
                    "Shift drag for fine control. Double click to return to the core.");

    still.setName ("stillVisuals");
    still.setTitle ("STILL");
    still.setTooltip ("Pause decorative liquid motion. Sound, wheels and the mutation cursor remain live.");
    // Toggling marks the picture dirty, so the background is re-rendered once at the current
    // phase.
    still.onClick = [this]
    {
        dirty = true;
        repaint();
    };
    addAndMakeVisible (still);

    startTimerHz (frameRate);
}

LiquidField::~LiquidField() = default;

// Wheel-applied values, so the drawn molecule and the caption match what sounds rather than the
// raw parameters.
tsr::Controls LiquidField::soundingControls() const
{
    return tsr::applyWheels (processor.controls(), processor.pitchWheelDisplay.load(), processor.modWheelDisplay.load());
}

FieldSquare LiquidField::square() const noexcept
{
    return fieldSquare (static_cast<float> (getWidth()), static_cast<float> (getHeight()), keyboardShown);
}

// Only the square moves; the background picture does not depend on it, so a repaint is enough
// without marking it dirty.
void LiquidField::setKeyboardShown (bool shown)
{
    keyboardShown = shown;
    repaint();
}

void LiquidField::setMotion (double phase, float newEnergy)
{
    flowPhase = phase;
    energy = newEnergy;
    dirty = true;
    repaint();
}

// Both axes together, skipping any id the processor does not know.
void LiquidField::setGestures (bool begin)
{
    for (const auto* id : { "x", "y" })
        if (auto* parameter = processor.parameters.getParameter (id))
            begin ? parameter->beginChangeGesture() : parameter->endChangeGesture();
}

// Maps the point into the square, clamped to 0..1: with origin (332, 142) and side 536, (600, 410)
// gives (0.5, 0.5).
void LiquidField::moveTo (juce::Point<float> position)
{
    const auto sq = square();
    processor.setPhysical ("x", juce::jlimit (0.0f, 1.0f, (position.x - sq.origin.x) / sq.side), false);
    processor.setPhysical ("y", juce::jlimit (0.0f, 1.0f, (position.y - sq.origin.y) / sq.side), false);
}

// The start values are read from the processor so that a Shift drag can offset from them. Gestures
// begin on every press, and mouseUp ends them.
void LiquidField::mouseDown (const juce::MouseEvent& e)
{
    const auto c = processor.controls();
    dragging = true;
    startX = c.x;
    startY = c.y;
    setGestures (true);

    // A preview is held only when audition is on, no voice sounds and the engine is not 0;
    // previewStarted records that this press owns it.
    if (auditionEnabled && processor.activeVoiceCount.load() == 0 && c.engine != 0)
    {
        processor.previewHeld.store (true);
        previewStarted = true;
    }

    // A Shift press starts a fine drag from where the molecule is.
    if (e.mods.isShiftDown())
        return;

    // A plain press jumps the molecule to the click.
    moveTo (e.position);
    dirty = true;
    repaint();
}

// Fine drag: the offset from the press point is scaled by 0.15 / side, so 100 px on a 536 px
// square moves about 0.028. Because the offset is measured from the press, holding Shift partway
// through measures from where the molecule was at the press.
void LiquidField::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isShiftDown())
    {
        const auto side = square().side;
        const auto dx = e.position.x - static_cast<float> (e.getMouseDownX());
        const auto dy = e.position.y - static_cast<float> (e.getMouseDownY());
        processor.setPhysical ("x", juce::jlimit (0.0f, 1.0f, startX + 0.15f * dx / side), false);
        processor.setPhysical ("y", juce::jlimit (0.0f, 1.0f, startY + 0.15f * dy / side), false);
    }
    else
    {
        moveTo (e.position);
    }

    dirty = true;
    repaint();
}

// The dragging flag ensures gestures end only once, and only when mouseDown began them.
void LiquidField::mouseUp (const juce::MouseEvent&)
{
    if (dragging)
    {
        setGestures (false);
        dragging = false;
    }

    // Only the note this press raised: a preview held otherwise is not ours.
    if (previewStarted)
    {
        processor.previewHeld.store (false);
        previewStarted = false;
    }

    if (onRelease)
        onRelease();
}

// Returns the molecule to the centre, where mutation is 0.
void LiquidField::mouseDoubleClick (const juce::MouseEvent&)
{
    processor.setPhysical ("x", 0.5f, true);
    processor.setPhysical ("y", 0.5f, true);
    dirty = true;
    repaint();
}

// A resize changes the picture's size, so the background must be redrawn.
void LiquidField::resized()
{
    dirty = true;
    still.setBounds (getWidth() - 280, getHeight() - 28, 82, 22);
}

// Waits at least as long as the last frame took: if the last paint took 60 ms and only 42 ms have
// passed since it ended, this tick is skipped.
void LiquidField::timerCallback()
{
    // A machine too busy to keep up drops frames rather than let painting
    // fill the message thread: clicks and keys must still get through.
    const auto sinceLastFrame = juce::Time::getMillisecondCounterHiRes() - lastPaintEnd;
    if (! isShowing() || sinceLastFrame < lastPaintDuration)
        return;

    // Still, only the cursor trembles with the output, unless the sound moved.
    if (still.getToggleState())
    {
        const auto w = soundingControls();
        if (keyOf (w) != cacheKey)
            repaint();
        else
            repaint (cursorArea (w));
        return;
    }

    const auto next = nextFrame ({ flowPhase, energy }, soundingControls(), processor.outputPeak.load());
    flowPhase = next.phase;
    energy = next.energy;
    dirty = true;

    // The counter cycles 0..23, and at 0 the covered part is included: once a second at 24 Hz.
    const auto covered = coveredArea ? coveredArea() : juce::Rectangle<int>();
    framesSinceCoveredRepaint = (framesSinceCoveredRepaint + 1) % framesBetweenCoveredRepaints;
    for (const auto& area : frameArea (getLocalBounds(), covered, framesSinceCoveredRepaint == 0))
        repaint (area);
}

// An empty covered rectangle subtracts nothing, leaving the whole field.
juce::RectangleList<int> LiquidField::frameArea (juce::Rectangle<int> field, juce::Rectangle<int> covered, bool underPanelToo)
{
    juce::RectangleList<int> area (field);
    if (! underPanelToo)
        area.subtract (covered);
    return area;
}

// The light image has a fixed size. The picture matches physical pixels (1000 x 700 at scale 2
// becomes 2000 x 1400), is reallocated only when its size changes, and gets its stretched light
// and then the cells drawn over it.
void LiquidField::redrawPicture (const tsr::Controls& w, float physicalScale)
{
    const auto phase = static_cast<float> (flowPhase);
    LiquidLight::render (light, w, phase, energy);

    // Window-sized, so in physical pixels: sharp on a 2x display.
    const auto width = std::max (1, juce::roundToInt (static_cast<float> (getWidth()) * physicalScale));
    const auto height = std::max (1, juce::roundToInt (static_cast<float> (getHeight()) * physicalScale));
    if (picture.getWidth() != width || picture.getHeight() != height)
        picture = juce::Image (juce::Image::RGB, width, height, false);

    LiquidLight::stretch (light, picture);
    LiquidLight::cells (picture, picture.getBounds().toFloat(), w, phase, energy);
}

// Compared exactly in paint: any change in one of these eight values marks the background dirty.
std::array<float, 8> LiquidField::keyOf (const tsr::Controls& w) noexcept
{
    return { w.x, w.y, w.matter, w.alien, w.motion, w.weird, w.depth, static_cast<float> (w.seed) };
}

// The box of side 2 x blobReach around the cursor holds the blob at its largest.
juce::Rectangle<int> LiquidField::cursorArea (const tsr::Controls& w) const
{
    const auto sq = square();
    const auto cursor = sq.origin + juce::Point<float> (w.x, w.y) * sq.side;
    return juce::Rectangle<float> (2.0f * blobReach, 2.0f * blobReach).withCentre (cursor).getSmallestIntegerContainer();
}

void LiquidField::paint (juce::Graphics& g)
{
    paintStarted = juce::Time::getMillisecondCounterHiRes();
    const auto w = soundingControls();
    const auto key = keyOf (w);
    if (key != cacheKey)
    {
        dirty = true;
        cacheKey = key;
    }

    const auto physicalScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto pictureWidth = std::max (1, juce::roundToInt (static_cast<float> (getWidth()) * physicalScale));
    // A null light image means nothing has been rendered yet; a changed width catches a change of
    // display scale.
    if (dirty || light.isNull() || picture.getWidth() != pictureWidth)
    {
        redrawPicture (w, physicalScale);
        dirty = false;
    }

    // At scale 1 the picture is copied pixel for pixel; otherwise it is scaled into the logical
    // bounds.
    if (picture.getWidth() == getWidth() && picture.getHeight() == getHeight())
        g.drawImageAt (picture, 0, 0);
    else
        g.drawImage (picture, getLocalBounds().toFloat());

    // Repaints of a knob or the meter need none of the organism's paths.
    const auto sq = square();
    const auto organism = juce::Rectangle<float> (sq.origin.x, sq.origin.y, sq.side, sq.side).expanded (organismReach);
    // Skips the organism when the repainted region does not touch it.
    if (g.clipRegionIntersects (organism.getSmallestIntegerContainer()))
    {
        const auto m = mutationOf (w);
        // Weirdness 1 shifts the tint 70% of the way to the second colour.
        const auto tint = juce::Colour (0xffb9f3ca).interpolatedWith (juce::Colour (0xffc6a4ff), 0.7f * w.weird);
        paintOrganism (g, w, sq, m, speciesAt (w.x, w.y), tint);

        const auto bottom = sq.origin.y + sq.side;
        g.setColour (ink.withAlpha (0.82f));
        g.fillRoundedRectangle (sq.centre.x - 145.0f, bottom + 6.0f, 290.0f, 24.0f, 12.0f);
        g.setColour (tint);
        g.setFont (juce::Font (10.0f, juce::Font::bold));
        g.drawText (fieldCaption (w), static_cast<int> (sq.centre.x) - 140, static_cast<int> (bottom) + 9, 280, 18,
                    juce::Justification::centred, true);
    }

    g.setColour (juce::Colour (0xff879e9b));
    g.setFont (8.5f);
    g.drawText ("DRAG THE LIQUID TO MUTATE  /  DOUBLE CLICK TO RETURN", 20, getHeight() - 26, getWidth() - 120, 18,
                juce::Justification::centredLeft, true);

    frameFinished();
}

// The duration runs from paint's start. A later call from the window moves the end forward, so the
// overlays' cost is counted too.
void LiquidField::frameFinished() noexcept
{
    lastPaintEnd = juce::Time::getMillisecondCounterHiRes();
    lastPaintDuration = lastPaintEnd - paintStarted;
}

void LiquidField::paintOrganism (juce::Graphics& g, const tsr::Controls& w, FieldSquare sq, float m, int nearest, juce::Colour tint) const
{
    const auto phase = static_cast<float> (flowPhase);
    const auto small = sq.side < 240.0f;
    const auto c = sq.centre;
    const auto onScreen = [&sq] (float x, float y) { return sq.origin + juce::Point<float> (x, y) * sq.side; };

    // Membrane: the eight nodes joined by curves bowed towards the centre.
    std::array<juce::Point<float>, 8> nodes;
    // With energy and motion at 0, nodes wander 0.012 of the square's side.
    const auto wander = 0.012f * energy + 0.014f * w.motion + 0.012f;
    for (int k = 0; k < 8; ++k)
    {
        const auto kf = static_cast<float> (k);
        // Node 0 sits straight above the centre, and the nodes go clockwise as k grows, matching
        // speciesAt's numbering.
        const auto a = kf * pi / 4.0f - pi / 2.0f;
        // A seed-dependent phase offset per node, so different seeds move the nodes differently.
        const auto turn = 6.28f * tsr::unitDraw (w.seed, k + 1, 10);
        nodes[static_cast<std::size_t> (k)] = onScreen (0.5f + nodeRing * std::cos (a) + wander * std::sin (0.63f * phase + 2.1f * kf + turn),
                                                        0.5f + nodeRing * std::sin (a) + wander * std::cos (0.47f * phase + 1.7f * kf + turn));
    }

    juce::Path membrane;
    membrane.startNewSubPath (nodes[0]);
    for (std::size_t k = 0; k < nodes.size(); ++k)
    {
        const auto from = nodes[k];
        const auto to = nodes[(k + 1) % nodes.size()];
        const auto middle = (from + to) / 2.0f;
        // Each curve's control point is pulled 8% to 28% of the way from the chord's middle
        // towards the centre.
        const auto bow = 0.18f + 0.1f * std::sin (phase + static_cast<float> (k));
        membrane.quadraticTo (middle + (c - middle) * bow, to);
    }
    membrane.closeSubPath();
    g.setColour (tint.withAlpha (0.12f));
    g.strokePath (membrane, juce::PathStrokeType (5.0f));
    g.setColour (tint.withAlpha (0.45f));
    g.strokePath (membrane, juce::PathStrokeType (0.8f));

    for (int k = 0; k < 8; ++k)
    {
        const auto node = nodes[static_cast<std::size_t> (k)];
        // The nearest node is highlighted only when the molecule is outside the core.
        const auto current = m > coreRadius && k == nearest;
        const auto radius = 5.0f * energy + (current ? 12.0f : 8.0f);

        const auto whiskerAngle = 0.6f * phase + static_cast<float> (k);
        const auto tip = node + juce::Point<float> (std::cos (whiskerAngle), std::sin (whiskerAngle)) * (1.4f * radius);
        g.setColour (tint.withAlpha (0.4f));
        g.drawLine ({ node, tip }, 1.5f);

        g.setGradientFill (juce::ColourGradient (juce::Colour (0xffd0ffe1).withAlpha (0.7f), node + juce::Point<float> (-0.4f * radius, -0.5f * radius),
                                                 juce::Colour (0xff27534d).withAlpha (0.65f), node + juce::Point<float> (radius, radius), true));
        g.fillEllipse (disc (node, 2.0f * radius));

        g.setColour (tint.withAlpha (current ? 0.95f : 0.45f));
        g.drawEllipse (disc (node, 2.0f * radius), 0.8f);
        g.fillEllipse (disc (tip, 6.0f));

        g.setColour (juce::Colours::white.withAlpha (0.75f));
        g.fillEllipse (node.x - 0.35f * radius - 1.0f, node.y - 0.4f * radius - 1.0f, 2.5f, 2.5f);

        const auto outward = node - c;
        // The tag sits radius + 13 px outward along the centre-to-node line; the max with 1 avoids
        // dividing by zero.
        const auto tag = node + outward / std::max (outward.getDistanceFromOrigin(), 1.0f) * (radius + 13.0f);
        g.setColour (ink.withAlpha (0.82f));
        g.fillRoundedRectangle (tag.x - 38.0f, tag.y - 8.0f, 76.0f, 18.0f, 9.0f);
        g.setColour (juce::Colour (current ? 0xffb3f7d0 : 0xffc1d6d0));
        g.setFont (juce::Font (small ? 8.0f : 9.5f, current ? juce::Font::bold : juce::Font::plain));
        g.drawText (species (k), static_cast<int> (tag.x) - 33, static_cast<int> (tag.y) - 6, 66, 14, juce::Justification::centred, true);
    }

    // The cursor blob breathes with the energy and trembles with the output.
    const auto cursor = onScreen (w.x, w.y);
    // Offsetting by the scope's write position makes the blob outline walk through the ring
    // buffer; the double modulo keeps the index non-negative.
    const auto position = processor.scopePosition.load();
    juce::Path blob;
    for (int j = 0; j < blobPoints; ++j)
    {
        const auto b = static_cast<float> (j) * 2.0f * pi / 96.0f;
        const auto index = static_cast<std::size_t> (((j + position) % TessaronProcessor::scopeSize + TessaronProcessor::scopeSize) % TessaronProcessor::scopeSize);
        // The base 23 + 14 x energy + 7 x mutation swells by up to 17% with two waves, then the
        // scope sample adds up to 38 px. This is the sum that blobReach bounds.
        const auto radius = (1.0f + 0.1f * std::sin (3.0f * b + phase) + 0.07f * std::cos (5.0f * b - 0.7f * phase)) * (14.0f * energy + 23.0f + 7.0f * m)
                          + 38.0f * processor.scope[index].load();
        const auto point = cursor + juce::Point<float> (std::cos (b), std::sin (b)) * radius;
        j == 0 ? blob.startNewSubPath (point) : blob.lineTo (point);
    }
    blob.closeSubPath();
    g.setColour (tint.withAlpha (0.08f));
    g.fillPath (blob);
    g.setColour (tint.withAlpha (0.16f));
    g.strokePath (blob, juce::PathStrokeType (5.0f));
    g.setColour (tint);
    g.strokePath (blob, juce::PathStrokeType (1.2f));
    g.setColour (juce::Colours::white);
    g.fillEllipse (disc (cursor, 6.0f));

    g.setColour (mint.withAlpha (0.55f));
    g.drawLine (c.x - 3.0f, c.y, c.x + 3.0f, c.y, 0.8f);
    g.drawLine (c.x, c.y - 3.0f, c.x, c.y + 3.0f, 0.8f);
}

// A group with no actions, whose value interface reads the current caption on each query.
std::unique_ptr<juce::AccessibilityHandler> LiquidField::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (
        *this, juce::AccessibilityRole::group, juce::AccessibilityActions(),
        juce::AccessibilityHandler::Interfaces { std::make_unique<FieldValue> ([this] { return fieldCaption (soundingControls()); }) });
}
} // namespace tsrui
