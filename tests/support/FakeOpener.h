#pragma once

#include "support/TestEnvironment.h"

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <sys/stat.h>

namespace brevalon::test
{
// An "xdg-open" of the test's own first on the search path, which writes the
// arguments it was given, one a line, into a file.
class FakeOpener
{
public:
    FakeOpener()
    {
        const auto bin = temp.folder().getChildFile ("bin");
        bin.createDirectory();
        const auto script = bin.getChildFile ("xdg-open");
        script.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + arguments().getFullPathName() + ".part\"\n"
                                "mv \"" + arguments().getFullPathName() + ".part\" \"" + arguments().getFullPathName() + "\"\n",
                                false, false, "\n");
        chmod (script.getFullPathName().toRawUTF8(), 0700);
        const char* old = std::getenv ("PATH");
        oldPath = old != nullptr ? old : "";
        setenv ("PATH", (bin.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);
    }

    ~FakeOpener() { setenv ("PATH", oldPath.toRawUTF8(), 1); }

    juce::File arguments() const { return temp.folder().getChildFile ("arguments.txt"); }

    // The opener's arguments once it has run (empty when it never ran).
    juce::StringArray waitForArguments() const
    {
        for (int i = 0; i < 500 && ! arguments().existsAsFile(); ++i)
            juce::Thread::sleep (10);
        juce::StringArray lines;
        lines.addLines (arguments().loadFileAsString().trimEnd());
        return lines;
    }

    test::ScopedTempFolder temp;
    juce::String oldPath;
};
} // namespace brevalon::test
