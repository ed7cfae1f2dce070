/*
 * Drives the open editor from text: a timer callback takes a command file out of a private folder,
 * turns each of its lines into a call on the editor or one of its panels, and writes the answers
 * back as one reply file. The parsing helpers come first because the callback and the command
 * dispatcher share them. Control runs from folder check to taking the file, parsing, sequence
 * check, commands and reply, and an early exit at any step before the commands leaves no reply.
 * The folder object must be in place before the timer starts, since the callback uses it without a
 * null test.
 */
#include "ui/editor/CaptureHook.h"

#include "engine/processor/BrevalonProcessor.h"
#include "engine/processor/DiagnosticsLog.h"
#include "engine/processor/SettingsFile.h"
#include "platform/Desktop.h"
#include "platform/Platform.h"
#include "ui/editor/BrevalonEditor.h"
#include "ui/lookandfeel/Ease.h"
#include "ui/pages/browser/PatchBrowser.h"
#include "ui/pages/fxrack/FxRackPage.h"
#include "ui/pages/modulation/ModulatorPanel.h"
#include "ui/pages/pattern/PatternPage.h"
#include "ui/pages/sources/OscCard.h"
#include "ui/pages/sources/StandingPanel.h"
#include "ui/pages/sources/WaveformWaterfall.h"

#include <cmath>
#include <limits>
#include <memory>

namespace brevalon::capture
{
// Skips no leading space, so " 5" gives 0; callers trim first. "12abc" gives 12.
int leadingInt (const juce::String& text)
{
    auto p = text.getCharPointer();
    bool negative = false;
    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }
    std::int64_t value = 0;
    // One more than the largest int, so that -2147483648 can still be reached. Capping after every
    // digit keeps the next multiplication by ten well inside 64 bits, however long the digit run;
    // the final clamp brings a positive 2147483648 down to 2147483647.
    constexpr std::int64_t limit = (std::int64_t) std::numeric_limits<int>::max() + 1;
    for (; juce::CharacterFunctions::isDigit (*p); ++p)
        value = std::min (limit, value * 10 + (*p - '0'));
    value = negative ? -value : value;
    return (int) juce::jlimit ((std::int64_t) std::numeric_limits<int>::min(), (std::int64_t) std::numeric_limits<int>::max(), value);
}

double leadingReal (const juce::String& text, double fallback)
{
    const auto trimmed = text.trimStart();
    auto p = trimmed.getCharPointer();
    if (*p == '-' || *p == '+')
        ++p;
    // getDoubleValue gives 0 for text without a number, which could not be told from a real 0, so
    // a digit is required first. "-.5" passes, while "." and "nan" give the fallback.
    if (! juce::CharacterFunctions::isDigit (*p) && ! (*p == '.' && juce::CharacterFunctions::isDigit (p[1])))
        return fallback;
    const double value = trimmed.getDoubleValue();
    return std::isfinite (value) ? value : fallback;
}

// The quotes stay in the token and only switch splitting off, so "my shot" 2 gives two tokens, the
// first still quoted for unquoted() to strip. An unclosed quote runs to the end of the text.
juce::StringArray tokens (const juce::String& argument)
{
    juce::StringArray list;
    juce::String current;
    bool quoted = false;
    for (auto p = argument.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c == '"')
            quoted = ! quoted;
        if (c == ' ' && ! quoted)
        {
            list.add (current);
            current.clear();
            continue;
        }
        current += c;
    }
    // The last token has no space after it to add it. Testing the argument rather than the token
    // keeps an empty argument at zero tokens, while a trailing space still yields an empty last
    // one.
    if (argument.isNotEmpty())
        list.add (current);
    return list;
}

juce::String unquoted (const juce::String& token)
{
    // The length test stops a lone quote character from counting as both the opening and the
    // closing one.
    if (token.length() >= 2 && token.startsWithChar ('"') && token.endsWithChar ('"'))
        return token.substring (1, token.length() - 1);
    return token;
}

bool isPlainFileName (const juce::String& name)
{
    // Refusing a leading dot also rules out "." and "..". The limit counts UTF-8 bytes, so
    // accented letters use up more of it than plain ones.
    if (name.isEmpty() || name.startsWithChar ('.') || name.getNumBytesAsUTF8() > 255)
        return false;
    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p == '/' || *p == '\\' || *p < 32 || *p == 127)
            return false;
    return true;
}

// The text "7", a blank line, then "zoom 150" gives sequence 7 and one command. A first line
// without digits counts as sequence 0. On false, sequence keeps the caller's value but commands
// has been cleared.
bool parseCommandFile (const juce::String& text, int& sequence, juce::StringArray& commands)
{
    juce::StringArray lines;
    lines.addLines (text);
    commands.clear();
    bool first = true;
    for (const auto& line : lines)
    {
        const auto trimmed = line.trim();
        if (trimmed.isEmpty())
            continue;
        if (first)
            sequence = leadingInt (trimmed);
        else
            commands.add (trimmed);
        first = false;
    }
    return ! first;
}

bool writeSnapshot (const platform::PrivateFolder& folder, const juce::String& name, const juce::Image& image)
{
    juce::String why;
    if (! isPlainFileName (name) || ! image.isValid() || ! folder.isStillPrivate (why))
        return false;
    const auto target = folder.getFolder().getChildFile (name);
    if (! folder.holds (target) || target.isDirectory())
        return false;

    // Its destructor deletes the temporary file on every early return below, so a failed write
    // leaves an existing target as it was.
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out (temporary.getFile(), 16384);
        if (! out.openedOk())
            return false;
        juce::PNGImageFormat png;
        if (! png.writeImageToStream (image, out))
            return false;
        // Output is buffered, so a full disk may show only here; without this test a cut-off image
        // could replace the target. The stream closes at the end of this block, before the rename,
        // because some platforms refuse to replace or move an open file.
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}

// Expects a token already stripped of its quotes, as the "browser" command passes it.
bool isDestructiveBrowserCommand (const juce::String& command)
{
    return command == "delete";
}
} // namespace brevalon::capture

namespace
{
using namespace brevalon;

// Reads the command file whole, unless it is larger than the cap or not a
// plain file (a link, a pipe that would keep the read waiting, a device);
// either way the file is gone afterwards.
std::optional<juce::String> takeCommandFile (const platform::PrivateFolder& folder)
{
    const auto file = folder.getFolder().getChildFile (capture::commandFileName);
    juce::String why;
    const auto bytes = folder.readRegularFile (capture::commandFileName, capture::maxCommandFileBytes, why);
    // Deleted even when reading was refused, or the same bad file would be logged again on every
    // poll.
    file.deleteFile();
    if (! bytes)
    {
        DiagnosticsLog::writeLine ("Capture hook: ignored " + file.getFullPathName() + " (" + why + ")");
        return std::nullopt;
    }
    return juce::String::fromUTF8 ((const char*) bytes->getData(), (int) bytes->getSize());
}

// The rename makes the reply appear under its final name only once complete, so a script waiting
// for reply-7.txt cannot read half of it. Failures are silent: the script then simply gets no
// reply.
void writeReply (const platform::PrivateFolder& folder, int sequence, const juce::String& text)
{
    const auto reply = folder.getFolder().getChildFile ("reply-" + juce::String (sequence) + ".txt");
    juce::String why;
    if (! folder.isStillPrivate (why) || ! folder.holds (reply))
        return;
    juce::TemporaryFile temporary (reply, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out (temporary.getFile());
        if (! out.openedOk() || ! out.write (text.toRawUTF8(), text.getNumBytesAsUTF8()))
            return;
        out.flush();
        if (out.getStatus().failed())
            return;
    }
    temporary.overwriteTargetFileWithTemporary();
}
} // namespace

//==============================================================================
void BrevalonEditor::startCaptureHook()
{
    using namespace brevalon;
    const auto path = platform::environmentVariable ("BREVALON_CAPTURE");
    // An unset, empty or relative path leaves the hook off, with captureFolder and capturePoll
    // both null.
    if (! path || path->isEmpty() || ! juce::File::isAbsolutePath (*path))
        return;

    const juce::File folder (*path);
    juce::String why;
    auto taken = std::make_unique<platform::PrivateFolder> (folder, why);
    if (! taken->isTaken())
    {
        DiagnosticsLog::writeLine ("Capture hook: not started, the folder " + folder.getFullPathName()
                                   + " cannot be used: " + why);
        return;
    }

    captureFolder = std::move (taken);
    // Starts below zero so that sequence 0 can be the first one run. The count lives as long as
    // the callback, so a new editor starts afresh.
    auto lastHandled = std::make_shared<int> (-1);
    capturePoll = std::make_unique<CapturePoll> ([this, lastHandled]
    {
        // Whoever may rename entries above the folder could have swapped it
        // since the last poll: nothing more is read or written then.
        juce::String changed;
        if (! captureFolder->isStillPrivate (changed))
        {
            DiagnosticsLog::writeLine ("Capture hook: stopped, the folder " + captureFolder->getFolder().getFullPathName()
                                       + " cannot be used any more: " + changed);
            // Only stopped, not reset: destroying the poll here would destroy this lambda while it
            // is still running.
            capturePoll->stopTimer();
            return;
        }
        const auto file = captureFolder->getFolder().getChildFile (capture::commandFileName);
        // A link whose target is missing does not exist as a file, so it is tested for separately;
        // it is then taken and deleted like any other command file.
        if (! file.existsAsFile() && ! file.isSymbolicLink())
            return;
        const auto text = takeCommandFile (*captureFolder);
        int sequence = 0;
        juce::StringArray commands;
        if (! text || ! capture::parseCommandFile (*text, sequence, commands))
            return;
        // Sequence numbers must rise. After 7, a file numbered 7 or 5 is deleted without running
        // or replying, which also stops a file that could not be deleted from running on every
        // poll.
        if (sequence <= *lastHandled)
            return;
        *lastHandled = sequence;

        // Every command adds one entry, even when refused or unknown, so the script can match
        // replies to commands by position.
        juce::StringArray reply { juce::String (sequence) };
        for (const auto& command : commands)
            reply.add (runCaptureCommand (command));
        writeReply (*captureFolder, sequence, reply.joinIntoString ("\n"));
    });
    capturePoll->startTimer (CapturePoll::periodMs);
}

// Matches the first word without regard to case and leaves the argument's case alone. A word whose
// arguments or panel are missing falls through to the end, so "place 10" answers "unknown place".
// For many commands "ok" means accepted, not that something changed.
juce::String BrevalonEditor::runCaptureCommand (const juce::String& line)
{
    using namespace brevalon;
    const auto trimmed = line.trim();
    const int space = trimmed.indexOfChar (' ');
    const auto word = (space < 0 ? trimmed : trimmed.substring (0, space)).toLowerCase();
    const auto argument = space < 0 ? juce::String() : trimmed.substring (space + 1).trim();
    const auto args = capture::tokens (argument);
    // A missing argument reads as 0, so "browser" alone closes the browser.
    const auto intArg = [&args] (int i) { return i < args.size() ? capture::leadingInt (args[i]) : 0; };
    const juce::String ok ("ok");

    if (word == "zoom")
    {
        // Not stored, so a script leaves the user's saved zoom alone.
        setZoom (capture::leadingInt (argument), false);
        return ok;
    }
    if (word == "place" && args.size() >= 2)
    {
        if (auto* top = getTopLevelComponent())
            top->setTopLeftPosition (intArg (0), intArg (1));
        return ok;
    }
    if (word == "ontop")
    {
        if (auto* top = getTopLevelComponent())
        {
            top->setAlwaysOnTop (capture::leadingInt (argument) != 0);
            top->toFront (false);
        }
        return ok;
    }
    if (word == "patch" && patchBrowser != nullptr)
    {
        // Split at the first bar instead of by tokens, because names may hold spaces: "Bass|Deep
        // Sub" gives shelf "Bass" and name "Deep Sub". Spaces around the bar stay part of the
        // names.
        const int bar = argument.indexOfChar ('|');
        const auto shelf = bar < 0 ? argument : argument.substring (0, bar);
        const auto name = bar < 0 ? juce::String() : argument.substring (bar + 1);
        return patchBrowser->loadSoundAt (shelf, name) ? ok : juce::String ("missing");
    }
    if (word == "browser" && patchBrowser != nullptr)
    {
        if (intArg (0) == 0)
        {
            patchBrowser->dismiss();
            return ok;
        }
        const auto command = args.size() >= 2 ? capture::unquoted (args[1]) : juce::String();
        // Tested before the browser is presented, so a refused command leaves the screen
        // unchanged.
        if (capture::isDestructiveBrowserCommand (command))
            return "refused " + command;
        patchBrowser->present();
        if (command.isNotEmpty())
            patchBrowser->runCommand (command);
        return ok;
    }
    if (word == "page" && drawerTabs != nullptr)
    {
        drawerTabs->selectTab (juce::jlimit (0, 6, capture::leadingInt (argument)));
        return ok;
    }
    if (word == "raise")
    {
        setRaised (capture::leadingInt (argument) != 0);
        return ok;
    }
    const auto panelFor = [this, &word]() -> ModulatorPanel*
    {
        if (word == "lfo")
            return lfoPanel.get();
        if (word == "rail")
            return trackerPanel.get();
        if (word == "envpage")
            return envelopePanel.get();
        return nullptr;
    };
    // Null stands both for a word that names no panel and for a panel not built, and either way
    // the tests below go on.
    if (auto* panel = panelFor())
    {
        panel->selectPage (capture::leadingInt (argument), true);
        return ok;
    }
    if (word == "fxtail" && fxRackPage != nullptr)
    {
        fxRackPage->showTailTab (capture::leadingInt (argument));
        return ok;
    }
    if (word == "pattern" && patternPage != nullptr)
    {
        patternPage->showDevView (argument);
        return ok;
    }
    if ((word == "wave3d" || word == "osctab") && args.size() >= 2 && standingPanel != nullptr)
    {
        if (auto* card = standingPanel->oscCard (intArg (0)))
        {
            if (word == "wave3d")
                card->getWaterfall().setWaterfallView (intArg (1) != 0);
            else
                card->selectPage (intArg (1));
        }
        return ok;
    }
    if (word == "motion")
    {
        // This factor is not part of the editor, so it stays in force until set again. "motion 20"
        // gives 8, and "motion" alone restores 1.
        ease::animationTimeFactor = juce::jlimit (0.25, 8.0, capture::leadingReal (argument, 1.0));
        return ok;
    }
    if (word == "notes")
    {
        // "60:1, 64, 200" starts note 60 at full velocity and 64 at 0.8, and skips 200 as out of
        // range. The notes sound until released, on the same channel that "release" clears.
        for (const auto& item : juce::StringArray::fromTokens (argument, ",", {}))
        {
            const auto trimmedItem = item.trim();
            const int colon = trimmedItem.indexOfChar (':');
            const int note = capture::leadingInt (trimmedItem);
            const double velocity = colon < 0 ? 0.8 : capture::leadingReal (trimmedItem.substring (colon + 1), 0.8);
            if (note >= 0 && note < 128)
                keyboardState.noteOn (1, note, (float) juce::jlimit (0.0, 1.0, velocity));
        }
        return ok;
    }
    if (word == "release")
    {
        keyboardState.allNotesOff (1);
        return ok;
    }
    if (word == "where")
    {
        const auto area = localAreaToGlobal (getLocalBounds());
        double displayScale = 1.0;
        if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (area))
            displayScale = display->scale;
        // Converts JUCE's logical coordinates to physical pixels for tools outside the program. At
        // a scale of 1.5, an editor at 101, 40 sized 618 x 368 answers "152 60 927 552".
        const double scale = platform::physicalPixelScale (displayScale, (double) juce::Desktop::getInstance().getGlobalScaleFactor());
        const auto scaled = [scale] (int v) { return juce::String ((int) std::lround ((double) v * scale)); };
        return scaled (area.getX()) + " " + scaled (area.getY()) + " " + scaled (area.getWidth()) + " "
               + scaled (area.getHeight());
    }
    if (word == "snap" && args.size() >= 1)
    {
        const double scale = juce::jlimit (capture::minSnapScale, capture::maxSnapScale,
                                           args.size() >= 2 ? capture::leadingReal (args[1], 2.0) : 2.0);
        if (getWidth() <= 0 || getHeight() <= 0)
            return "failed";
        // Scales against the design width, so the image size does not depend on the zoom: at scale
        // 2 an editor 1854 wide gets a factor of about 1.33 and an image 2472 wide. The size test
        // above also keeps this division from dividing by zero.
        const auto factor = (float) (scale * designWidth / getWidth());
        const auto image = createComponentSnapshot (getLocalBounds(), true, factor);
        if (captureFolder == nullptr || ! capture::writeSnapshot (*captureFolder, capture::unquoted (args[0]), image))
            return "failed";
        return juce::String (image.getWidth()) + " " + juce::String (image.getHeight());
    }
    // Inside a host this falls through to "unknown quit", because the application is not the
    // editor's to close.
    if (word == "quit" && settingsfile::isStandalone() && juce::JUCEApplicationBase::getInstance() != nullptr)
    {
        // Only posts a request to end the message loop, so the remaining commands still run and
        // the reply is written.
        juce::JUCEApplicationBase::quit();
        return ok;
    }
    return "unknown " + word;
}
