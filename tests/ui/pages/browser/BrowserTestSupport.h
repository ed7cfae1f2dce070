#pragma once

#include "engine/processor/SettingsFile.h"
#include "tests/library/PatchLibraryFixture.h"
#include "ui/pages/browser/PatchBrowser.h"

#include <memory>

namespace brevalon::test
{
// A browser over a small library in a private Documents folder: four factory
// sounds, five user sounds in nested folders, "Deep Sub" in two folders, names
// and tags that differ only by case.
class BrowserTest : public PatchLibraryTest
{
protected:
    void SetUp() override
    {
        markBankInstalled();
        write ("Factory/Bass/deep.brevalonpatch", document (R"(name="Deep Sub" category="Bass" author="Ann" tags="Dark|Warm" rating="5")"));
        write ("Factory/Bass/acid.brevalonpatch", document (R"(name="Acid Line" category="Bass" author="Bob" tags="Bass|Dark" rating="3" favourite="1")"));
        write ("Factory/Pad/glow.brevalonpatch", document (R"(name="Glow" category="Pad" author="Cy" tags="Warm|Pad" rating="5")"));
        write ("Factory/Pad/haze.brevalonpatch", document (R"(name="Haze" category="Pad" author="Dee" tags="Pad|Warm" favourite="1")"));
        write ("User/Keys/B/bee.brevalonpatch", document (R"(name="Bee" category="Keys" author="Eve" tags="bass" rating="1")"));
        write ("User/Keys/BC/beecee.brevalonpatch", document (R"(name="Beecee" category="Keys" author="Fay" rating="2")"));
        write ("User/Keys/B/C/deep.brevalonpatch", document (R"(name="Deep Sub" category="Keys" author="Gus" tags="Warm" rating="4")"));
        write ("User/acid.brevalonpatch", document (R"(name="acid line" category="Lead" author="Hal" rating="3")"));
        write ("User/big.brevalonpatch", document (R"(name="Big Warm Pad" category="Pad" author="Ivy" rating="2")"));
        browser = std::make_unique<PatchBrowser>();
    }

    void TearDown() override { browser.reset(); }

    // The entry index of the sound at "shelf|name", -1 when there is none.
    int entryOf (const juce::String& sound) const
    {
        const auto& sounds = browser->library.sounds;
        for (int i = 0; i < (int) sounds.size(); ++i)
            if (sounds[(size_t) i].shelfPath() + "|" + sounds[(size_t) i].name == sound)
                return i;
        return -1;
    }

    // The listed sounds as "shelf|name", in list order.
    std::vector<juce::String> listed() const
    {
        std::vector<juce::String> result;
        for (const int i : browser->visible)
            result.push_back (browser->library.sounds[(size_t) i].shelfPath() + "|" + browser->library.sounds[(size_t) i].name);
        return result;
    }

    int rowOf (const juce::String& sound) const
    {
        const int index = entryOf (sound);
        for (int row = 0; row < (int) browser->visible.size(); ++row)
            if (browser->visible[(size_t) row] == index)
                return row;
        return -1;
    }

    // Types the search text and filters at once (the field itself filters on
    // its posted change message).
    void search (const juce::String& text)
    {
        browser->searchField.setText (text, false);
        browser->applyFilter();
    }

    std::unique_ptr<PatchBrowser> browser;
};

// The sounds' tags, notes, ratings and favourites, and the vocabulary's tags
// outside the factory tag set, as lines of text.
inline juce::StringArray tagMetadataOf (const PatchLibrary& library, const juce::StringArray& factoryTags)
{
    juce::StringArray lines;
    for (const auto& e : canonical (library).sounds)
        lines.add (e.shelfPath() + "|" + e.name + " [" + e.tags.joinIntoString (",") + "] notes " + e.notes + " rating "
                   + juce::String (e.rating) + (e.favourite ? " favourite" : ""));
    juce::StringArray own;
    for (const auto& tag : library.tags)
        if (! factoryTags.contains (tag))
            own.add (tag);
    own.sort (false);
    lines.add ("own tags " + own.joinIntoString (","));
    return lines;
}

// A fresh read of the disk gives the sounds' metadata and the user's own tags
// that the browser holds.
inline void expectTagsOnDisk (const PatchBrowser& browser, const juce::String& what)
{
    const auto factory = browser.factoryTagSet();
    EXPECT_EQ (tagMetadataOf (patchstorage::load ({}), factory).joinIntoString ("\n"),
               tagMetadataOf (browser.library, factory).joinIntoString ("\n"))
        << what;
}

// The plug-in's shared settings file for the life of the object, with the
// browser's two keys removed.
class BrowserSettingsFile
{
public:
    BrowserSettingsFile()
    {
        settingsfile::openSharedFile (holder);
        clear();
    }

    ~BrowserSettingsFile()
    {
        clear();
        holder.reset();
    }

    juce::PropertiesFile& file() { return *holder; }

private:
    void clear()
    {
        holder->removeValue ("browserPinned");
        holder->removeValue ("browserPreview");
    }

    std::shared_ptr<juce::PropertiesFile> holder;
};
} // namespace brevalon::test
