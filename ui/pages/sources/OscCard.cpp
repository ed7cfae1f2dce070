/*
 * Builds an oscillator card's child controls once from its specs, then switches pages by showing
 * and hiding them. The constructor sorts the spec's controls into page groups, resized() gives
 * bounds to hidden and shown controls alike, and pageChanged() picks what is visible from the
 * current page. Both methods use bottomRowOf(), so the strip along the card's foot shows either
 * the morph field or a group's bottom row. They also dereference the children without null checks,
 * so the children must exist before either runs.
 */
#include "ui/pages/sources/OscCard.h"

#include "ui/pages/routing/CrossModMatrix.h"
#include "ui/pages/sources/MorphField.h"
#include "ui/pages/sources/OscillatorToolbar.h"
#include "ui/pages/sources/PitchField.h"
#include "ui/pages/sources/WaveformWaterfall.h"
#include "ui/shared/PageDrawing.h"

#include <algorithm>

namespace brevalon
{
std::unique_ptr<FaderStack> makeFaderStack (juce::AudioProcessorValueTreeState& tree, const std::vector<FaderSpec>& specs)
{
    return std::make_unique<FaderStack> (tree, specs);
}

namespace standing
{
    namespace
    {
        // The id carries no oscillator number, so the knob on each card edits the same parameter.
        constexpr ControlSpec ringSpec { .parameterId = "ring-level", .label = "Ring" };

        // The X-MOD page's well and the parts beside it.
        struct XmodPlaces
        {
            juce::Rectangle<int> well, grid, ring;
        };

        // On a 400 x 258 card the well spans x 6 to 336 and is 200 high. The ring begins where the
        // well ends, stops 6 px short of the right edge and sits at y 122, centred on the well's
        // height. The clamps keep widths and heights from going negative on a small card.
        XmodPlaces xmodPlaces (int w, int h)
        {
            const int xw = std::max (0, w - 12);
            const int xh = std::max (0, std::max (0, h - 54) - 4);
            const int wellWidth = std::max (0, xw - 58);
            return { { 6, 54, wellWidth, xh },
                     { 16, 60, std::max (0, wellWidth - 20), std::max (0, xh - 12) },
                     { xw - 52, 54 + (xh - 64) / 2, 58, 64 } };
        }
    } // namespace

    OscCard::OscCard (juce::AudioProcessorValueTreeState& state, int n)
        : Card (state, "OSC " + juce::String (n), ("osc" + juce::String (n) + "-on").toRawUTF8()), oscillator (n)
    {
        const auto spec = specs::oscCard (n);

        toolbar = std::make_unique<OscillatorToolbar> (state, spec.display);
        addAndMakeVisible (*toolbar);
        pitchField = std::make_unique<PitchField> (state, spec.display.pitchId, spec.display.fixedId);
        addAndMakeVisible (*pitchField);
        waterfall = std::make_unique<WaveformWaterfall> (state, spec.display);
        addAndMakeVisible (*waterfall);
        morphField = std::make_unique<MorphField> (state, spec.morphTypeId, spec.morphAmountId);
        addAndMakeVisible (*morphField);

        sends = makeFaderStack (state, spec.sends);
        sends->onPressed = [this] { flashPower(); };
        addAndMakeVisible (*sends);

        for (const auto& c : spec.mixControls)
            mixControls.push_back (&addKnobControl (c));
        if (! mixControls.empty())
        {
            // JUCE calls resized() when a component's size changes, so after a bare field
            // assignment the layout is redone by hand.
            mixControls.front()->knobSize = 48;
            mixControls.front()->resized();
        }

        // The first group must exist before the loop, since back() is used even when the spec
        // starts with a bottom-row control.
        pageGroups.emplace_back();
        int knobCount = 0;
        for (const auto& c : spec.controls)
        {
            if (c.bottomRow)
            {
                pageGroups.back().bottomControls.push_back (&addRowControl (c));
                continue;
            }
            // A group closes after five knobs or at a newGroup mark, but not while it has no
            // knobs, so a mark on the first knob adds no blank page. Seven unmarked knobs give
            // groups of five and two. Bottom-row controls join the group open at that moment and
            // do not count.
            if (knobCount > 0 && (knobCount == 5 || c.newGroup))
            {
                pageGroups.emplace_back();
                knobCount = 0;
            }
            pageGroups.back().knobs.push_back (&addKnobControl (c));
            ++knobCount;
        }

        // The matrix takes a zero-based oscillator index, while n starts at 1.
        crossMod = std::make_unique<CrossModMatrix> (state, n - 1);
        addChildComponent (*crossMod);
        ringControl = &addKnobControl (ringSpec);

        setPages ({ "WAVE", "X-MOD", "TONE", "UNI", "PITCH", "MORPH" });
        pageChanged();
    }

    // Defined here because deleting through unique_ptr needs the complete child types, which the
    // header only forward-declares.
    OscCard::~OscCard() = default;

    std::vector<juce::Component*> OscCard::bottomRowOf (const PageGroup& group)
    {
        std::vector<juce::Component*> row (group.bottomControls.begin(), group.bottomControls.end());
        for (size_t j = 4; j < group.knobs.size(); ++j)
            row.push_back (group.knobs[j]);
        return row;
    }

    juce::Rectangle<int> OscCard::crossModWellBounds() const { return xmodPlaces (getWidth(), getHeight()).well; }

    void OscCard::resized()
    {
        const int w = getWidth(), h = getHeight();
        toolbar->setBounds (2, 26, w - 153, 26);
        pitchField->setBounds (w - 150, 28, 144, 22);
        waterfall->setBounds (2, 52, w - 153, h - 80);
        morphField->setBounds (4, h - 28, w - 157, 24);

        if (mixControls.size() >= 4)
        {
            mixControls[0]->setBounds (w - 150, 54, 72, 64);
            sends->setBounds (w - 78, 56, 72, 60);
            layoutRow ({ mixControls[1], mixControls[2], mixControls[3] }, { w - 150, 122, 144, h - 126 }, 3);
        }

        const auto xmod = xmodPlaces (w, h);
        crossMod->setBounds (xmod.grid);
        ringControl->setBounds (xmod.ring);

        for (const auto& group : pageGroups)
        {
            const int k = std::min (4, (int) group.knobs.size());
            // Up to four knobs form a two-column grid, centred in the height below y 54. With
            // three knobs and h = 258 there are two rows, 116 px high, so top is 96 and the third
            // knob sits at 156.
            const int rows = (k + 1) / 2;
            const int gridHeight = 56 * rows + 4 * std::max (0, rows - 1);
            const int top = 54 + std::max (0, (h - 58 - gridHeight) / 2);
            for (int j = 0; j < k; ++j)
                group.knobs[(size_t) j]->setBounds (w - 150 + (j % 2) * 72, top + (j / 2) * 60, 72, 56);

            const auto row = bottomRowOf (group);
            const int m = (int) row.size();
            if (m == 0)
                continue;
            // The last control absorbs the rounding remainder: w = 400 gives a span of 239, so
            // three controls are 79, 79 and 81 wide.
            const int span = w - 161;
            const int v = span / m;
            for (int j = 0; j < m; ++j)
                row[(size_t) j]->setBounds (6 + j * v, h - 28, j == m - 1 ? span - j * v : v, 26);
        }
    }

    void OscCard::pageChanged()
    {
        const int p = getCurrentPage();
        waterfall->setVisible (p != xmodPage);
        sends->setVisible (p == wavePage);
        for (auto* c : mixControls)
            c->setVisible (p == wavePage);
        crossMod->setVisible (p == xmodPage);
        ringControl->setVisible (p == xmodPage);

        bool groupHasBottomRow = false;
        for (size_t i = 0; i < pageGroups.size(); ++i)
        {
            // Group 0 belongs to page 2 (TONE), as the first two pages have their own controls.
            const bool shown = p == (int) i + 2;
            for (auto* c : pageGroups[i].knobs)
                c->setVisible (shown);
            for (auto* c : pageGroups[i].bottomControls)
                c->setVisible (shown);
            if (shown)
                groupHasBottomRow = ! bottomRowOf (pageGroups[i]).empty();
        }
        // The morph field and a bottom row occupy the same strip at h - 28, so one must hide for
        // the other.
        morphField->setVisible (p != xmodPage && ! groupHasBottomRow);
    }

    void OscCard::paintContent (juce::Graphics& g)
    {
        if (crossMod->isVisible())
            paintGridWell (g, crossModWellBounds().toFloat(), 1, 1);
    }
} // namespace standing
} // namespace brevalon
