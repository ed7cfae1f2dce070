// The computer keyboard played like a piano (standalone program only), the
// on-screen keyboard's notes and the patch browser's audition note. All notes
// go through the editor's keyboard state, whose listener passes them to the
// processor on MIDI channel 1.

#include "ui/editor/BrevalonEditor.h"

#include "engine/processor/BrevalonProcessor.h"
#include "engine/processor/SettingsFile.h"
#include "platform/InputState.h"
#include "ui/editor/SettingsDialog.h"

namespace
{
// Two octaves of letter and digit keys, from the note 48 (C3) up.
constexpr char keyCharacters[24] { 'z', 's', 'x', 'd', 'c', 'v', 'g', 'b', 'h', 'n', 'j', 'm',
                                   'q', '2', 'w', '3', 'e', 'r', '5', 't', '6', 'y', '7', 'u' };
// A key's index in the table is its distance in semitones: 'q' has index 12 and plays 60, 'u' has
// index 23 and plays 71.
constexpr int firstKeyNote = 48;
constexpr float keyVelocity = 0.8f;
const juce::Identifier keyboardStateKey { "uiComputerKeyboardEnabled" };

int keyCode (char c)
{
    return brevalon::platform::keyCodeForCharacter ((juce::juce_wchar) c);
}
} // namespace

void BrevalonEditor::setComputerKeyboardEnabled (bool on)
{
    computerKeyboardOn = on;
    // Held notes are ended here because pollComputerKeyboard returns at once while the switch is
    // off and would not see the keys go up.
    if (! on)
        releaseComputerKeyboardNotes();
    processor.parameters.state.setProperty (keyboardStateKey, on, nullptr);
    if (brevalon::settingsfile::isStandalone())
        if (auto* file = brevalon::settingsfile::standaloneFile())
            file->setValue ("computerKeyboardEnabled", on);
    if (settingsDialog != nullptr)
        settingsDialog->setComputerKeyboard (on);
    // Without a notification the button's onClick stays quiet; it would otherwise flip the switch
    // back.
    keysButton.setToggleState (on, juce::dontSendNotification);
}

void BrevalonEditor::pollComputerKeyboard()
{
    using namespace brevalon;
    if (! computerKeyboardOn || ! settingsfile::isStandalone())
        return;

    const juce::Component* window = getTopLevelComponent();
    // Keys released while another window has the keyboard may go unseen, so the notes are ended as
    // soon as the focus is gone.
    if (window == nullptr || ! platform::receivesKeyboard (*window))
    {
        releaseComputerKeyboardNotes();
        return;
    }

    for (int b = 0; b < 2; ++b)
    {
        const bool down = platform::isKeyDown (keyCode (b == 0 ? '[' : ']'));
        const bool wasDown = bracketWasDown[(size_t) b];
        bracketWasDown[(size_t) b] = down;
        // Only the moment of pressing counts, so holding a bracket shifts by one octave and not on
        // each poll.
        if (! down || wasDown)
            continue;
        // Three octaves either way keep the notes between 12 (48 - 36) and 107 (71 + 36).
        const int octave = juce::jlimit (-3, 3, keyOctave + (b == 0 ? -1 : 1));
        if (octave == keyOctave)
            continue;
        // Notes of the old octave end before the shift. keyWasDown stays set, so a key still held
        // is silent until it is pressed again.
        for (size_t k = 0; k < 24; ++k)
        {
            if (keySounding[k])
            {
                keySounding[k] = false;
                keyboardState.noteOff (1, keyNote[k], 0.0f);
            }
        }
        keyOctave = octave;
    }

    for (size_t k = 0; k < 24; ++k)
    {
        const bool down = platform::isKeyDown (keyCode (keyCharacters[k]));
        if (down == keyWasDown[k])
            continue;
        keyWasDown[k] = down;
        if (! down)
        {
            if (keySounding[k])
            {
                keySounding[k] = false;
                // Ends the note stored at the press instead of working it out again from the
                // current octave.
                keyboardState.noteOff (1, keyNote[k], 0.0f);
            }
            continue;
        }
        // With keyOctave 1, 'q' gives 48 + 12 + 12 = 72.
        const int note = juce::jlimit (0, 127, firstKeyNote + (int) k + 12 * keyOctave);
        // A note already on, for instance from the on-screen keyboard, is left to whoever started
        // it: keySounding stays false, so this key's release does not end it. A key pressed with
        // Ctrl makes no note, even if Ctrl is let go first.
        if (keyboardState.isNoteOn (1, note) || platform::isCtrlDown())
        {
            keySounding[k] = false;
            continue;
        }
        keySounding[k] = true;
        keyNote[k] = note;
        keyboardState.noteOn (1, note, keyVelocity);
    }
}

void BrevalonEditor::releaseComputerKeyboardNotes()
{
    for (size_t k = 0; k < 24; ++k)
    {
        if (keySounding[k])
        {
            keySounding[k] = false;
            // The note may have been ended from elsewhere in the meantime.
            if (keyboardState.isNoteOn (1, keyNote[k]))
                keyboardState.noteOff (1, keyNote[k], 0.0f);
        }
        // A key still held when polling resumes therefore counts as a new press.
        keyWasDown[k] = false;
    }
}

void BrevalonEditor::handleNoteOn (juce::MidiKeyboardState*, int, int note, float velocity)
{
    // The flag lets one note on through until its note off, so the processor gets them in pairs;
    // the range test guards the array index.
    if (note < 0 || note > 127 || noteFromKeyboard[(size_t) note])
        return;
    noteFromKeyboard[(size_t) note] = true;
    processor.postNoteOn (note, velocity);
}

void BrevalonEditor::handleNoteOff (juce::MidiKeyboardState*, int, int note, float)
{
    if (note < 0 || note > 127 || ! noteFromKeyboard[(size_t) note])
        return;
    noteFromKeyboard[(size_t) note] = false;
    processor.postNoteOff (note);
}

bool BrevalonEditor::keyPressed (const juce::KeyPress& key)
{
    if (! brevalon::settingsfile::isStandalone())
        return false;
    if (key.getModifiers().isAltDown() && juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) key.getKeyCode()) == 'k')
        setComputerKeyboardEnabled (! computerKeyboardOn);
    // In the standalone program each key press is reported as used, so JUCE does not pass it on to
    // parent components.
    return true;
}

bool BrevalonEditor::keyStateChanged (bool)
{
    return brevalon::settingsfile::isStandalone();
}

void BrevalonEditor::visibilityChanged()
{
    if (isVisible() && isShowing() && brevalon::settingsfile::isStandalone())
        grabKeyboardFocus();
}

void BrevalonEditor::auditionNote (int note, int milliseconds)
{
    note = juce::jlimit (0, 127, note);
    if (auditionHeldNote >= 0)
        keyboardState.noteOff (1, auditionHeldNote, 0.0f);
    // Ends the same note if it is already held, because handleNoteOn drops a note on for a note
    // still marked as sounding.
    keyboardState.noteOff (1, note, 0.0f);
    keyboardState.noteOn (1, note, keyVelocity);
    auditionHeldNote = note;
    // The serial ties the timer to its own note. If a second audition starts before the first
    // one's delay is over, the first timer finds a newer serial and leaves the new note alone. The
    // safe pointer covers an editor closed in the meantime.
    const int serial = ++auditionSerial;
    juce::Timer::callAfterDelay (milliseconds, [safe = juce::Component::SafePointer<BrevalonEditor> (this), note, serial]
                                 {
                                     if (safe == nullptr || safe->auditionSerial != serial)
                                         return;
                                     safe->keyboardState.noteOff (1, note, 0.0f);
                                     safe->auditionHeldNote = -1;
                                 });
}
