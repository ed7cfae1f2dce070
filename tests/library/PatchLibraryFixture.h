#pragma once

// A patch library in a private Documents folder for one test, with the
// diagnostics log on, and small helpers to build real folder trees and files.

#include "library/PatchStorage.h"
#include "platform/Platform.h"
#include "support/TestEnvironment.h"
#include "tests/engine/processor/ProcessorTestsSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace brevalon::test
{
inline const juce::String smallPatch { "<PARAMS><PARAM id=\"cutoff\" value=\"0.25\"/></PARAMS>" };

// A small factory sound as the program would carry it.
inline FactorySound factorySound (const juce::String& path, const juce::String& name)
{
    return { path, name,
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BREVALONPATCH version=\"1\" name=\"" + name + "\" path=\"" + path
                 + "\">\n  <STATE><PARAMS/></STATE>\n</BREVALONPATCH>\n" };
}

class PatchLibraryTest : public ::testing::Test
{
protected:
    PatchLibraryTest() : logging (juce::String ("1"))
    {
        DiagnosticsLog::install();
        documents = temp.folder().getChildFile ("Documents");
        documents.createDirectory();
        platform::testing::setDocumentsFolder (documents);
        root = patchstorage::rootFolder();
    }

    ~PatchLibraryTest() override { platform::testing::setDocumentsFolder ({}); }

    // Writes text (as UTF-8, exactly) to a path below the patch folder.
    juce::File write (const juce::String& relative, const juce::String& text)
    {
        const auto file = root.getChildFile (relative);
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text, false, false, nullptr);
        return file;
    }

    // A patch document with the given root attributes and a small stored patch.
    static juce::String document (const juce::String& attributes, const juce::String& patch = smallPatch)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BREVALONPATCH " + attributes + "><STATE>" + patch
             + "</STATE></BREVALONPATCH>\n";
    }

    static PatchEntry entry (const juce::String& bank, const juce::String& folder, const juce::String& name)
    {
        return { .name = name, .bank = bank, .folder = folder };
    }

    // Marks the factory bank as installed, so that a load reads the shelf as it is.
    void markBankInstalled()
    {
        write ("Factory/.installed", patchstorage::installedBankVersion());
    }

    static int logged (const juce::String& text) { return ScopedLogging::countLinesContaining (text); }

    static std::vector<juce::String> names (const PatchLibrary& library)
    {
        std::vector<juce::String> result;
        for (const auto& s : library.sounds)
            result.push_back (s.shelfPath() + "/" + s.name);
        return result;
    }

    ScopedTempFolder temp;
    ScopedLogging logging;
    juce::File documents, root;
};

// Sorted copies: siblings in the load's order, sounds by shelf path and name,
// so that a library kept in step in memory can be compared with a fresh load.
inline void sortCanonically (std::vector<PatchFolder>& folders)
{
    std::sort (folders.begin(), folders.end(), [] (const PatchFolder& a, const PatchFolder& b)
    {
        const int order = a.name.compareNatural (b.name, false);
        return order != 0 ? order < 0 : a.name.compare (b.name) < 0;
    });
    for (auto& f : folders)
        sortCanonically (f.children);
}

inline PatchLibrary canonical (PatchLibrary library)
{
    sortCanonically (library.folders);
    std::sort (library.sounds.begin(), library.sounds.end(), [] (const PatchEntry& a, const PatchEntry& b)
    {
        return (a.shelfPath() + "/" + a.name).compare (b.shelfPath() + "/" + b.name) < 0;
    });
    library.tags.sort (false);
    return library;
}
} // namespace brevalon::test
