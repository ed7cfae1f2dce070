// Gallery sheet of the patch browser, each cell over a library in a private
// Documents folder: an empty library, the factory bank as installed, a filter,
// a long scrolled list, hovered, picked and selected rows, the footer steppers
// and a hovered star.

#include "library/PatchStorage.h"
#include "platform/Platform.h"
#include "tools/gallery/Gallery.h"
#include "ui/pages/browser/PatchBrowser.h"

#include <functional>

namespace brevalon::gallery
{
namespace
{
    using Target = PatchBrowser::Target;

    // A Documents folder of the cell's own, deleted with the cell.
    struct PrivateDocuments
    {
        explicit PrivateDocuments (bool withFactoryBank)
        {
            previous = platform::documentsFolder();
            folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("brevalon-gallery-browser", "");
            folder.createDirectory();
            platform::testing::setDocumentsFolder (folder);
            if (! withFactoryBank)
            {
                patchstorage::factoryFolder().createDirectory();
                patchstorage::factoryFolder().getChildFile (".installed").replaceWithText (patchstorage::installedBankVersion());
            }
        }

        ~PrivateDocuments() { folder.deleteRecursively(); }

        // Gives the gallery its own Documents folder back.
        void restore() const { platform::testing::setDocumentsFolder (previous); }

        juce::File folder, previous;
    };

    class BrowserCell : public juce::Component
    {
    public:
        BrowserCell (int width, int height, bool withFactoryBank, const std::function<void (PatchBrowser&)>& stage)
            : documents (withFactoryBank)
        {
            browser = std::make_unique<PatchBrowser>();
            addAndMakeVisible (*browser);
            browser->setBounds (0, 0, width, height);
            setSize (width, height);
            if (stage != nullptr)
                stage (*browser);
            documents.restore();
        }

        ~BrowserCell() override { browser.reset(); }

    private:
        PrivateDocuments documents;
        std::unique_ptr<PatchBrowser> browser;
    };

    void hoverOn (PatchBrowser& b, juce::Point<int> at)
    {
        hover (b, at.toFloat());
        b.mouseMove (mouseAt (b, at.toFloat()));
    }

    // Sixty more sounds in memory so the list scrolls.
    void lengthen (PatchBrowser& b)
    {
        for (int i = 0; i < 60; ++i)
        {
            PatchEntry e;
            e.name = "Sketch " + juce::String (i + 1);
            e.bank = patchstorage::userShelf;
            e.category = i % 2 == 0 ? "Pad" : "Keys";
            e.author = "You";
            e.rating = i % 6;
            b.library.sounds.push_back (e);
        }
        b.applyFilter();
    }

    std::unique_ptr<juce::Component> sheet()
    {
        auto s = std::make_unique<Sheet> ("Patch browser");
        const auto add = [&s] (const juce::String& caption, bool factory, std::function<void (PatchBrowser&)> stage)
        { s->add (caption, std::make_unique<BrowserCell> (1000, 600, factory, stage), Ground::backdrop); };

        s->row ("Libraries");
        add ("empty library", false, nullptr);
        add ("the factory bank, a sound loaded and edited", true, [] (PatchBrowser& b)
        {
            b.selectRow (2, {});
            b.setEdited (true);
        });

        s->row ("Filters and scrolling");
        add ("Factory/Bass, two tags, favourites and a search: path line, counts, clear cross", true, [] (PatchBrowser& b)
        {
            b.shelfPath = "Factory/Bass";
            b.expandedPaths.add ("Factory/Bass");
            b.favouritesOnly = true;
            for (auto& sound : b.library.sounds)
                sound.favourite = sound.name.containsIgnoreCase ("e");
            b.filterTags = { b.library.tags[0] };
            b.searchField.setText ("a", false);
            b.rebuildTree();
            b.applyFilter();
            hoverOn (b, b.layout.clearFilterButton.getCentre());
        });
        add ("a long list scrolled, its scrollbar hovered", true, [] (PatchBrowser& b)
        {
            b.firstVisibleRow = 200;
            b.applyFilter();
            hoverOn (b, b.layout.scrollbarTrack.getCentre());
        });

        s->row ("Rows");
        add ("selected row 1, picked rows 3 and 4, hovered row 6, selected tree row", false, [] (PatchBrowser& b)
        {
            lengthen (b);
            b.shelfPath = patchstorage::userShelf;
            b.applyFilter();
            b.selectRow (1, {});
            b.picked.push_back (b.visible[3]);
            b.picked.push_back (b.visible[4]);
            hoverOn (b, b.rowBounds (6).getCentre().translated (-100, 0));
        });
        add ("a hovered star: three lit in the highlight colour", false, [] (PatchBrowser& b)
        {
            lengthen (b);
            const auto stars = b.starsBounds (b.rowBounds (2));
            hoverOn (b, { stars.getX() + stars.getWidth() * 3 / 10, stars.getCentreY() });
        });

        s->row ("Footer, chips and sizes");
        add ("octave stepper hovered up, preview off, pinned, disabled chips", true, [] (PatchBrowser& b)
        {
            b.previewOn = false;
            b.pinned = true;
            b.previewOctave = 6;
            b.previewSeconds = 7.5f;
            b.repaint();
            hoverOn (b, b.layout.headerControls[2].getCentre());
        });
        s->add ("small: 560 x 360, the tags scrolled", std::make_unique<BrowserCell> (560, 360, true, [] (PatchBrowser& b)
        {
            b.tagScroll = 1;
            b.resized();
            hoverOn (b, b.tagChipBounds (b.library.tags.size() - 1).getCentre());
        }),
                Ground::backdrop);
        s->finish();
        return s;
    }

    const Register browserSheet { "browser", "Patch browser", sheet };
} // namespace
} // namespace brevalon::gallery
