// The play page, its cards and their pictures, and the play strip.

#include "../../controls/ControlTestSupport.h"

#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/pages/sources/PlayPage.h"
#include "ui/pages/sources/ZoneEditor.h"

#include <gtest/gtest.h>

namespace brevalon
{
namespace
{
    using GroupCard = PlayPage::GroupCard;

    void set (juce::AudioProcessorValueTreeState& tree, const char* id, float value)
    {
        // The value is normalised, 0 to 1, not in the parameter's own unit. The id must exist in
        // the tree, since the pointer is used unchecked.
        tree.getParameter (id)->setValueNotifyingHost (value);
    }

    // The normalised value whose text is the semitone count (-64 .. +64 st).
    float semitoneValue (int semitones)
    {
        // For example 40 st gives 104 / 128 = 0.8125 and -48 st gives 16 / 128 = 0.125; the float
        // cast comes before the division, which would otherwise be done in integers.
        return (float) (semitones + 64) / 128.0f;
    }

    // Builds a small spec for the layout cases; the fields not set here keep the defaults of
    // ControlSpec.
    ControlSpec spec (const char* id, const char* label = "", bool keepCaption = false)
    {
        ControlSpec s;
        s.parameterId = id;
        s.label = label;
        s.keepCaption = keepCaption;
        return s;
    }

    // Order and duplicates are kept, so comparing the result with a list also checks the order of
    // the table.
    juce::StringArray idsOf (const std::vector<ControlSpec>& specs)
    {
        juce::StringArray ids;
        for (const auto& s : specs)
            ids.add (s.parameterId);
        return ids;
    }

    // The columns of an image in a row band where the accent shows strongly.
    std::vector<int> accentColumns (const juce::Image& image, int y0, int y1)
    {
        // A column counts when at least three quarters of its rows are near the accent: in a band
        // of 14 rows that is 14 * 3 / 4 = 10. Text or a dot that touches only a few rows drops
        // out. The band must not be empty, or the limit becomes 0 and every column qualifies.
        std::vector<int> columns;
        for (int x = 0; x < image.getWidth(); ++x)
        {
            int hits = 0;
            for (int y = y0; y < y1; ++y)
                if (test::colourDistance (image.getPixelAt (x, y).withAlpha (1.0f), palette::get().accent) < 40)
                    ++hits;
            if (hits >= (y1 - y0) * 3 / 4)
                columns.push_back (x);
        }
        return columns;
    }

    class PlayPageTest : public test::UiTest
    {
    protected:
        test::ProductParameterHolder holder;
        // Bound to a member of holder, so holder has to stay declared above it: members are
        // initialised in the order of their declaration.
        juce::AudioProcessorValueTreeState& tree = holder.tree;
    };
} // namespace

TEST_F (PlayPageTest, EveryIdOfThePageTheStripAndTheZonesIsInTheLayout)
{
    const auto groups = playGroups();
    ASSERT_EQ (groups.size(), 4u);
    const char* titles[] = { "PITCH", "VOICE", "GLIDE", "STACK" };
    // One entry for each card, in the order of titles. An empty list is part of the check: VOICE
    // has no controls in the first list, PITCH and STACK have none in the second.
    const juce::StringArray knobs[] = { { "pitch-bend-range", "semitones" }, {}, { "porta-amount" },
                                        { "unison-voices", "unison-detune", "unison-width" } };
    const juce::StringArray seconds[] = { {}, { "voice-mono", "voice-priority", "voice-legato", "voice-retrigger" },
                                          { "porta-curve", "porta-always" }, {} };
    for (size_t g = 0; g < groups.size(); ++g)
    {
        EXPECT_STREQ (groups[g].title, titles[g]);
        EXPECT_EQ (idsOf (groups[g].controls), knobs[g]) << titles[g];
        EXPECT_EQ (idsOf (groups[g].secondControls), seconds[g]) << titles[g];
        for (const auto* list : { &groups[g].controls, &groups[g].secondControls })
            for (const auto& s : *list)
                EXPECT_TRUE (specs::missingParameterIds (s, tree).isEmpty()) << s.parameterId;
    }

    const auto strip = playStripSpecs();
    EXPECT_EQ (idsOf (strip), (juce::StringArray { "voice-mono", "voice-legato", "porta-amount", "pitch-bend-range" }));
    for (const auto& s : strip)
        EXPECT_TRUE (specs::missingParameterIds (s, tree).isEmpty()) << s.parameterId;

    // 28 zone ids are four for each of the seven layer switches. The first and last id are pinned
    // below, so the list must run from osc1 to sub like the switches do.
    const auto zones = ZoneEditor::zoneParameterIds();
    const auto switches = ZoneEditor::layerSwitchIds();
    EXPECT_EQ (zones.size(), 28);
    EXPECT_EQ (switches, (juce::StringArray { "osc1-on", "osc2-on", "osc3-on", "noise-on", "noise2-on", "noise3-on", "sub-on" }));
    for (const auto* ids : { &zones, &switches })
        for (const auto& id : *ids)
            EXPECT_NE (tree.getParameter (id), nullptr) << id;
    EXPECT_EQ (zones[0], "osc1-key-low");
    EXPECT_EQ (zones[27], "sub-vel-high");
}

TEST_F (PlayPageTest, TextsOfTheControlsAndPictures)
{
    // The range is linear from 2 to 24 st, so the middle is 2 + 0.5 x 22 = 13. The sign in front
    // goes through CharPointer_UTF8 because a juce::String made from a plain char literal expects
    // ASCII.
    set (tree, "pitch-bend-range", 0.0f);
    EXPECT_EQ (bendRangeText (tree), juce::String (juce::CharPointer_UTF8 ("\xc2\xb1")) + "2 st");
    set (tree, "pitch-bend-range", 1.0f);
    EXPECT_EQ (bendRangeText (tree), juce::String (juce::CharPointer_UTF8 ("\xc2\xb1")) + "24 st");
    set (tree, "pitch-bend-range", 0.5f);
    EXPECT_EQ (bendRangeText (tree), juce::String (juce::CharPointer_UTF8 ("\xc2\xb1")) + "13 st");

    set (tree, "semitones", semitoneValue (40));
    EXPECT_EQ (integerValueOf (tree, "semitones"), 40);
    set (tree, "semitones", semitoneValue (-48));
    EXPECT_EQ (integerValueOf (tree, "semitones"), -48);
    // A value just short of 1 must already read as the full 8 voices, not 7. The two lines after
    // it check that an unknown id and a null id both read as 0.
    set (tree, "unison-voices", 0.99f);
    EXPECT_EQ (integerValueOf (tree, "unison-voices"), 8);
    EXPECT_EQ (integerValueOf (tree, "no-such-parameter"), 0);
    EXPECT_EQ (integerValueOf (tree, nullptr), 0);

    // A tree without parameters: the text is empty rather than a range made up from 0.
    test::LayoutHolder empty ({});
    EXPECT_EQ (bendRangeText (empty.tree), "");

    struct Case
    {
        float amount;
        const char* text;
    };
    // From 0.25 up each quarter multiplies the time by ten: 10 ms, 100 ms, 1 s, 10 s. Carried on
    // down, that curve would give about 1 ms at 0.001, yet the text is "0 MS", so the bottom end
    // is its own case. From 1000 ms on the text changes to seconds with two decimals.
    for (const auto& c : { Case { 0.0f, "0 MS" }, Case { 0.001f, "0 MS" }, Case { 0.25f, "10 MS" }, Case { 0.5f, "100 MS" },
                           Case { 0.75f, "1.00 S" }, Case { 1.0f, "10.00 S" } })
        EXPECT_EQ (glideTimeText (c.amount), c.text) << c.amount;
}

// Cell bounds of a card of the given controls and size.
struct LayoutCase
{
    const char* what;
    const char* title;
    // The first list becomes the knobs, the second the other controls; cells below lists the knobs
    // first, then the seconds.
    std::vector<ControlSpec> knobs, seconds;
    int width, height;
    // Both in card coordinates. An empty picture rectangle is the expected result for a card
    // without one.
    juce::Rectangle<int> controls, picture;
    std::vector<juce::Rectangle<int>> cells;
};

TEST_F (PlayPageTest, GroupCardsLayTheirCellsOutInRowsOrStacked)
{
    const auto knob = [] (const char* id) { return spec (id, "Knob"); };
    // The content lies 6 px inside the sides and the bottom and starts at y = 32: a 300 x 174 card
    // has 288 x 136 px. The control column sits at the right edge and the picture ends 5 px before
    // it: 294 - 56 = 238, and 238 - 5 - 6 = 227 wide. Cells of the same height are one row apart:
    // 136 / 2 = 68 px (43, 111) or 168 / 3 = 56 px (37, 93, 149).
    const std::vector<LayoutCase> cases {
        // Two knobs in two rows, centred at 1/4 and 3/4 of the content (136 px).
        { "two knobs", "PITCH", { knob ("pitch-bend-range"), knob ("semitones") }, {}, 300, 174,
          { 238, 32, 56, 136 }, { 6, 32, 227, 136 }, { { 238, 43, 56, 56 }, { 238, 111, 56, 56 } } },
        // At 168 px three rows: the two knobs at 1/6 and 5/6.
        { "two knobs, three rows", "PITCH", { knob ("pitch-bend-range"), knob ("semitones") }, {}, 300, 206,
          { 238, 32, 56, 168 }, { 6, 32, 227, 168 }, { { 238, 37, 56, 56 }, { 238, 149, 56, 56 } } },
        // One cell goes to row 1, in either number of rows.
        { "one knob", "PITCH", { knob ("semitones") }, {}, 300, 174,
          { 238, 32, 56, 136 }, { 6, 32, 227, 136 }, { { 238, 111, 56, 56 } } },
        { "one knob, three rows", "PITCH", { knob ("semitones") }, {}, 300, 206,
          { 238, 32, 56, 168 }, { 6, 32, 227, 168 }, { { 238, 93, 56, 56 } } },
        // More cells than rows: two a row in a 112 px column.
        { "knob, captioned stepper, switch", "GLIDE", { knob ("porta-amount") },
          { spec ("porta-curve", "Curve", true), spec ("porta-always") }, 300, 174,
          { 182, 32, 112, 136 }, { 6, 32, 171, 136 }, { { 182, 43, 56, 56 }, { 238, 43, 56, 56 }, { 182, 123, 56, 28 } } },
        // Three rows hold them one a row, in a 92 px column (not all knobs).
        { "knob, stepper, switch, three rows", "GLIDE", { knob ("porta-amount") },
          { spec ("porta-curve", "Curve", true), spec ("porta-always") }, 300, 206,
          { 202, 32, 92, 168 }, { 6, 32, 191, 168 }, { { 202, 37, 92, 56 }, { 202, 93, 92, 56 }, { 202, 161, 92, 28 } } },
        { "four knobs", "STACK", { knob ("unison-voices"), knob ("unison-detune"), knob ("unison-width"), knob ("semitones") }, {},
          300, 174, { 182, 32, 112, 136 }, { 6, 32, 171, 136 },
          { { 182, 43, 56, 56 }, { 238, 43, 56, 56 }, { 182, 111, 56, 56 }, { 238, 111, 56, 56 } } },
        // The voice card: no picture; four cells in two rows are stacked, the
        // last two sharing the last row.
        { "voice, stacked", "VOICE", {},
          { spec ("voice-mono"), spec ("voice-priority", "Priority", true), spec ("voice-legato"), spec ("voice-retrigger") },
          120, 174, { 6, 32, 108, 136 }, {}, { { 6, 42, 108, 28 }, { 6, 79, 108, 42 }, { 6, 130, 51, 28 }, { 62, 130, 51, 28 } } },
        { "voice, three rows", "VOICE", {},
          { spec ("voice-mono"), spec ("voice-priority", "Priority", true), spec ("voice-legato"), spec ("voice-retrigger") },
          120, 206, { 6, 32, 108, 168 }, {}, { { 6, 49, 108, 28 }, { 6, 93, 108, 56 }, { 6, 161, 54, 28 }, { 60, 161, 54, 28 } } },
        { "voice, one cell", "VOICE", {}, { spec ("voice-mono") }, 120, 174, { 6, 32, 108, 136 }, {}, { { 6, 123, 108, 28 } } },
    };

    for (const auto& c : cases)
    {
        GroupCard card (tree, { c.title, c.knobs, c.seconds });
        card.setSize (c.width, c.height);
        EXPECT_EQ (card.getControlsArea(), c.controls) << c.what;
        EXPECT_EQ (card.getPictureArea(), c.picture) << c.what;
        // ASSERT protects the indexing below. It leaves the whole test, so after a wrong cell
        // count the remaining cases are not run.
        ASSERT_EQ (card.getCells().size(), c.cells.size()) << c.what;
        for (size_t i = 0; i < c.cells.size(); ++i)
            EXPECT_EQ (card.getCells()[i].control->getBounds(), c.cells[i]) << c.what << ", cell " << i;
    }
}

TEST_F (PlayPageTest, KnobsAndSecondControlsAreAddedByTheirRules)
{
    const auto groups = playGroups();
    GroupCard voice (tree, groups[1]);
    GroupCard glide (tree, groups[2]);
    EXPECT_EQ (voice.getKind(), GroupCard::voice);
    EXPECT_EQ (glide.getKind(), GroupCard::glide);
    // A title that names no known card falls back to the voice kind, the one without a picture.
    EXPECT_EQ (GroupCard (tree, { "ANYTHING", {}, {} }).getKind(), GroupCard::voice);

    // Priority keeps its caption below, the switches run in row mode.
    const auto& cells = voice.getCells();
    ASSERT_EQ (cells.size(), 4u);
    const auto* priority = dynamic_cast<ParameterControl*> (cells[1].control);
    const auto* mono = dynamic_cast<ParameterControl*> (cells[0].control);
    ASSERT_NE (priority, nullptr);
    ASSERT_NE (mono, nullptr);
    // The same 42 px that the "voice, stacked" case gives its second cell: a captioned stepper
    // needs more height than the 28 px of a switch.
    EXPECT_EQ (cells[1].stackHeight, 42);
    EXPECT_TRUE (priority->captionBelow);
    EXPECT_FALSE (priority->rowMode);
    EXPECT_TRUE (mono->rowMode);
    EXPECT_EQ (cells[0].height, 28);

    // The glide time is a knob whose caption sits below in the muted ink.
    auto* time = dynamic_cast<ParameterControl*> (glide.getCells()[0].control);
    ASSERT_NE (time, nullptr);
    EXPECT_NE (time->getKnob(), nullptr);
    EXPECT_TRUE (time->captionBelow);
    EXPECT_EQ (time->getCaptionLabel().findColour (juce::Label::textColourId), palette::mutedInk());
    // One watcher for each of the three parameters of the GLIDE group, the knob and both second
    // controls.
    EXPECT_EQ (glide.watchedCount(), 3);
}

TEST_F (PlayPageTest, ThePageGivesTheVoiceCard120PixelsAndTheRestToThePictureCards)
{
    auto page = makePlayPage (tree);
    ASSERT_EQ (page->getCards().size(), 4u);
    EXPECT_EQ (page->getCards()[1]->getKind(), GroupCard::voice) << "the voice card is the second";
    EXPECT_EQ (panelAccentOf (*page), palette::get().accent);
    // The expected rectangles below are worked out with a gap of 2 px. If the palette's gap
    // changes, the test stops here instead of failing on every number.
    ASSERT_EQ (juce::roundToInt (palette::get().layoutGapD), 2);

    // Resizes the one page and returns its card bounds in card order; the same page is laid out
    // again for each width, so nothing may be left over from the width before.
    const auto boundsAt = [&] (int width)
    {
        page->setSize (width, 174);
        std::vector<juce::Rectangle<int>> bounds;
        for (const auto& card : page->getCards())
            bounds.push_back (card->getBounds());
        return bounds;
    };
    // (1000 - 120 - 3 x 2) / 3 = 291.33 a picture card.
    EXPECT_EQ (boundsAt (1000), (std::vector<juce::Rectangle<int>> { { 0, 0, 291, 174 }, { 293, 0, 120, 174 },
                                                                    { 415, 0, 291, 174 }, { 709, 0, 291, 174 } }));

    // Narrower than the voice card and the gaps: no card goes negative, the
    // voice card keeps its width and the last card ends at the page's edge.
    const auto narrow = boundsAt (125);
    // Here 125 - 120 - 6 = -1 px are left for the picture cards, so their width is held at 0. Laid
    // out plainly, the last card would lie at 2 + 120 + 2 + 2 = 126, one pixel outside the page,
    // hence the check of its right edge.
    EXPECT_EQ (narrow[1].getWidth(), 120);
    for (const auto& b : narrow)
        EXPECT_GE (b.getWidth(), 0);
    EXPECT_EQ (narrow[3].getRight(), 125);
    EXPECT_EQ (narrow[0], juce::Rectangle<int> (0, 0, 0, 174));
}

TEST_F (PlayPageTest, CardsRepaintWhenTheirParametersMove)
{
    GroupCard card (tree, playGroups()[3]);
    // A new card has already taken the current values as its starting point. followParameters()
    // reports a change once and then takes the new value as seen, which is why the second call
    // after each change returns false.
    EXPECT_FALSE (card.followParameters()) << "nothing moved";
    set (tree, "unison-width", 0.9f);
    EXPECT_TRUE (card.followParameters());
    EXPECT_FALSE (card.followParameters());
    set (tree, "porta-amount", 0.7f);
    EXPECT_FALSE (card.followParameters()) << "not a parameter of this card";
    set (tree, "unison-voices", 0.5f);
    EXPECT_TRUE (card.followParameters());

    test::LayoutHolder empty ({});
    GroupCard inert (empty.tree, playGroups()[3]);
    EXPECT_EQ (inert.watchedCount(), 0) << "a missing parameter has no watcher";
    inert.setSize (300, 174);
    EXPECT_NO_FATAL_FAILURE (test::paintComponent (inert)) << "missing values read as 0, unison voices as 1";
    specs::clearUnboundControlIds(); // the inert card's controls reported their ids
}

TEST_F (PlayPageTest, PitchPictureDrawsTheTranspositionAtTheRulerEndBeyond24)
{
    GroupCard card (tree, playGroups()[0]);
    card.setSize (300, 174);
    const auto picture = card.getPictureArea();
    // With the 227 px picture the ruler is 207 px wide and starts at x = 16. Its 48 semitones are
    // 4.3125 px each, so 0 st lies at 24 x 4.3125 + 16 = 119.5.
    const float x0 = (float) picture.getX() + 10.0f, iw = (float) picture.getWidth() - 20.0f;
    const int y0 = picture.getY() + 8;
    const auto xOf = [&] (int s) { return (float) (s + 24) * iw / 48.0f + x0; };

    // The transposition line is the 2 px accent column running down the ruler
    // (sampled below the texts and above the dot and the box).
    const auto lineColumns = [&] (int semitones)
    {
        // Changes the parameter and paints the card anew, so each transposition is measured in its
        // own image.
        set (tree, "semitones", semitoneValue (semitones));
        return accentColumns (test::paintComponent (card), y0 + 16, y0 + 30);
    };
    for (const int t : { 0, 12, -20, 24, 40, -48 })
    {
        const auto columns = lineColumns (t);
        ASSERT_FALSE (columns.empty()) << t;
        // 40 and -48 lie outside the ruler and must be drawn at its ends: 40 becomes 24, at x = 16
        // + 207 = 223, and -48 becomes -24, at x = 16.
        const float expected = xOf (juce::jlimit (-24, 24, t));
        // A 2 px line centred on the expected x covers the column before it and the one after. The
        // tolerance allows one column of rounding, and 0.01 more for the float arithmetic.
        EXPECT_NEAR ((float) columns.front(), expected - 1.0f, 1.01f) << t;
        EXPECT_NEAR ((float) columns.back(), expected, 1.01f) << t;
    }
}

TEST_F (PlayPageTest, StackPictureSpreadsTheVoicesByDetuneAndWidth)
{
    GroupCard card (tree, playGroups()[3]);
    card.setSize (300, 174);
    const auto picture = card.getPictureArea();
    const float x0 = (float) picture.getX() + 10.0f, y0 = (float) picture.getY() + 8.0f;
    const float iw = (float) picture.getWidth() - 20.0f, ih = (float) picture.getHeight() - 16.0f;
    // The dots use the height less 12 px at the bottom, so their centre line lies 6 px above the
    // middle of the inner area.
    const float dh = ih - 12.0f, cx = x0 + iw / 2.0f, cy = y0 + dh / 2.0f;
    const auto isDot = [&] (const juce::Image& image, float x, float y)
    {
        return test::colourDistance (image.getPixelAt (juce::roundToInt (x), juce::roundToInt (y)), palette::get().accent) < 40;
    };

    set (tree, "unison-voices", 0.0f); // one voice
    // Detune and width are set high on purpose: a single voice must ignore both and stay in the
    // centre.
    set (tree, "unison-detune", 0.8f);
    set (tree, "unison-width", 1.0f);
    auto image = test::paintComponent (card);
    EXPECT_TRUE (isDot (image, cx, cy)) << "a single voice sits in the centre";
    EXPECT_FALSE (isDot (image, cx + 0.85f * iw / 2.0f, cy - 0.8f * dh / 2.0f));

    set (tree, "unison-voices", 0.99f); // eight voices: the outer ones at the ends of the spread
    image = test::paintComponent (card);
    // The outer dots lie at 85 % of the half width, and at the detune share of the half height.
    // Image y grows downwards, so the minus sign puts the right dot above the centre line and the
    // left one below it.
    EXPECT_TRUE (isDot (image, cx + 0.85f * iw / 2.0f, cy - 0.8f * dh / 2.0f));
    EXPECT_TRUE (isDot (image, cx - 0.85f * iw / 2.0f, cy + 0.8f * dh / 2.0f));

    set (tree, "unison-detune", 0.0f); // no detune: every dot on the centre line
    image = test::paintComponent (card);
    EXPECT_TRUE (isDot (image, cx + 0.85f * iw / 2.0f, cy));
    // The place of the detuned dot must now be empty, which shows that the dot has moved and not
    // only that another was drawn.
    EXPECT_FALSE (isDot (image, cx + 0.85f * iw / 2.0f, cy - 0.8f * dh / 2.0f));
}

TEST_F (PlayPageTest, TheStripStacksItsSwitchesBesideItsKnobs)
{
    PlayStrip strip (tree);
    ASSERT_EQ (strip.getSwitches().size(), 2u);
    ASSERT_EQ (strip.getKnobs().size(), 2u);
    EXPECT_TRUE (strip.getSwitches()[0]->rowMode);
    EXPECT_EQ (strip.getSwitches()[0]->presentation(), ParameterControl::Presentation::switchStack);
    EXPECT_EQ (strip.getSwitches()[1]->presentation(), ParameterControl::Presentation::namedSwitch);
    EXPECT_NE (strip.getKnobs()[0]->getKnob(), nullptr);
    EXPECT_EQ (strip.getKnobs()[1]->parameterId(), "pitch-bend-range");

    // 205 x 60: inner 193 x 54, switch column min(96, 84) = 84; each switch
    // (54 - 4) / 2 = 25 high, 4 apart; the knobs share 193 - 84 - 5 = 104 px.
    strip.setSize (205, 60);
    // Second switch: 3 + 25 + 4 = 32. The knobs start at 6 + 84 + 5 = 95 and take 104 / 2 = 52 px
    // each, so the second starts at 147.
    EXPECT_EQ (strip.getSwitches()[0]->getBounds(), juce::Rectangle<int> (6, 3, 84, 25));
    EXPECT_EQ (strip.getSwitches()[1]->getBounds(), juce::Rectangle<int> (6, 32, 84, 25));
    EXPECT_EQ (strip.getKnobs()[0]->getBounds(), juce::Rectangle<int> (95, 3, 52, 54));
    EXPECT_EQ (strip.getKnobs()[1]->getBounds(), juce::Rectangle<int> (147, 3, 52, 54));

    // The side margins alone take 12 px of the 10, so the inner width would be -2 if it were not
    // held at 0.
    strip.setSize (10, 5); // nothing inside: no negative size
    for (const auto* c : strip.getSwitches())
        EXPECT_EQ (c->getWidth(), 0);
}
} // namespace brevalon
