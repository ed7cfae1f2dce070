// Mouse editing on the editor's own envelope panel, at 100 % and 200 %: the
// events arrive through the window, so the canvas mapping is checked under the
// editor's scale; the capture hook shows the edited page.

#include "../../editor/EditorTestSupport.h"

#include "engine/modulation/CurveStore.h"
#include "engine/modulation/Curves.h"
#include "ui/editor/CaptureHook.h"
#include "ui/pages/modulation/EnvelopeCurveModel.h"
#include "ui/pages/modulation/ModulatorPanel.h"

namespace brevalon
{
namespace
{
    class ModulatorMouseInEditor : public test::CaptureEditorTest
    {
    };

    int envelopePage (const ModulatorPanel& panel, const juce::String& title)
    {
        for (int i = 0; i < panel.pageCount(); ++i)
            if (panel.entry (i).title == title)
                return i;
        return -1;
    }
} // namespace

TEST_F (ModulatorMouseInEditor, CanvasEditsLandWhereThePointerIsAtEveryZoom)
{
    if (! test::ensureWindowManager())
        GTEST_SKIP() << "no display";
    open();
    for (int zoom : { 100, 200 })
    {
        processor->curveStore.setEnvelopeNodes (0, {});
        const auto reply = send ("page 0\nzoom " + juce::String (zoom), zoom);
        ASSERT_EQ (reply.size(), 3) << reply.joinIntoString ("|");
        auto& panel = *editor->getEnvelopePanel();
        const int page = envelopePage (panel, "ENV 1");
        ASSERT_GE (page, 0);
        ASSERT_EQ (send ("envpage " + juce::String (page), zoom + 1)[1], "ok");
        panel.currentModel()->animateView (0.0, true);
        ASSERT_TRUE (panel.isShowing() || panel.isVisible());

        test::OnScreen screen (*editor);
        test::pumpMessages (100);
        const auto before = "before" + juce::String (zoom) + ".png";
        EXPECT_EQ (send ("snap " + before, zoom + 2).size(), 2);

        // A click in the release adds a user node where the pointer is, off the
        // grid (Alt turns the page's snap the other way).
        const auto alt = panel.isSnapOn() ? juce::ModifierKeys (juce::ModifierKeys::altModifier) : juce::ModifierKeys();
        const auto* model = panel.currentEnvelopeModel();
        const auto display = model->displayNodes();
        const auto a = panel.nodeToPoint (panel.currentNodes()[(size_t) display.marks[4]]);
        const auto b = panel.nodeToPoint (panel.currentNodes()[(size_t) display.marks[5]]);
        const auto at = juce::Point<float> ((a.x + b.x) * 0.5f, std::min (a.y, b.y) + 12.0f).toInt().toFloat();
        ASSERT_EQ (panel.nodeNear (at), -1);
        const auto wanted = panel.pointToNode (at, panel.snapActive (alt));
        test::click (panel, at, alt);
        const auto stored = processor->curveStore.envelopeNodes (0);
        ASSERT_EQ (stored.size(), 1u) << zoom;
        const int user = panel.getFocusNode();
        ASSERT_GE (user, 0);
        EXPECT_NEAR (panel.currentNodes()[(size_t) user].x, wanted.x, 0.002f) << zoom;
        EXPECT_NEAR (panel.currentNodes()[(size_t) user].level, wanted.level, 0.002f) << zoom;

        // Dragging it 20 px down lowers it by 20 px of the plot.
        const auto from = panel.nodeToPoint (panel.currentNodes()[(size_t) user]);
        const float level = panel.currentNodes()[(size_t) user].level;
        test::press (panel, from, alt);
        test::drag (panel, from, from + juce::Point<float> (0.0f, 10.0f), alt);
        test::drag (panel, from, from + juce::Point<float> (0.0f, 20.0f), alt);
        test::release (panel, from, from + juce::Point<float> (0.0f, 20.0f), alt);
        const float expected = panel.levelAtY (from.y + 20.0f);
        EXPECT_NEAR (panel.currentNodes()[(size_t) user].level, expected, 0.003f) << zoom;
        EXPECT_LT (panel.currentNodes()[(size_t) user].level, level) << zoom;

        // The wheel over the plot zooms the window to 75 %.
        const float span = model->visibleSpan();
        test::wheel (panel, panel.plotArea().getCentre(), 0.5f);
        EXPECT_NEAR (model->visibleSpan(), span * 0.75f, 1.0e-3f) << zoom;

        const auto name = "edited" + juce::String (zoom) + ".png";
        const auto shot = send ("snap " + name, zoom + 3);
        EXPECT_EQ (shot.size(), 2) << shot.joinIntoString ("|");
        ASSERT_TRUE (folder.getChildFile (name).existsAsFile());
        // The capture shows the edited page.
        juce::MemoryBlock plain, edited;
        folder.getChildFile (before).loadFileAsData (plain);
        folder.getChildFile (name).loadFileAsData (edited);
        EXPECT_GT (plain.getSize(), 0u);
        EXPECT_NE (plain, edited) << zoom;
    }
}
} // namespace brevalon
