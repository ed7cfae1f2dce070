#pragma once

#include "../UiTestSupport.h"

#include "engine/processor/BrevalonProcessor.h"
#include "engine/processor/SettingsFile.h"
#include "platform/InputState.h"
#include "support/TestEnvironment.h"
#include "ui/editor/BrevalonEditor.h"
#include "ui/pages/browser/PatchBrowser.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace brevalon::test
{
// Editor tests: a processor of their own and its editor, which the test opens.
// The editor's timer is stopped; tests tick it by hand.
class EditorTest : public UiTest
{
protected:
    EditorTest();
    ~EditorTest() override;

    BrevalonEditor& open();
    void close() { editor.reset(); }
    void tick (int ticks = 1);

    // The MIDI messages the editor has posted to the processor since the last call.
    std::vector<juce::MidiMessage> takeEditorMidi();

    juce::ValueTree state() { return processor->parameters.state; }

    // The shelf of this test's own sounds in a bank ("User/<test name>"); it
    // is removed from the disk when the test ends.
    juce::String testShelf (const juce::String& bank) const;
    // Writes a sound with the patch XML into the shelf on disk, re-reads the
    // browser's library and lists that shelf alone.
    PatchBrowser& writeSound (const juce::String& shelf, const juce::String& name, const juce::String& patchXml,
                              int rating = 0);
    juce::RangedAudioParameter* parameter (const char* id) { return processor->parameters.getParameter (id); }

    std::unique_ptr<BrevalonProcessor> processor;
    std::unique_ptr<BrevalonEditor> editor;
};

// Editor tests that drive the open editor through its capture hook, from a
// capture folder of their own (BREVALON_CAPTURE names it while the test runs).
class CaptureEditorTest : public EditorTest
{
protected:
    CaptureEditorTest();
    ~CaptureEditorTest() override;

    // One command file through the hook; the reply's lines.
    juce::StringArray send (const juce::String& commands, int sequence);

    ScopedTempFolder temp;
    juce::File folder;
};

// The standalone program's flag and settings file for the life of the object.
class StandaloneProgram
{
public:
    StandaloneProgram();
    ~StandaloneProgram();
    juce::PropertiesFile& settings() { return *file; }

private:
    std::unique_ptr<juce::PropertiesFile> file;
};

// Keys held down as the platform layer reports them, and whether the editor's
// window has the keyboard, for the life of the object.
class FakeKeyboard
{
public:
    FakeKeyboard();
    ~FakeKeyboard();

    void press (char c) { held.insert (brevalon::platform::keyCodeForCharacter ((juce::juce_wchar) c)); }
    void release (char c) { held.erase (brevalon::platform::keyCodeForCharacter ((juce::juce_wchar) c)); }
    void releaseAll() { held.clear(); }

    bool windowHasKeyboard = true;
    bool ctrlDown = false;

private:
    std::set<int> held;
};

// One number of each message that has one: the picker gives it or nothing.
std::vector<int> pick (const std::vector<juce::MidiMessage>& messages,
                       const std::function<std::optional<int> (const juce::MidiMessage&)>& picker);

// The note numbers of the note-ons (or note-offs) among the messages.
std::vector<int> notesOn (const std::vector<juce::MidiMessage>& messages);
std::vector<int> notesOff (const std::vector<juce::MidiMessage>& messages);
} // namespace brevalon::test
