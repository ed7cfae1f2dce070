/*
 * Turns outside text into single path components and decides whether one path stays within
 * another. The name functions work on text alone, while both containment tests first pass their
 * two paths through resolved, which walks a queue of path parts and replaces symbolic links by
 * their targets. An empty string or an empty juce::File means refusal, so a caller must test for
 * it before using a result. Nothing is cached: each containment test reads the links on disk
 * afresh.
 */
#include "library/SafeNames.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <deque>

namespace brevalon::safenames
{
namespace
{
    // The range 0x80 to 0x9f counts as well as the ASCII controls; 0xa0, the no-break space, is
    // kept.
    bool isControl (juce::juce_wchar c) noexcept
    {
        return c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0);
    }

    // An empty text also gives true, which is how cleanComponent refuses a name with nothing left.
    bool onlyDotsAndBlanks (const juce::String& s)
    {
        for (auto p = s.getCharPointer(); ! p.isEmpty(); ++p)
            if (*p != '.' && ! juce::CharacterFunctions::isWhitespace (*p))
                return false;
        return true;
    }

    // Parts go in last to first so that the path's first part ends up at the front: "a/b" put
    // before a waiting "c" is then taken as a, b, c. Doubled slashes leave empty parts, which are
    // dropped.
    void pushPartsToFront (std::deque<juce::String>& pending, const juce::String& path)
    {
        juce::StringArray parts;
        parts.addTokens (path, "/", {});
        for (int i = parts.size(); --i >= 0;)
            if (parts[i].isNotEmpty())
                pending.push_front (parts[i]);
    }

    bool isSymbolicLink (const juce::String& path)
    {
        struct stat info {};
        // lstat describes the link itself, where stat would describe its target. A path that does
        // not exist fails here and so counts as no link.
        return ::lstat (path.toRawUTF8(), &info) == 0 && S_ISLNK (info.st_mode);
    }

    bool readLink (const juce::String& path, juce::String& target)
    {
        char buffer[PATH_MAX];
        const auto length = ::readlink (path.toRawUTF8(), buffer, sizeof (buffer));
        // readlink cuts a long target without an error and adds no terminator, so a completely
        // full buffer is treated as cut.
        if (length <= 0 || (size_t) length >= sizeof (buffer))
            return false;
        target = juce::String::fromUTF8 (buffer, (int) length);
        return true;
    }

    bool startsWithFolder (const juce::String& path, const juce::String& folder)
    {
        const bool caseSensitive = juce::File::areFileNamesCaseSensitive();
        const auto equal = [caseSensitive] (const juce::String& a, const juce::String& b)
        { return caseSensitive ? a == b : a.equalsIgnoreCase (b); };

        // The root already ends in its slash, so the separator test below would look one place too
        // far.
        if (folder == "/")
            return path.startsWithChar ('/');
        if (path.length() <= folder.length())
            return false;
        // The slash must stand right after the folder's text: with folder "/lib", "/lib/a" passes
        // but "/library/a" fails, as index 4 holds an "r".
        return path[folder.length()] == '/' && equal (path.substring (0, folder.length()), folder);
    }
} // namespace

juce::String cleanComponent (const juce::String& typedName)
{
    juce::Array<juce::juce_wchar> kept;
    kept.ensureStorageAllocated (typedName.length() + 1);
    for (auto p = typedName.getCharPointer(); ! p.isEmpty(); ++p)
        if (! isControl (*p))
            kept.add (*p);
    // CharPointer_UTF32 reads up to a zero, so the terminator must be added before the text is
    // made.
    kept.add (0);

    auto legal = juce::File::createLegalFileName (juce::String (juce::CharPointer_UTF32 (kept.getRawDataPointer())));

    // File systems here take 255 bytes a name; characters beyond ASCII take
    // several. The end is cut, keeping a short extension as the cut above does.
    const auto bytes = [] (const juce::String& t) { return (int) t.getNumBytesAsUTF8(); };
    if (bytes (legal) > maxComponentBytes)
    {
        const int dot = legal.lastIndexOfChar ('.');
        // The 12 characters include the dot, and a dot in first place starts the name rather than
        // an extension.
        const auto extension = dot > 0 && legal.length() - dot <= 12 ? legal.substring (dot) : juce::String();
        // Example: 100 three-byte characters and ".xml" make 304 bytes, 104 over, so 26 characters
        // go, then 6, 2 and 1, ending at 199 bytes.
        auto stem = legal.dropLastCharacters (extension.length());
        // A character takes at most four bytes: drop at least what is over by a quarter.
        while (stem.isNotEmpty() && bytes (stem) + bytes (extension) > maxComponentBytes)
            stem = stem.dropLastCharacters (std::max (1, (bytes (stem) + bytes (extension) - maxComponentBytes) / 4));
        legal = stem + extension;
    }

    // Tested last, because the removals and cuts above can themselves leave only dots or blanks.
    if (onlyDotsAndBlanks (legal))
        return {};
    return legal;
}

bool isCleanComponent (const juce::String& name)
{
    return name.isNotEmpty() && cleanComponent (name) == name;
}

juce::File childFile (const juce::File& folder, const juce::String& name)
{
    if (name.isEmpty() || name == "." || name == ".." || name.containsChar ('/')
        || name.containsChar (juce::File::getSeparatorChar()))
        return {};

    const auto base = folder.getFullPathName();
    if (base.isEmpty())
        return {};
    return juce::File (base.endsWithChar ('/') ? base + name : base + "/" + name);
}

juce::File resolved (const juce::File& file)
{
    const auto full = file.getFullPathName();
    // An empty juce::File ends here too, and the empty result makes the containment tests answer
    // false.
    if (! full.startsWithChar ('/'))
        return {};

    std::deque<juce::String> pending;
    pushPartsToFront (pending, full);

    // Resolved so far, without a trailing slash ("" is the root).
    juce::String current;
    int linksFollowed = 0;

    while (! pending.empty())
    {
        const auto part = pending.front();
        pending.pop_front();

        if (part.isEmpty() || part == ".")
            continue;
        if (part == "..")
        {
            // Links before this part are already followed, so ".." leaves the link's target: with
            // /a/link pointing to /b/c, /a/link/.. gives /b. At the root it changes nothing.
            current = current.upToLastOccurrenceOf ("/", false, false);
            continue;
        }

        const auto candidate = current + "/" + part;
        if (isSymbolicLink (candidate))
        {
            // As the kernel would: a chain of links that does not end, or one
            // that cannot be read, resolves to nothing.
            juce::String target;
            // The count covers the whole path, so 40 links are followed and the next one ends the
            // walk.
            if (++linksFollowed > 40 || ! readLink (candidate, target))
                return {};
            pushPartsToFront (pending, target);
            // A relative target continues from current, which is still the folder holding the link
            // because candidate was not stored.
            if (target.startsWithChar ('/'))
                current.clear();
            continue;
        }
        current = candidate;
    }

    return juce::File (current.isEmpty() ? juce::String ("/") : current);
}

bool liesInside (const juce::File& folder, const juce::File& target)
{
    const auto base = resolved (folder).getFullPathName();
    const auto path = resolved (target).getFullPathName();
    if (base.isEmpty() || path.isEmpty())
        return false;

    const bool same = juce::File::areFileNamesCaseSensitive() ? path == base : path.equalsIgnoreCase (base);
    return same || startsWithFolder (path, base);
}

bool liesBelow (const juce::File& folder, const juce::File& target)
{
    const auto base = resolved (folder).getFullPathName();
    const auto path = resolved (target).getFullPathName();
    if (base.isEmpty() || path.isEmpty())
        return false;
    return startsWithFolder (path, base);
}
} // namespace brevalon::safenames
