#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// The drawing kit the effect pictures are built from, and the painters of the
// picture families (the entry point in FxPictures.h dispatches to them).
// Everything runs on the message thread inside a paint call.
namespace brevalon::fxpictures::kit
{
// min(n - 1, max(0, floor(n x clamp(v, 0, 1)))): the choice a normalised value selects.
int choiceIndex (float v, int n);
// 20 log10(max(x, 0.00001)).
float toDecibels (float x);
// A fixed pseudo-random value 0..1 per integer.
float hash01 (int i);

// The picture's clock: seconds reduced modulo 3600, as a float.
float pictureTime (double time);
// The colour brightened by up to 25 % with the level (capped at 1), alpha kept.
juce::Colour pictureColour (juce::Colour colour, float level);
// c with its alpha scaled by k (capped at 255).
juce::Colour at (juce::Colour c, float k);

// steps + 1 points of f over u = 0..1 across r, f's value (clamped to
// -0.05..1.05) measured upward from r's bottom; empty when steps < 0.
juce::Path curvePath (juce::Rectangle<float> r, int steps, const std::function<float (float)>& f);
// A response over 20 Hz .. 20 kHz on a logarithmic axis, loDb at the bottom
// and hiDb at the top, sampled max(48, width) times.
juce::Path responseOf (juce::Rectangle<float> r, float loDb, float hiDb, const std::function<float (float)>& dbAtHz);
// The curve closed down to the line y = baseY: the area between them.
juce::Path closedUnder (const juce::Path& curve, juce::Rectangle<float> r, float baseY);

// A faint 1 px horizontal rule at y.
void drawBaseline (juce::Graphics& g, juce::Rectangle<float> r, float y);
// p stroked 1 px in c at k (curved joints, rounded ends).
void strokeFaint (juce::Graphics& g, const juce::Path& p, juce::Colour c, float k);
// The glowing curve over its area (which may be empty), inside r grown by 2 px.
void drawGlowCurve (juce::Graphics& g, const juce::Path& curve, const juce::Path& area, juce::Rectangle<float> r,
                    juce::Colour c);
// A glowing dot: a halo of 5 x radius and a pale core of 2 x radius.
void drawGlowDot (juce::Graphics& g, juce::Point<float> p, juce::Colour c, float radius);
// A path filled in one colour (bars, blobs, fills that are not a curve's area).
void fillShape (juce::Graphics& g, const juce::Path& p, juce::Colour c);
// A rectangle filled in one colour, as a path so a watching test sees it.
void fillBox (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour c, float corner = 0.0f);

// A straight line of the given thickness in one colour.
void strokeLine (juce::Graphics& g, juce::Point<float> from, juce::Point<float> to, juce::Colour c, float thickness);
// A circle outline of the given diameter, 1 px, centred on p.
void strokeCircle (juce::Graphics& g, juce::Point<float> p, float diameter, juce::Colour c);
// The muted ink at an alpha byte (the pictures' guide lines).
juce::Colour guideInk (juce::uint8 alpha);
juce::Colour guideInk (float alpha);

// The waveshaper picture: the shape faint, its mix with the dry input bright,
// in a box 1.9 x h wide at most, and a dot riding the mixed curve.
void drawTransferPicture (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour c, float mix, float t,
                          const std::function<float (float)>& shape);

// Every path the kit draws is shown to the observer while one is set (tests
// read the pictures' geometry through it). Not for the running program.
using PathObserver = std::function<void (const juce::Path&)>;
void setPathObserver (PathObserver* observer);
// Shows a path drawn other than through the kit to the observer.
void observePath (const juce::Path& p);

// What one picture is drawn from: the area, the picture colour (already lifted
// by the level), the knobs, the clock t (seconds modulo 3600) and the level.
struct Scene
{
    juce::Graphics& g;
    juce::Rectangle<float> r;
    juce::Colour c;
    const std::function<float (int)>& knob;
    float t;
    float level;

    float x() const noexcept { return r.getX(); }
    float y() const noexcept { return r.getY(); }
    float w() const noexcept { return r.getWidth(); }
    float h() const noexcept { return r.getHeight(); }
    float right() const noexcept { return r.getRight(); }
    float bottom() const noexcept { return r.getBottom(); }
    float cx() const noexcept { return r.getCentreX(); }
    float cy() const noexcept { return r.getCentreY(); }
    // Knob i, clamped to 0..1 (a missing knob reads 0).
    float k (int i) const;
};
} // namespace brevalon::fxpictures::kit

// The painters of the effect types, by family.
namespace brevalon::fxpictures::painters
{
using kit::Scene;
// Distortion and dynamics.
void drive (const Scene&);
void ruin (const Scene&);
void exciter (const Scene&);
void crush (const Scene&);
void squash (const Scene&);
void punch (const Scene&);
// Modulation and stereo.
void rotary (const Scene&);
void chorus (const Scene&);
void flanger (const Scene&);
void phaser (const Scene&);
void stereo (const Scene&);
void ring (const Scene&);
void drift (const Scene&);
// Time, space and spectral.
// One echo of the DELAY picture, in picture pixels.
struct DelayEcho
{
    float x = 0.0f;         // start
    float amp = 1.0f;       // 1 for the first, times the feedback for each further one
    float width = 0.0f;     // length
    float sharpness = 0.0f; // attack rate of its envelope
    float tone = 1.0f;      // high-frequency content 0..1
    int side = 0;           // lane 0 or 1 in ping-pong, else 0
};
std::vector<DelayEcho> delayEchoes (const Scene&);
void delay (const Scene&);
void space (const Scene&, bool convolution);
void spectral (const Scene&);
// Filters, pitch and per-note effects.
void eq (const Scene&);
void filter (const Scene&);
void reson (const Scene&);
void vowel (const Scene&);
void pitch (const Scene&);
void shift (const Scene&);
void string (const Scene&);
void sub (const Scene&);
} // namespace brevalon::fxpictures::painters
