/*
 * Builds each gallery sheet afresh under each theme, checks its layout, then takes snapshots and
 * counts pixels that differ from the corner. The theme is global state, so it is switched before
 * the sheets are built.
 */
#include "UiTestSupport.h"

#include <gtest/gtest.h>

namespace brevalon
{
namespace
{
    void checkSheet (const gallery::Entry& entry, juce::LookAndFeel& lookAndFeel)
    {
        auto sheet = gallery::build (entry, lookAndFeel);
        ASSERT_NE (sheet, nullptr);
        ASSERT_GT (sheet->getWidth(), 0);
        ASSERT_GT (sheet->getHeight(), 0);
        // An entry that builds some other component skips the layout checks and is only painted.
        if (auto* s = dynamic_cast<gallery::Sheet*> (sheet.get()))
            for (auto* widget : s->widgets())
            {
                ASSERT_NE (widget->getParentComponent(), nullptr);
                EXPECT_TRUE (widget->getParentComponent()->getLocalBounds().contains (widget->getBounds()))
                    << widget->getBounds().toString();
                // Widget bounds are relative to the parent, so they are converted to sheet
                // coordinates first; this also catches a cell that itself sticks out of the sheet.
                EXPECT_TRUE (sheet->getLocalBounds().contains (sheet->getLocalArea (widget->getParentComponent(), widget->getBounds())));
            }

        for (float scale : { 1.0f, 2.0f })
        {
            const auto image = gallery::snapshot (*sheet, scale);
            EXPECT_EQ (image.getWidth(), juce::roundToInt ((float) sheet->getWidth() * scale));
            // The corner pixel stands for the background. Every third pixel each way is compared
            // with it, so a 300 by 200 image gives 100 * 67 = 6700 samples, of which more than 100
            // must differ.
            const juce::Colour first = image.getPixelAt (0, 0);
            int differing = 0;
            for (int y = 0; y < image.getHeight(); y += 3)
                for (int x = 0; x < image.getWidth(); x += 3)
                    differing += test::colourDistance (image.getPixelAt (x, y), first) > 30 ? 1 : 0;
            EXPECT_GT (differing, 100) << "the sheet shows its widgets";
        }
        sheet->setLookAndFeel (nullptr);
    }
} // namespace

class GalleryTest : public test::UiTest
{
};

// Every sheet of the widget gallery builds, lays its widgets inside their cells
// and paints something at 100 % and 200 %, in every theme.
TEST_F (GalleryTest, EverySheetPaints)
{
    ASSERT_GE (gallery::entries().size(), 10u);
    juce::StringArray names;
    for (const auto& entry : gallery::entries())
    {
        EXPECT_FALSE (names.contains (entry.name)) << "sheet names are file names and must be unique: " << entry.name;
        names.add (entry.name);
    }

    for (const auto& row : theme::table())
    {
        // The last theme stays selected afterwards; the UiTest constructor selects "dark" again
        // for the next test.
        theme::switchTo (row.id);
        for (const auto& entry : gallery::entries())
        {
            SCOPED_TRACE ((juce::String (row.id) + " " + entry.name).toStdString());
            checkSheet (entry, lookAndFeel);
        }
    }
}
} // namespace brevalon
