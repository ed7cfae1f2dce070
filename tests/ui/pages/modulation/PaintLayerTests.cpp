// The modulator canvas's cached still layer: its well, grid and drawn curve.
// It is drawn once, kept while nothing it shows changes (a running envelope, a
// repaint), and drawn afresh after a change of theme, pixel scale, size, page
// or a value it shows; the picture then matches one drawn without the cache.

#include "ModulatorTestSupport.h"

#include "ui/lookandfeel/Palette.h"

#include <functional>

namespace brevalon
{
namespace
{
    using Kind = test::ModulatorTest::Kind;

    class PaintLayerTest : public test::ModulatorTest
    {
    protected:
        static juce::Image snapshot (ModulatorPanel& panel, float scale = 1.0f)
        {
            return panel.createComponentSnapshot (panel.getLocalBounds(), true, scale);
        }

        // The first pixel of the area where two pictures differ, or none.
        static juce::String firstDifference (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
        {
            if (a.getBounds() != b.getBounds())
                return "sizes differ";
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                        return juce::String (x) + ", " + juce::String (y) + ": " + a.getPixelAt (x, y).toDisplayString (true) + " vs "
                               + b.getPixelAt (x, y).toDisplayString (true);
            return {};
        }
    };

    struct Change
    {
        const char* what;
        Kind kind;
        std::function<void (ModulatorPanel&)> apply;
        float scale;
        bool remade;
    };
} // namespace

TEST_F (PaintLayerTest, LayersAreKeptWhileNothingTheyShowChanges)
{
    auto panel = makePanel (Kind::envelope);
    panel->selectPage (pageTitled (*panel, "ENV 1"), false);
    snapshot (*panel);
    const int canvas = panel->getCanvasLayerPaints();
    ASSERT_EQ (canvas, 1);

    // The envelope runs through its decay: only the playhead moves.
    auto& fields = processor.display.envelopes;
    fields[2][0].store (1.0f);
    for (int step = 0; step < 8; ++step)
    {
        fields[0][0].store (0.2f + 0.05f * (float) step);
        fields[4][0].store (0.1f * (float) step);
        snapshot (*panel);
    }
    EXPECT_EQ (panel->getCanvasLayerPaints(), canvas);
}

TEST_F (PaintLayerTest, LayersAreRemadeWhenWhatTheyShowChanges)
{
    const auto pageNamed = [] (const char* title)
    { return [title] (ModulatorPanel& panel) { panel.selectPage (pageTitled (panel, title), false); }; };
    const auto setting = [this] (const char* id, float v) { return [this, id, v] (ModulatorPanel&) { set (id, v); }; };
    const auto nothing = [] (ModulatorPanel&) {};

    const Change changes[] {
        { "a repaint", Kind::envelope, nothing, 1.0f, false },
        { "a palette colour", Kind::envelope, [] (ModulatorPanel&) { palette::get().gridLine = juce::Colour (0xFF5A6470); }, 1.0f,
          true },
        { "200 %", Kind::envelope, nothing, 2.0f, true },
        { "another size", Kind::envelope, [] (ModulatorPanel& p) { p.setSize (560, 250); }, 1.0f, true },
        { "the snap switch", Kind::envelope, [] (ModulatorPanel& p) { p.toggleSnap(); }, 1.0f, true },
        { "another envelope page", Kind::envelope, pageNamed ("ENV 2"), 1.0f, true },
        { "the envelope's attack", Kind::envelope, setting ("modenv1-attack", 0.7f), 1.0f, true },
        { "the envelope's sustain", Kind::envelope, setting ("modenv1-sustain", 0.1f), 1.0f, true },
        { "another LFO page", Kind::lfo, pageNamed ("LFO 3"), 1.0f, true },
        { "the LFO's wave", Kind::lfo, setting ("lfo1-wave", 9.5f / 72.0f), 1.0f, true },
        { "the LFO's smoothing", Kind::lfo, setting ("lfo1-smooth", 0.5f), 1.0f, true },
        { "the LFO's phase", Kind::lfo, setting ("lfo1-phase", 0.25f), 1.0f, true },
        { "the LFO's polarity", Kind::lfo, setting ("lfo1-unipolar", 1.0f), 1.0f, true },
    };

    for (const auto& change : changes)
    {
        SCOPED_TRACE (change.what);
        theme::switchTo ("dark");
        auto panel = makePanel (change.kind);
        panel->selectPage (pageTitled (*panel, change.kind == Kind::lfo ? "LFO 1" : "ENV 1"), false);
        panel->canvasGlow = 1.0f;
        panel->nodeFade = 1.0f;
        snapshot (*panel);
        snapshot (*panel);
        const int canvas = panel->getCanvasLayerPaints();

        change.apply (*panel);
        const auto cached = snapshot (*panel, change.scale);
        EXPECT_EQ (panel->getCanvasLayerPaints() - canvas, change.remade ? 1 : 0);

        // What shows is what the panel shows with the layer drawn afresh.
        panel->dropCanvasLayer();
        const auto plain = snapshot (*panel, change.scale);
        const auto canvasArea = (panel->canvasBounds().toFloat() * change.scale).getSmallestIntegerContainer();
        EXPECT_EQ (firstDifference (cached, plain, canvasArea), juce::String());
    }
    theme::switchTo ("dark");
}
} // namespace brevalon
