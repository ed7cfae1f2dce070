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
        // Points the process-wide Documents folder at a fresh temporary one. The old value is read
        // first, because restore() needs it once the cell is staged.
        explicit PrivateDocuments (bool withFactoryBank)
        {
            previous = platform::documentsFolder();
            folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("brevalon-gallery-browser", "");
            folder.createDirectory();
            platform::testing::setDocumentsFolder (folder);
            if (! withFactoryBank)
            {
                // Leaves a marker with the current bank version in an otherwise empty factory
                // folder. The bank then looks installed already, and the browser starts with no
                // sounds.
                patchstorage::factoryFolder().createDirectory();
                patchstorage::factoryFolder().getChildFile (".installed").replaceWithText (patchstorage::installedBankVersion());
            }
        }

        // Deletes the files only. The process-wide setting is put back earlier, by restore(), so
        // that cells built later do not start from this cell's folder.
        ~PrivateDocuments() { folder.deleteRecursively(); }

        // Gives the gallery its own Documents folder back.
        void restore() const { platform::testing::setDocumentsFolder (previous); }

        juce::File folder, previous;
    };

    // Owns one browser together with the folder its library lives in. The private folder is the
    // current one only while the constructor runs, but its files stay on disk until the cell is
    // destroyed, so the browser can still reach them when the sheet is painted.
    class BrowserCell : public juce::Component
    {
    public:
        // The order matters: the documents member switches the folder in the initialiser list,
        // then the browser is built and sized, then the stage function puts it in the wanted
        // state, and only then is the old folder restored. Staging after sizing lets the function
        // use row and button bounds.
        BrowserCell (int width, int height, bool withFactoryBank, const std::function<void (PatchBrowser&)>& stage)
            : documents (withFactoryBank)
        {
            browser = std::make_unique<PatchBrowser>();
            addAndMakeVisible (*browser);
            browser->setBounds (0, 0, width, height);
            setSize (width, height);
            // An empty function means the browser is shown just as it opens.
            if (stage != nullptr)
                stage (*browser);
            documents.restore();
        }

        // The browser goes first, while its folder still exists.
        ~BrowserCell() override { browser.reset(); }

    private:
        // Declared before the browser, so it is constructed earlier and destroyed later.
        PrivateDocuments documents;
        std::unique_ptr<PatchBrowser> browser;
    };

    // Gives the browser its own mouseMove at the same point after the shared hover helper, so that
    // whatever it works out from the pointer position is set as well. Callers do this last, once
    // the layout they aim at is final.
    void hoverOn (PatchBrowser& b, juce::Point<int> at)
    {
        hover (b, at.toFloat());
        b.mouseMove (mouseAt (b, at.toFloat()));
    }

    // Sixty more sounds in memory so the list scrolls.
    void lengthen (PatchBrowser& b)
    {
        // Categories alternate and ratings run from 0 to 5 and start again, so the rows differ: i
        // = 7 gives "Sketch 8", Keys, rating 1.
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
        // Sounds pushed straight into the library reach the list only through the filter, which
        // fills the visible rows.
        b.applyFilter();
    }

    std::unique_ptr<juce::Component> sheet()
    {
        auto s = std::make_unique<Sheet> ("Patch browser");
        // Captures the sheet by reference, which holds because the helper is used only inside this
        // function.
        const auto add = [&s] (const juce::String& caption, bool factory, std::function<void (PatchBrowser&)> stage)
        { s->add (caption, std::make_unique<BrowserCell> (1000, 600, factory, stage), Ground::backdrop); };

        s->row ("Libraries");
        add ("empty library", false, nullptr);
        add ("the factory bank, a sound loaded and edited", true, [] (PatchBrowser& b)
        {
            // Rows count from 0, so this is the third one.
            b.selectRow (2, {});
            b.setEdited (true);
        });

        s->row ("Filters and scrolling");
        add ("Factory/Bass, two tags, favourites and a search: path line, counts, clear cross", true, [] (PatchBrowser& b)
        {
            // The filter state is written straight into the fields, without the clicks that would
            // normally set it. The tree and the list are therefore rebuilt by hand below.
            b.shelfPath = "Factory/Bass";
            b.expandedPaths.add ("Factory/Bass");
            b.favouritesOnly = true;
            // Marks sounds in memory so that the favourites filter has something to keep: each
            // name with an "e" or "E" in it passes.
            for (auto& sound : b.library.sounds)
                sound.favourite = sound.name.containsIgnoreCase ("e");
            b.filterTags = { b.library.tags[0] };
            // The false suppresses the change message. The search takes effect with the
            // applyFilter call below, together with the other conditions.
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
            // The list is filtered again for the user shelf before rows are touched, because the
            // entries of visible belong to the last filter pass.
            b.shelfPath = patchstorage::userShelf;
            b.applyFilter();
            b.selectRow (1, {});
            // picked holds indices into library.sounds, not row numbers, so rows 3 and 4 are
            // translated through visible. They are added after selectRow so that they join its
            // selection.
            b.picked.push_back (b.visible[3]);
            b.picked.push_back (b.visible[4]);
            // The pointer sits 100 pixels left of the row's centre but at the same height.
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
            // These fields are set directly, so the repaint below has to be asked for.
            b.previewOn = false;
            b.pinned = true;
            b.previewOctave = 6;
            b.previewSeconds = 7.5f;
            b.repaint();
            hoverOn (b, b.layout.headerControls[2].getCentre());
        });
        s->add ("small: 560 x 360, the tags scrolled", std::make_unique<BrowserCell> (560, 360, true, [] (PatchBrowser& b)
        {
            // The size does not change, so JUCE would not call resized() by itself. The explicit
            // call lays the chips out again for the new scroll position.
            b.tagScroll = 1;
            b.resized();
            // Aims at the last tag, which needs a library with at least one.
            hoverOn (b, b.tagChipBounds (b.library.tags.size() - 1).getCentre());
        }),
                Ground::backdrop);
        s->finish();
        return s;
    }

    // Picks a row without loading it, the way a Ctrl click leaves it.
    void showRow (PatchBrowser& b, int row)
    {
        // The row must exist in visible. selectedRow keeps the row number while picked keeps the
        // sound's index in the library, and the two differ as soon as a filter or a sort is at
        // work.
        b.selectedRow = row;
        b.picked = { b.visible[(size_t) row] };
        // Since selectRow is not used here, the info panel has to be filled explicitly.
        b.refreshInfoPanel();
        b.repaint();
    }

    // A few user sounds with tags, notes and a long description, in memory.
    void userSounds (PatchBrowser& b)
    {
        // The names are already in alphabetical order, so a list sorted by name keeps them in
        // place: row 0 is "Amber Keys" and row 2 is "Cloud Pad". The cells below count on that.
        const juce::StringArray names { "Amber Keys", "Brass Stack", "Cloud Pad", "Dust Lead" };
        for (int i = 0; i < names.size(); ++i)
        {
            PatchEntry e;
            e.name = names[i];
            e.bank = patchstorage::userShelf;
            e.folder = "Keys";
            e.category = "Keys";
            e.author = "You";
            // Only the third sound gets the text six times over, enough to run past the
            // description box.
            e.description = i == 2 ? juce::String::repeatedString ("A slow pad that opens over eight bars and settles into a soft, "
                                                                   "breathing drone. ", 6)
                                   : juce::String ("Saved from the current settings.");
            e.notes = i == 0 ? juce::String ("Use with the mod wheel up.") : juce::String();
            // The first sound needs more than one tag, because a cell below hovers its second
            // chip.
            e.tags = i == 0 ? juce::StringArray ("Warm", "Soft", "Analog") : juce::StringArray ("Bright");
            e.rating = i + 1;
            e.favourite = i == 2;
            b.library.sounds.push_back (e);
        }
        b.applyFilter();
    }

    // Opens the action bar and leaves the pointer on its confirm button. An empty typed text keeps
    // whatever the bar put into the field when it opened.
    void openMode (PatchBrowser& b, ActionMode mode, const juce::String& typed)
    {
        // Opened before the text is set, so that opening cannot replace the typed name.
        b.openAction (mode);
        if (typed.isNotEmpty())
            b.actionField.setText (typed, false);
        // Button 1 confirms and button 0 cancels.
        hoverOn (b, b.layout.actionButtons[1].getCentre());
    }

    std::unique_ptr<juce::Component> editsSheet()
    {
        auto s = std::make_unique<Sheet> ("Patch browser: info panel and action bar");
        const auto add = [&s] (const juce::String& caption, int w, int h, bool factory, std::function<void (PatchBrowser&)> stage)
        { s->add (caption, std::make_unique<BrowserCell> (w, h, factory, stage), Ground::backdrop); };

        s->row ("Info panel");
        add ("a user sound, a tag in the filter, a tag chip hovered", 1000, 600, false, [] (PatchBrowser& b)
        {
            userSounds (b);
            showRow (b, 0);
            // Only repainted, not filtered, so the list stays as it is while the "Warm" chip shows
            // that it is in the filter.
            b.filterTags = { "Warm" };
            b.repaint();
            // Chip 1 is "Soft", so the filter look and the hover look appear on different chips.
            hoverOn (b, b.infoChipBounds (1).getCentre());
        });
        add ("a favourite with a description cut by its box, the divider hovered", 1000, 600, false, [] (PatchBrowser& b)
        {
            userSounds (b);
            showRow (b, 2);
            hoverOn (b, b.layout.divider.getCentre());
        });
        add ("a factory sound whose tags were edited: RESET, hovered", 1000, 600, true, [] (PatchBrowser& b)
        {
            showRow (b, 4);
            // Goes from row to sound through visible and takes a reference, so the new tag lands
            // in the library and not in a copy.
            auto& sound = b.library.sounds[(size_t) b.visible[4]];
            sound.tags.add ("Mine");
            // showRow filled the panel before the tag was added, so it is refreshed to notice the
            // difference.
            b.refreshInfoPanel();
            hoverOn (b, b.resetTagsBounds().getCentre());
        });

        s->row ("Action bar");
        add ("SAVE AS, confirm hovered", 640, 300, false, [] (PatchBrowser& b) { openMode (b, ActionMode::SaveAs, "Night Drive"); });
        add ("RENAME SOUND", 640, 300, false, [] (PatchBrowser& b)
        {
            userSounds (b);
            showRow (b, 1);
            openMode (b, ActionMode::RenameSound, {});
        });
        add ("DELETE 3 SOUNDS", 640, 300, false, [] (PatchBrowser& b)
        {
            userSounds (b);
            showRow (b, 0);
            // Replaces the single pick of showRow with three sounds. Row 2 is left out, so the
            // selection has a gap.
            b.picked = { b.visible[0], b.visible[1], b.visible[3] };
            openMode (b, ActionMode::DeleteSounds, {});
        });
        s->row ("");
        add ("NEW FOLDER", 640, 300, false, [] (PatchBrowser& b) { openMode (b, ActionMode::NewFolder, {}); });
        add ("RENAME FOLDER", 640, 300, false, [] (PatchBrowser& b)
        {
            // The folder is chosen before the bar opens, so that the rename has one to work on.
            b.shelfPath = "User";
            b.applyFilter();
            openMode (b, ActionMode::RenameFolder, {});
        });
        add ("DELETE FOLDER, CANCEL hovered", 640, 300, false, [] (PatchBrowser& b)
        {
            // Does not go through openMode, which would put the pointer on the confirm button.
            b.openAction (ActionMode::DeleteFolder);
            hoverOn (b, b.layout.actionButtons[0].getCentre());
        });
        s->row ("");
        add ("ADD TAG", 640, 300, false, [] (PatchBrowser& b)
        {
            userSounds (b);
            showRow (b, 0);
            // The comma shows several tags typed at once.
            openMode (b, ActionMode::AddTag, "Dreamy, Slow");
        });
        add ("the save-as overlay over the whole window", 640, 300, false, [] (PatchBrowser& b)
        {
            // Hidden first, so that openForSaveAs starts from a closed browser.
            b.setVisible (false);
            b.openForSaveAs();
        });
        s->finish();
        return s;
    }

    // The tag manager opened over the browser, staged by a function.
    void manager (PatchBrowser& b, const std::function<void (TagManagerPanel&)>& stage)
    {
        // Must come first: it provides the panel that the next line dereferences. The stage
        // function then changes that panel, and the repaint covers fields it wrote directly.
        b.openTagManager();
        auto& panel = *b.tagManager;
        stage (panel);
        panel.repaint();
    }

    // The counterpart of hoverOn for the tag manager: the shared helper first, then the panel's
    // own mouseMove at the same point.
    void hoverPanel (TagManagerPanel& panel, juce::Point<int> at)
    {
        hover (panel, at.toFloat());
        panel.mouseMove (mouseAt (panel, at.toFloat()));
    }

    std::unique_ptr<juce::Component> managerSheet()
    {
        auto s = std::make_unique<Sheet> ("Patch browser: tag manager");
        const auto add = [&s] (const juce::String& caption, std::function<void (PatchBrowser&)> stage)
        { s->add (caption, std::make_unique<BrowserCell> (860, 560, false, stage), Ground::backdrop); };

        s->row ("Tag manager");
        add ("a fresh vocabulary, a row hovered", [] (PatchBrowser& b)
        {
            manager (b, [] (TagManagerPanel& p) { hoverPanel (p, p.rowBounds (3).getCentre()); });
        });
        add ("three tags selected, DELETE of a row hovered", [] (PatchBrowser& b)
        {
            manager (b, [] (TagManagerPanel& p)
            {
                // Needs at least six tags in the vocabulary. The hovered row 6 is not among the
                // chosen indices 0, 4 and 5.
                p.selected = { p.items[0], p.items[4], p.items[5] };
                const auto r = p.rowBounds (6);
                // The DELETE control is at the right end of the row, so the pointer goes 14 pixels
                // in from that edge.
                hoverPanel (p, { r.getRight() - 14, r.getCentreY() });
            });
        });
        s->row ("");
        add ("renaming a tag in its row, the add field open", [] (PatchBrowser& b)
        {
            manager (b, [] (TagManagerPanel& p)
            {
                // Runs the panel's own rename action for row 2, which readies the field before its
                // text is replaced.
                p.perform ({ TagManagerPanel::Target::RenameRow, 2 }, nullptr);
                p.renameField.setText ("Frequency Mod", false);
                p.addField.setVisible (true);
                p.addField.setText ("Lush, Dreamy", false);
            });
        });
        add ("HIDE FACTORY with free tags of the user's", [] (PatchBrowser& b)
        {
            // Added before the manager opens, so the panel lists these tags from the start.
            b.addToVocabulary ({ "Lush", "Dreamy", "Late Night", "warm-" });
            manager (b, [] (TagManagerPanel& p) { p.perform ({ TagManagerPanel::Target::HideFactory }, nullptr); });
        });
        // Wraps a cell whose manager has a confirmation open and its confirm button hovered. open
        // is copied into both inner lambdas, so neither depends on the lifetime of the argument.
        const auto confirm = [&add] (const juce::String& caption, std::function<void (TagManagerPanel&)> open)
        {
            add (caption, [open] (PatchBrowser& b)
            {
                // These spellings differ from plainer ones only in case or a trailing dash, which
                // gives the merge question something to find.
                b.addToVocabulary ({ "WARM", "dark-" });
                manager (b, [open] (TagManagerPanel& p)
                {
                    open (p);
                    // Hovered after the question is open, when the button has its place.
                    hoverPanel (p, p.confirmButton.getCentre());
                });
            });
        };
        s->row ("Confirmations");
        confirm ("DELETE TAG", [] (TagManagerPanel& p)
        {
            // The question is about a single tag, so that tag is stored before the confirmation
            // opens.
            p.pendingTag = p.items[3];
            p.askToConfirm (TagManagerPanel::Confirmation::DeleteTag);
        });
        confirm ("DELETE 2 TAGS", [] (TagManagerPanel& p)
        {
            p.selected = { p.items[0], p.items[1] };
            p.askToConfirm (TagManagerPanel::Confirmation::DeleteSelected);
        });
        s->row ("");
        confirm ("RESET TO FACTORY", [] (TagManagerPanel& p) { p.askToConfirm (TagManagerPanel::Confirmation::ResetToFactory); });
        confirm ("MERGE DUPLICATES", [] (TagManagerPanel& p) { p.askToConfirm (TagManagerPanel::Confirmation::MergeDuplicates); });
        s->row ("");
        add ("MERGE DUPLICATES with none: no warning look", [] (PatchBrowser& b)
        {
            // Bypasses the confirm helper, because the tags that helper adds would count as
            // duplicates.
            manager (b, [] (TagManagerPanel& p) { p.askToConfirm (TagManagerPanel::Confirmation::MergeDuplicates); });
        });
        s->finish();
        return s;
    }

    // Objects at namespace scope in one source file are initialised in the order they are written,
    // so these register as browser, tags, edits.
    const Register browserSheet { "browser", "Patch browser", sheet };
    const Register managerSheetEntry { "browser-tags", "Patch browser: tag manager", managerSheet };
    const Register browserEditsSheet { "browser-edits", "Patch browser: info panel and action bar", editsSheet };
} // namespace
} // namespace brevalon::gallery
