/*
 * Collects sheet factories in one list and turns them into pages of captioned widgets that can be
 * painted to images. A Register object appends its factory to entries(), and build() later runs it
 * and puts the result under a look-and-feel. The factory fills a Sheet through row() and add(),
 * which wrap each widget in a Cell, and calls finish() after the last add, since only that places
 * the cells and sizes the sheet. mouseAt() and hover() bring widgets into pointer states before
 * snapshot() paints them.
 */
#include "tools/gallery/Gallery.h"

#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Painters.h"
#include "ui/lookandfeel/Palette.h"

namespace brevalon::gallery
{
namespace
{
    constexpr int margin = 16;
    constexpr int captionHeight = 16;
    constexpr int groundPad = 10;
    constexpr int cellGap = 12;
    constexpr int rowTitleHeight = 22;
    // Has to clear the heading that Sheet::paint draws at fixed heights: the text from 8 to 30 and
    // the line at 30.
    constexpr int sheetTitleHeight = 34;

    // One captioned cell: its ground and the widget on it.
    class Cell : public juce::Component
    {
    public:
        // The widget must have its size by now, because the cell's own size is worked out from it
        // here and not again later.
        Cell (juce::String text, std::unique_ptr<juce::Component> content, Ground g)
            : caption (std::move (text)), widget (std::move (content)), ground (g)
        {
            // Set before the widget is added, so that a widget looking up through its parents on
            // being added already finds the flag.
            if (ground == Ground::surface)
                setFlag (*this, props::standingSurface, true);
            if (ground == Ground::drawer)
                setFlag (*this, props::drawerSurface, true);
            addAndMakeVisible (*widget);
            // A 60 by 20 widget on a surface gets a cell at least 80 wide and 16 + 20 + 20 = 56
            // high; on the backdrop it is 36 high. A long caption widens the cell instead of being
            // cut.
            setSize (std::max (widget->getWidth() + 2 * pad(), captionWidth() + 4),
                     captionHeight + widget->getHeight() + 2 * pad());
        }

        // Widgets on the backdrop stand on nothing of their own.
        int pad() const { return ground == Ground::backdrop ? 0 : groundPad; }

        int captionWidth() const
        {
            // Measured in upper case, as paint draws it, and rounded up so that a fraction of a
            // pixel does not shorten the text.
            return (int) std::ceil (stringWidth (fonts::forRole (fonts::Caption), caption.toUpperCase()));
        }

        void resized() override
        {
            const auto g = groundArea();
            // Only moves the widget, which keeps its size. The centring shows when the caption is
            // wider than the widget.
            widget->setTopLeftPosition (g.getCentreX() - widget->getWidth() / 2, g.getY() + pad());
        }

        juce::Rectangle<int> groundArea() const
        {
            return getLocalBounds().withTrimmedTop (captionHeight);
        }

        void paint (juce::Graphics& g) override
        {
            const auto& p = palette::get();
            g.setColour (p.textSecondary);
            g.setFont (fonts::forRole (fonts::Caption));
            g.drawText (caption.toUpperCase(), getLocalBounds().withHeight (captionHeight - 3),
                        juce::Justification::centredLeft, true);

            const auto area = groundArea().toFloat();
            // The header looks like the surface here, but the constructor sets no flag for it, so
            // a widget can tell the two apart.
            switch (ground)
            {
                case Ground::surface:
                case Ground::header:
                    draw::surface (g, area, p.popupCorner);
                    break;
                case Ground::drawer:
                    g.setColour (p.graphBackground);
                    g.fillRoundedRectangle (area, p.popupCorner);
                    break;
                case Ground::backdrop:
                    break;
            }
        }

        juce::Component* getWidget() const { return widget.get(); }

    private:
        juce::String caption;
        std::unique_ptr<juce::Component> widget;
        Ground ground;
    };
} // namespace

std::vector<Entry>& entries()
{
    // Created on the first call, because Register objects in other files may run before the
    // statics of this one; their order between files is not defined.
    static std::vector<Entry> list;
    return list;
}

Register::Register (juce::String name, juce::String title, std::function<std::unique_ptr<juce::Component>()> make)
{
    // Usually runs during static initialisation, before JUCE is set up, so the factory is only
    // stored and not called.
    entries().push_back ({ std::move (name), std::move (title), std::move (make) });
}

//==============================================================================
Sheet::Sheet (juce::String sheetTitle)
    : title (std::move (sheetTitle))
{
    setOpaque (true);
}

Sheet::~Sheet()
{
    // The widgets go first, while the kept objects they may read still live. The pointers in rows
    // dangle from here on and must not be used.
    cells.clear();
}

void Sheet::row (const juce::String& rowTitle)
{
    rows.push_back ({ rowTitle, {}, 0 });
}

juce::Component& Sheet::add (const juce::String& caption, std::unique_ptr<juce::Component> widget, Ground ground)
{
    // Widgets added before any row() get an untitled row, so rows.back() is valid below.
    if (rows.empty())
        row ({});
    // cells owns the Cell and rows only points to it. Nothing but a Cell goes into cells, which is
    // what the static_cast calls rely on.
    auto* cell = cells.add (new Cell (caption, std::move (widget), ground));
    addAndMakeVisible (*cell);
    rows.back().cells.push_back (cell);
    return *static_cast<Cell*> (cell)->getWidget();
}

std::vector<juce::Component*> Sheet::widgets() const
{
    std::vector<juce::Component*> list;
    for (auto* c : cells)
        list.push_back (static_cast<Cell*> (c)->getWidget());
    return list;
}

void Sheet::finish()
{
    // For example, a first titled row starts at 42 with its cells at 64. Cells 80 and 100 wide
    // stand at x 16 and 108 and need 224, so the minimum width of 360 holds. If the tallest is 56,
    // the next row starts at 136.
    int y = sheetTitleHeight + margin / 2, width = 360;
    for (auto& r : rows)
    {
        r.y = y;
        y += r.title.isNotEmpty() ? rowTitleHeight : 0;
        int x = margin, height = 0;
        for (auto* cell : r.cells)
        {
            cell->setTopLeftPosition (x, y);
            x += cell->getWidth() + cellGap;
            height = std::max (height, cell->getHeight());
        }
        // x already includes a gap after the last cell, which is taken off before the right margin
        // is added.
        width = std::max (width, x - cellGap + margin);
        y += height + margin;
    }
    setSize (width, y);
}

void Sheet::paint (juce::Graphics& g)
{
    const auto& p = palette::get();
    g.fillAll (p.editorBackdrop);
    g.setColour (p.headerText);
    g.setFont (fonts::forRole (fonts::Title).withHeight (15.0f));
    // The theme name is part of the heading, so an image shows which theme it was painted in.
    g.drawText (title.toUpperCase() + "   " + theme::currentName(), juce::Rectangle<int> (margin, 8, getWidth() - 2 * margin, 22),
                juce::Justification::centredLeft, true);
    g.setColour (p.headerAccent.withAlpha (0.7f));
    g.fillRect (margin, 30, 40, 1);

    g.setFont (fonts::forRole (fonts::Tab));
    for (const auto& r : rows)
        if (r.title.isNotEmpty())
        {
            g.setColour (p.textBright);
            g.drawText (r.title.toUpperCase(), juce::Rectangle<int> (margin, r.y, getWidth() - 2 * margin, rowTitleHeight - 6),
                        juce::Justification::centredLeft, true);
        }
}

//==============================================================================
PaintCell::PaintCell (int width, int height, std::function<void (juce::Graphics&, juce::Rectangle<float>)> p)
    : painter (std::move (p))
{
    // Sized at once because a Cell reads the size when the widget is added.
    setSize (width, height);
}

void PaintCell::paint (juce::Graphics& g)
{
    // Calling an empty std::function would throw.
    if (painter != nullptr)
        painter (g, getLocalBounds().toFloat());
}

//==============================================================================
juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> position, juce::ModifierKeys mods, int clicks)
{
    const auto now = juce::Time::getCurrentTime();
    // The press has the same position and time as the event itself, and the last argument says the
    // mouse has not been dragged.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &c, &c, now, position, now, clicks, false);
}

void hover (juce::Component& c, juce::Point<float> position)
{
    // Calls the handlers directly. The real pointer does not move, so isMouseOver() does not
    // change.
    c.mouseEnter (mouseAt (c, position));
    c.mouseMove (mouseAt (c, position));
}

juce::Image snapshot (juce::Component& c, float scale)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, scale);
}

std::unique_ptr<juce::Component> build (const Entry& entry, juce::LookAndFeel& lookAndFeel)
{
    auto sheet = entry.make();
    if (sheet != nullptr)
    {
        // The sheet does not own the look-and-feel, which must outlive it. Children without one of
        // their own inherit it.
        sheet->setLookAndFeel (&lookAndFeel);
        // Animations that a widget starts when it is shown end at once.
        juce::Desktop::getInstance().getAnimator().cancelAllAnimations (true);
    }
    return sheet;
}
} // namespace brevalon::gallery
