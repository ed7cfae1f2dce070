// A component kept whole as one picture: what paints it again (a repaint of it
// or of a child, only that part; the changes that reach it without one) and
// what it leaves alone (paints with nothing changed, a scale it draws straight).

#include "../UiTestSupport.h"
#include "support/ImageChecks.h"

#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/shared/WholePicture.h"

#include <gtest/gtest.h>

namespace brevalon
{
namespace
{
    const juce::Identifier marked { "marked" };

    // A block of one colour.
    struct Block : public juce::Component
    {
        juce::Colour colour { juce::Colours::darkgrey };
        void paint (juce::Graphics& g) override { g.fillAll (colour); }
    };

    // A card inset by 4 px from its bounds (its corners show what is behind
    // it), red while an ancestor is "marked", with a stripe of the palette's
    // accent and a knob.
    struct TestCard : public juce::Component
    {
        TestCard() { addAndMakeVisible (knob); }
        juce::Colour ink { juce::Colours::darkblue };
        Block knob;

        void resized() override { knob.setBounds (20, 20, 30, 30); }
        void paint (juce::Graphics& g) override
        {
            bool red = false;
            for (auto* c = getParentComponent(); c != nullptr; c = c->getParentComponent())
                red = red || getFlag (*c, marked);
            g.setColour (red ? juce::Colours::red : ink);
            g.fillRect (getLocalBounds().reduced (4));
            g.setColour (palette::get().accent);
            g.fillRect (60, 4, 10, getHeight() - 8);
        }
    };

    class WholePictureTest : public test::UiTest
    {
    protected:
        WholePictureTest()
        {
            // The card lies a level down, as the standing panel's cards lie
            // under the editor's content.
            top.setSize (200, 120);
            top.addAndMakeVisible (panel);
            panel.setBounds (top.getLocalBounds());
            panel.addAndMakeVisible (card);
            card.setBounds (10, 10, 100, 80);
            picture = &WholePicture::keep (card, [] (juce::Graphics& g) { g.fillAll (behind); });
        }
        ~WholePictureTest() override { theme::switchTo ("dark"); }

        juce::Colour at (int x, int y, float scale = 1.0f)
        {
            return test::paintAtScale (top, scale).getPixelAt ((int) ((float) x * scale), (int) ((float) y * scale));
        }

        static inline const juce::Colour behind { 0xff102030 };
        juce::Component top, panel;
        TestCard card;
        WholePicture* picture = nullptr;
    };
} // namespace

TEST_F (WholePictureTest, PaintsOnlyWhatARepaintMadeStaleAndNothingWhileNothingChanges)
{
    EXPECT_EQ (at (12, 12), behind) << "the corner shows what is painted behind";
    EXPECT_EQ (at (20, 20), card.ink);
    for (int i = 0; i < 3; ++i)
        test::paintAtScale (top, 1.0f);
    EXPECT_EQ (picture->renderCount(), 1) << "paints with nothing changed copy the picture";
    EXPECT_EQ (picture->renderedPixels(), 100 * 80);

    card.knob.colour = juce::Colours::orange;
    card.knob.repaint();
    EXPECT_EQ (at (40, 40), juce::Colours::orange) << "the knob's repaint reaches the card's picture";
    EXPECT_EQ (picture->renderCount(), 2);
    EXPECT_EQ (picture->renderedPixels(), 100 * 80 + 30 * 30) << "only the knob's area is painted again";

    EXPECT_EQ (at (40, 40, 2.0f), juce::Colours::orange);
    EXPECT_EQ (picture->renderedPixels(), 100 * 80 + 30 * 30 + 4 * 100 * 80) << "a new pixel scale paints it all";

    // A scale that is not whole is drawn straight, as without a picture.
    const int renders = picture->renderCount();
    card.setCachedComponentImage (nullptr);
    const auto straight = test::paintAtScale (top, 1.5f);
    picture = &WholePicture::keep (card, [] (juce::Graphics& g) { g.fillAll (behind); });
    test::paintAtScale (top, 1.0f);
    const int kept = picture->renderCount();
    EXPECT_TRUE (test::samePixels (test::paintAtScale (top, 1.5f), straight));
    EXPECT_EQ (picture->renderCount(), kept);
    EXPECT_GT (renders, 0);
}

// Changes that alter the card's picture without a repaint of the card, and
// the ways they reach it.
TEST_F (WholePictureTest, FollowsTheChangesThatReachItWithoutARepaintOfItsOwn)
{
    struct Case
    {
        const char* what;
        std::function<void()> change;
        juce::Point<int> where;
        juce::Colour expected;
    };
    const std::vector<Case> cases {
        { "a flag set on an ancestor", [this] { setFlag (top, marked, true); }, { 20, 20 }, juce::Colours::red },
        { "a palette colour", [] { palette::get().accent = juce::Colours::yellow; }, { 75, 50 }, juce::Colours::yellow },
        { "the ink changed, then everything repainted from the top",
          [this]
          {
              setFlag (top, marked, false);
              card.ink = juce::Colours::green;
              repaintWhole (top);
          },
          { 20, 20 },
          juce::Colours::green },
        { "the ink changed while hidden",
          [this]
          {
              card.setVisible (false);
              card.ink = juce::Colours::blue;
              card.setVisible (true);
          },
          { 20, 20 },
          juce::Colours::blue },
    };
    for (const auto& c : cases)
    {
        for (int i = 0; i < 2; ++i)
            test::paintAtScale (top, 1.0f);
        c.change();
        EXPECT_EQ (at (c.where.x, c.where.y), c.expected) << c.what;
        EXPECT_EQ (at (c.where.x, c.where.y), c.expected) << c.what << ", painted again";
    }

    // A repaint of an ancestor alone does not reach the picture: that is
    // what repaintWhole is for.
    card.ink = juce::Colours::white;
    top.repaint();
    EXPECT_EQ (at (20, 20), juce::Colours::blue);
    repaintWhole (top);
    EXPECT_EQ (at (20, 20), juce::Colours::white);
}
} // namespace brevalon
