// Every file the libraries write over goes through a temporary file that must
// hold the whole text before it takes the old file's place: a write cut short
// (here by a file-size limit, which the stream does not always report) leaves
// the old file whole and no temporary file behind, and a replaced file keeps
// the permissions its owner gave it.

#include "tests/library/PatchLibraryFixture.h"

#include "library/PatternStorage.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <functional>

namespace
{
using namespace brevalon;
using brevalon::test::PatchLibraryTest;

using DurableSaves = PatchLibraryTest;

// One of the library's writers, and the file it writes.
struct Writer
{
    const char* label;
    std::function<juce::File (const PatchLibraryTest&)> target;
    std::function<bool()> write;
};

std::vector<Writer> writers()
{
    return {
        { "a patch",
          [] (const PatchLibraryTest&) { return patchstorage::rootFolder().getChildFile ("User/Kept.brevalonpatch"); },
          [] { return patchstorage::save ({ .name = "Kept", .bank = "User", .description = "saved again" }, test::smallPatch); } },
        { "a pattern document",
          [] (const PatchLibraryTest&) { return patternstorage::rootFolder().getChildFile ("Kept.brevalonpattern"); },
          []
          {
              return patternstorage::writeDocument (patternstorage::factoryDocument (patternstorage::factoryPatterns()[0]),
                                                    patternstorage::rootFolder().getChildFile ("Kept.brevalonpattern"));
          } },
        { "the tags", [] (const PatchLibraryTest&) { return patchstorage::tagsFile(); },
          [] { return patchstorage::saveTags ({ "Warm", "Bright", "Dark", "Soft", "Aggressive", "Evolving", "Saved Again", "And Again" }); } },
    };
}

mode_t modeOf (const juce::File& file)
{
    struct stat info {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// Files may grow to at most the given size while it lives.
struct ScopedFileSizeLimit
{
    explicit ScopedFileSizeLimit (rlim_t bytes)
    {
        ::getrlimit (RLIMIT_FSIZE, &saved);
        previous = std::signal (SIGXFSZ, SIG_IGN);
        rlimit limit { bytes, saved.rlim_max };
        ok = ::setrlimit (RLIMIT_FSIZE, &limit) == 0;
    }
    ~ScopedFileSizeLimit()
    {
        ::setrlimit (RLIMIT_FSIZE, &saved);
        std::signal (SIGXFSZ, previous);
    }

    rlimit saved {};
    void (*previous) (int) = nullptr;
    bool ok = false;
};

TEST_F (DurableSaves, AReplacedFileKeepsItsMode)
{
    for (const auto& w : writers())
    {
        SCOPED_TRACE (w.label);
        const auto file = w.target (*this);
        ASSERT_TRUE (w.write());
        for (const mode_t mode : { 0600, 0640, 0664 })
        {
            ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), mode), 0);
            ASSERT_TRUE (w.write());
            EXPECT_EQ (modeOf (file), mode);
        }
    }
}

TEST_F (DurableSaves, AWriteCutShortLeavesTheOldFileWhole)
{
    for (const auto& w : writers())
    {
        SCOPED_TRACE (w.label);
        const auto file = w.target (*this);
        ASSERT_TRUE (w.write());
        ASSERT_TRUE (file.replaceWithText ("the old file"));
        const auto folderBefore = file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no);

        bool written = true;
        {
            // Room for the old text, not for the new.
            const ScopedFileSizeLimit limit (64);
            ASSERT_TRUE (limit.ok);
            written = w.write();
        }
        EXPECT_FALSE (written);
        EXPECT_EQ (file.loadFileAsString(), "the old file");
        EXPECT_EQ (file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no).size(),
                   folderBefore.size())
            << "no temporary file is left";
    }
}
// A store of a factory sound's notes that cannot be written says so, as a
// failed save of a patch does, and leaves the old notes whole.
TEST_F (DurableSaves, AFailedWriteOfTheFactoryNotesIsReported)
{
    PatchEntry sound { .name = "Deep", .bank = "Factory", .folder = "Bass", .notes = "first" };
    ASSERT_TRUE (patchstorage::storeFactoryNotes (sound));
    const auto before = patchstorage::factoryNotesFile().loadFileAsString();
    sound.notes = juce::String::repeatedString ("a longer note ", 20000);
    bool written = true;
    {
        // Room for the log's next lines, not for the new notes.
        const auto room = std::max ((juce::int64) before.getNumBytesAsUTF8() + 8, test::ScopedLogging::logFile().getSize() + 4096);
        const ScopedFileSizeLimit limit ((rlim_t) room);
        ASSERT_TRUE (limit.ok);
        written = patchstorage::storeFactoryNotes (sound);
    }
    EXPECT_FALSE (written);
    EXPECT_EQ (logged ("Could not write " + patchstorage::factoryNotesFile().getFullPathName()), 1);
    EXPECT_EQ (patchstorage::factoryNotesFile().loadFileAsString(), before);
}
} // namespace
