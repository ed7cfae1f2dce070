#pragma once

#include "platform/Desktop.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>

// The capture automation hook: when BREVALON_CAPTURE names a folder, an outside
// script drives the open editor through it. The script writes "command.txt"
// (a sequence number on its first line, then one command a line); the editor
// reads and deletes it, runs the commands and answers with
// "reply-<number>.txt", one reply line per command after the number.
//
// Only a folder that the user owns and nobody else may use (mode 0700) is
// taken, so no other account can plant commands or links in it; it is checked
// again before every poll and every write, and the hook stops once it is no
// longer that folder. Only a plain command file is read. Snapshots go to plain
// file names inside the folder, written whole through a temporary file; the
// patch browser's destructive commands are refused.
// Message thread only.
namespace brevalon
{
// The editor's poll of the command file.
class CapturePoll : public juce::Timer
{
public:
    static constexpr int periodMs = 15;

    explicit CapturePoll (std::function<void()> poll) : function (std::move (poll)) {}
    void timerCallback() override
    {
        if (function != nullptr)
            function();
    }

private:
    std::function<void()> function;
};

namespace capture
{
    inline const juce::String commandFileName { "command.txt" };
    // A command file above this size is deleted unread.
    inline constexpr juce::int64 maxCommandFileBytes = 64 * 1024;
    inline constexpr double minSnapScale = 0.25, maxSnapScale = 4.0;

    // The leading sign and digits of a text as an integer (0 without a digit),
    // saturated to the 32-bit range.
    int leadingInt (const juce::String& text);
    // The leading real number of a text, or fallback when there is none or it
    // is not finite.
    double leadingReal (const juce::String& text, double fallback);

    // The argument split at every single space, except inside double quotes;
    // two spaces in a row give an empty token.
    juce::StringArray tokens (const juce::String& argument);

    // A token used as a name: without its surrounding double quotes.
    juce::String unquoted (const juce::String& token);

    // A name that stays inside the folder: not empty, no folder separator, no
    // leading dot, no control character, at most 255 bytes.
    bool isPlainFileName (const juce::String& name);

    // The commands of a command file's text: blank lines dropped, the first
    // line's number as the sequence, the rest trimmed. False when no line is left.
    bool parseCommandFile (const juce::String& text, int& sequence, juce::StringArray& commands);

    // Writes an image as PNG to a plain file name in the folder, through a
    // temporary file beside it. False when anything fails or the folder is no
    // longer the private folder taken.
    bool writeSnapshot (const platform::PrivateFolder& folder, const juce::String& name, const juce::Image& image);

    // Browser commands that delete or overwrite and so are refused through the hook.
    bool isDestructiveBrowserCommand (const juce::String& command);
} // namespace capture
} // namespace brevalon
