#include "EditorTestSupport.h"

#include "platform/InputState.h"

namespace brevalon::test
{
EditorTest::EditorTest()
    : processor (std::make_unique<BrevalonProcessor>())
{
    processor->prepareToPlay (48000.0, 512);
}

EditorTest::~EditorTest()
{
    // The editor goes first because a JUCE editor must not outlive its processor.
    editor.reset();
    processor.reset();
}

BrevalonEditor& EditorTest::open()
{
    // The new editor is created before reset deletes an old one, so a test that reopens calls
    // close() first.
    editor.reset (dynamic_cast<BrevalonEditor*> (processor->createEditor()));
    editor->stopTimer();
    return *editor;
}

void EditorTest::tick (int ticks)
{
    for (int i = 0; i < ticks; ++i)
        editor->timerCallback();
}

std::vector<juce::MidiMessage> EditorTest::takeEditorMidi()
{
    juce::MidiBuffer buffer;
    // The length matches the 512-sample block given to prepareToPlay.
    processor->keyboardQueue.take (buffer, 512);
    std::vector<juce::MidiMessage> messages;
    for (const auto event : buffer)
        messages.push_back (event.getMessage());
    return messages;
}

StandaloneProgram::StandaloneProgram()
    : file (std::make_unique<juce::PropertiesFile> (settingsfile::options()))
{
    settingsfile::setStandalone (true);
    settingsfile::publishStandaloneFile (file.get());
}

StandaloneProgram::~StandaloneProgram()
{
    // The pointer is withdrawn before the file object dies, and the emptied file is saved so that
    // no settings carry over.
    settingsfile::publishStandaloneFile (nullptr);
    settingsfile::setStandalone (false);
    file->clear();
    file->save();
}

FakeKeyboard::FakeKeyboard()
{
    // The lookups capture this and read the fields when called, so a changed ctrlDown or key
    // counts at once. The destructor has to replace them before the object is gone.
    platform::testing::setKeyDownLookup ([this] (int code) { return held.count (code) > 0; });
    platform::testing::setKeyboardLookup ([this] (const juce::Component&) { return windowHasKeyboard; });
    platform::testing::setCtrlDownLookup ([this] { return ctrlDown; });
}

FakeKeyboard::~FakeKeyboard()
{
    platform::testing::setKeyDownLookup ({});
    platform::testing::setKeyboardLookup ({});
    platform::testing::setCtrlDownLookup ({});
}

std::vector<int> pick (const std::vector<juce::MidiMessage>& messages,
                       const std::function<std::optional<int> (const juce::MidiMessage&)>& picker)
{
    std::vector<int> numbers;
    for (const auto& m : messages)
        if (const auto n = picker (m))
            numbers.push_back (*n);
    return numbers;
}

std::vector<int> notesOn (const std::vector<juce::MidiMessage>& messages)
{
    return pick (messages, [] (const juce::MidiMessage& m) { return m.isNoteOn() ? std::optional (m.getNoteNumber()) : std::nullopt; });
}

std::vector<int> notesOff (const std::vector<juce::MidiMessage>& messages)
{
    // JUCE counts a note-on with velocity 0 as a note-off, so such a message is listed here and
    // not in notesOn.
    return pick (messages, [] (const juce::MidiMessage& m) { return m.isNoteOff() ? std::optional (m.getNoteNumber()) : std::nullopt; });
}
} // namespace brevalon::test
