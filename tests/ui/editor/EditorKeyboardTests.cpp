/*
 * Checks how computer keys, on-screen notes and auditions turn into MIDI for the processor. A test
 * changes a fake set of held keys and ticks the editor so that it looks at them, or starts a note
 * directly, and then takes the waiting messages, which leaves only newer ones for the next check.
 * noteList reduces the messages to comparable notes, and on and off build the expected lists.
 * Computer keys play in the standalone program alone; the tests without it cover the plug-in.
 */
#include "EditorTestSupport.h"

namespace brevalon
{
namespace
{
    struct Note
    {
        bool on;
        int number, velocity, channel;
        bool operator== (const Note&) const = default;
    };

    [[maybe_unused]] void PrintTo (const Note& n, std::ostream* os)
    {
        *os << (n.on ? "on " : "off ") << n.number << " v" << n.velocity << " ch" << n.channel;
    }

    // Keeps the note messages and drops the rest. A note-off gets velocity 0 whatever the message
    // carried, so comparisons do not depend on release velocity.
    std::vector<Note> noteList (const std::vector<juce::MidiMessage>& messages)
    {
        std::vector<Note> list;
        for (const auto& m : messages)
            if (m.isNoteOnOrOff())
                list.push_back ({ m.isNoteOn(), m.getNoteNumber(), m.isNoteOn() ? (int) m.getVelocity() : 0, m.getChannel() });
        return list;
    }

    // Builds note-ons as computer keys send them: channel 1 and velocity 102, which is 0.8 x 127 =
    // 101.6 rounded.
    std::vector<Note> on (std::initializer_list<int> numbers)
    {
        std::vector<Note> list;
        for (int n : numbers)
            list.push_back ({ true, n, 102, 1 });
        return list;
    }

    std::vector<Note> off (std::initializer_list<int> numbers)
    {
        std::vector<Note> list;
        for (int n : numbers)
            list.push_back ({ false, n, 0, 1 });
        return list;
    }
} // namespace

// standalone and keys are members, so they exist before SetUp opens the editor, which then starts
// as part of the standalone program and reads the fake keys.
class ComputerKeyboard : public test::EditorTest
{
protected:
    void SetUp() override { open(); }

    test::StandaloneProgram standalone;
    test::FakeKeyboard keys;
};

TEST_F (ComputerKeyboard, TwoRowsOfKeysPlayTwoOctavesFromC3OnChannelOne)
{
    for (char c : { 'z', 'c', 'b' })
        keys.press (c);
    tick();
    EXPECT_EQ (noteList (takeEditorMidi()), on ({ 48, 52, 55 })) << "velocity 0.8 is the byte 102";

    keys.releaseAll();
    tick();
    EXPECT_EQ (noteList (takeEditorMidi()), off ({ 48, 52, 55 }));
    for (char c : { 's', 'm', 'q', '2', 'u' })
        keys.press (c);
    tick();
    EXPECT_EQ (noteList (takeEditorMidi()), on ({ 49, 59, 60, 61, 71 }));
}

TEST_F (ComputerKeyboard, BracketsShiftTheOctaveWithinThreeEachWay)
{
    for (int i = 0; i < 3; ++i)
    {
        // Each press needs its own release and tick, or the key would look held and count once.
        // Three shifts of 12 lift z from 48 to 84.
        keys.press (']');
        tick();
        keys.release (']');
        tick();
    }
    EXPECT_EQ (editor->getKeyOctave(), 3);
    keys.press ('z');
    tick();
    EXPECT_EQ (noteList (takeEditorMidi()), on ({ 84 }));

    // A fourth "]" changes nothing: the held note keeps sounding.
    keys.press (']');
    tick();
    EXPECT_EQ (editor->getKeyOctave(), 3);
    EXPECT_TRUE (noteList (takeEditorMidi()).empty());
    keys.release (']');
    tick();

    // "[" while "z" is held releases its note before the shift.
    keys.press ('[');
    tick();
    EXPECT_EQ (editor->getKeyOctave(), 2);
    EXPECT_EQ (noteList (takeEditorMidi()), off ({ 84 }));
    keys.release ('[');
    // The shift ended the note of the held z without starting a lower one. The key must go up, be
    // seen up in a tick, and go down again to play 72, which is 48 + 2 x 12.
    keys.release ('z');
    tick();
    keys.press ('z');
    tick();
    EXPECT_EQ (noteList (takeEditorMidi()), on ({ 72 }));
}

TEST_F (ComputerKeyboard, CtrlWithALetterPlaysNothing)
{
    keys.ctrlDown = true;
    keys.press ('z');
    tick();
    EXPECT_TRUE (noteList (takeEditorMidi()).empty()) << "Ctrl+Z is undo elsewhere";
    // z is still down here. Letting go of Ctrl must not start a late note, whereas coming back to
    // the window does restart held keys.
    keys.ctrlDown = false;
    tick();
    EXPECT_TRUE (noteList (takeEditorMidi()).empty()) << "the key was taken when it went down";
}

TEST_F (ComputerKeyboard, ANoteAlreadyHeldByTheMouseIsNotStartedAgain)
{
    editor->getKeyboardState().noteOn (1, 48, 0.5f);
    takeEditorMidi();
    keys.press ('z');
    tick();
    keys.release ('z');
    tick();
    EXPECT_TRUE (noteList (takeEditorMidi()).empty());
    EXPECT_TRUE (editor->getKeyboardState().isNoteOn (1, 48)) << "the mouse's note goes on";
}

TEST_F (ComputerKeyboard, LeavingTheWindowReleasesHeldKeysAndComingBackPlaysThemAgain)
{
    keys.press ('x');
    keys.press ('e');
    tick();
    EXPECT_EQ (noteList (takeEditorMidi()), on ({ 50, 64 }));

    keys.windowHasKeyboard = false;
    tick();
    auto released = noteList (takeEditorMidi());
    EXPECT_EQ (released.size(), 2u);
    for (const auto& n : released)
        EXPECT_FALSE (n.on);

    keys.windowHasKeyboard = true;
    tick();
    EXPECT_EQ (noteList (takeEditorMidi()), on ({ 50, 64 }));
}

TEST_F (ComputerKeyboard, AltKTogglesTheKeysAndStoresTheChoice)
{
    ASSERT_TRUE (editor->isComputerKeyboardOn());
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress ('k', juce::ModifierKeys::altModifier, 'k')));
    EXPECT_FALSE (editor->isComputerKeyboardOn());
    EXPECT_FALSE (editor->getKeysButton().getToggleState());
    EXPECT_FALSE ((bool) state().getProperty ("uiComputerKeyboardEnabled"));
    EXPECT_FALSE (standalone.settings().getBoolValue ("computerKeyboardEnabled", true));

    keys.press ('z');
    tick();
    EXPECT_TRUE (noteList (takeEditorMidi()).empty()) << "switched off, the keys play nothing";

    editor->getKeysButton().triggerClick();
    // triggerClick posts its click as a message, so nothing has changed until the message loop has
    // run.
    test::pumpMessages (20);
    EXPECT_TRUE (editor->isComputerKeyboardOn());
    tick();
    EXPECT_EQ (noteList (takeEditorMidi()), on ({ 48 })) << "a key still held plays when the keys come back";
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress ('a', {}, 'a'))) << "typed keys never reach the window";
}

TEST_F (ComputerKeyboard, TheStandaloneSettingWinsOverThePluginState)
{
    // SetUp has already opened an editor, and the stored choice is read on opening, so it is
    // closed before the two places are given opposite values.
    close();
    state().setProperty ("uiComputerKeyboardEnabled", true, nullptr);
    standalone.settings().setValue ("computerKeyboardEnabled", false);
    open();
    EXPECT_FALSE (editor->isComputerKeyboardOn());
    EXPECT_FALSE (editor->getKeysButton().getToggleState());
}

class EditorNotes : public test::EditorTest
{
};

// In the plug-in the host owns the keyboard.
TEST_F (EditorNotes, InThePluginKeysNeverPlayAndAltKDoesNothing)
{
    test::FakeKeyboard keys;
    open();
    keys.press ('z');
    tick();
    EXPECT_TRUE (takeEditorMidi().empty());
    // Returning false leaves the key to the host. The choice itself stays on, although it has no
    // effect in the plug-in.
    EXPECT_FALSE (editor->keyPressed (juce::KeyPress ('k', juce::ModifierKeys::altModifier, 'k')));
    EXPECT_TRUE (editor->isComputerKeyboardOn());
    EXPECT_FALSE (editor->keyStateChanged (true));
    EXPECT_FALSE (editor->getWantsKeyboardFocus());
}

TEST_F (EditorNotes, OnScreenKeysGoToTheProcessorOnChannelOneOnce)
{
    open();
    auto& keyboardState = editor->getKeyboardState();
    keyboardState.noteOn (3, 67, 0.5f);
    // The note already sounds through channel 3, so this second start sends nothing. The velocity
    // 64 expected below is the first one's, 0.5 x 127 = 63.5 rounded up.
    keyboardState.noteOn (1, 67, 0.9f);
    const auto started = noteList (takeEditorMidi());
    ASSERT_EQ (started.size(), 1u) << "a note is passed on once";
    EXPECT_EQ (started[0], (Note { true, 67, 64, 1 })) << "on channel 1 whatever the keyboard's channel";
    keyboardState.noteOff (3, 67, 0.0f);
    keyboardState.noteOff (1, 67, 0.0f);
    EXPECT_EQ (noteList (takeEditorMidi()), off ({ 67 }));
}

TEST_F (EditorNotes, ANewerAuditionEndsTheOlderAtOnceAndEndsOnItsOwnLater)
{
    open();
    editor->auditionNote (60, 500);
    test::pumpMessages (100);
    editor->auditionNote (62, 500);
    EXPECT_EQ (noteList (takeEditorMidi()), (std::vector<Note> { { true, 60, 102, 1 }, { false, 60, 0, 1 }, { true, 62, 102, 1 } }));

    test::pumpMessages (250);
    EXPECT_TRUE (noteList (takeEditorMidi()).empty()) << "the first audition's release does not end the second";
    EXPECT_TRUE (editor->getKeyboardState().isNoteOn (1, 62));
    // Polls in steps of 20 for at most 3000 instead of waiting a fixed time, since a timer may
    // fire late on a busy machine.
    for (int waited = 0; waited < 3000 && editor->getKeyboardState().isNoteOn (1, 62); waited += 20)
        test::pumpMessages (20);
    EXPECT_EQ (noteList (takeEditorMidi()), off ({ 62 }));
}

TEST_F (EditorNotes, AnAuditionOfTheSameNoteRestartsIt)
{
    open();
    editor->auditionNote (57, 300);
    editor->auditionNote (57, 300);
    EXPECT_EQ (noteList (takeEditorMidi()), (std::vector<Note> { { true, 57, 102, 1 }, { false, 57, 0, 1 }, { true, 57, 102, 1 } }));
    for (int waited = 0; waited < 3000 && editor->getKeyboardState().isNoteOn (1, 57); waited += 20)
        test::pumpMessages (20);
    // A leftover release from the first audition would be due by now and would show up as a second
    // note-off.
    test::pumpMessages (50);
    EXPECT_EQ (noteList (takeEditorMidi()), off ({ 57 })) << "the restarted note ends once";
}
} // namespace brevalon
