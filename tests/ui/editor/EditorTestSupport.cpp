#include "EditorTestSupport.h"

#include "library/PatchStorage.h"
#include "platform/InputState.h"
#include "platform/Platform.h"
#include "ui/editor/CaptureHook.h"

namespace brevalon::test
{
EditorTest::EditorTest()
    : processor (std::make_unique<BrevalonProcessor>())
{
    processor->prepareToPlay (48000.0, 512);
}

EditorTest::~EditorTest()
{
    editor.reset();
    processor.reset();
    for (const auto* bank : { "Factory", "User" })
        patchstorage::folderFile (testShelf (bank)).deleteRecursively();
}

juce::String EditorTest::testShelf (const juce::String& bank) const
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return bank + "/" + (info != nullptr ? juce::String (info->test_suite_name()) + " " + info->name() : juce::String ("Tests"));
}

PatchBrowser& EditorTest::writeSound (const juce::String& shelf, const juce::String& name, const juce::String& patchXml,
                                      int rating)
{
    juce::XmlElement document ("BREVALONPATCH");
    document.setAttribute ("version", 1);
    document.setAttribute ("name", name);
    document.setAttribute ("rating", rating);
    document.createNewChildElement ("STATE")->addChildElement (juce::parseXML (patchXml).release());
    const auto file = patchstorage::folderFile (shelf).getChildFile (name + patchstorage::patchFileExtension);
    file.getParentDirectory().createDirectory();
    EXPECT_TRUE (document.writeTo (file));

    auto& browser = *editor->getPatchBrowser();
    browser.reloadLibrary();
    browser.shelfPath = shelf;
    browser.applyFilter();
    return browser;
}

BrevalonEditor& EditorTest::open()
{
    editor.reset (dynamic_cast<BrevalonEditor*> (processor->createEditor()));
    editor->stopTimer();
    return *editor;
}

void EditorTest::tick (int ticks)
{
    for (int i = 0; i < ticks; ++i)
        editor->timerCallback();
}

CaptureEditorTest::CaptureEditorTest()
{
    folder = temp.folder().getChildFile ("capture");
    const auto path = folder.getFullPathName();
    platform::testing::setEnvironmentLookup ([path] (const juce::String& name) -> std::optional<juce::String>
                                             {
                                                 if (name == "BREVALON_CAPTURE")
                                                     return path;
                                                 return std::nullopt;
                                             });
}

CaptureEditorTest::~CaptureEditorTest()
{
    close();
    platform::testing::setEnvironmentLookup ({});
}

juce::StringArray CaptureEditorTest::send (const juce::String& commands, int sequence)
{
    EXPECT_TRUE (folder.getChildFile ("command.txt").replaceWithText (juce::String (sequence) + "\n" + commands));
    editor->getCapturePoll()->timerCallback();
    juce::StringArray lines;
    lines.addTokens (folder.getChildFile ("reply-" + juce::String (sequence) + ".txt").loadFileAsString(), "\n", {});
    return lines;
}

std::vector<juce::MidiMessage> EditorTest::takeEditorMidi()
{
    // No audio callback runs in these tests, so the time since the last take
    // can be long on a busy machine; a block of that length holds everything
    // posted since (a short one keeps only its last 32 blocks' worth).
    juce::MidiBuffer buffer;
    processor->keyboardQueue.take (buffer, 1 << 16);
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
    settingsfile::publishStandaloneFile (nullptr);
    settingsfile::setStandalone (false);
    file->clear();
    file->save();
}

FakeKeyboard::FakeKeyboard()
{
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
    return pick (messages, [] (const juce::MidiMessage& m) { return m.isNoteOff() ? std::optional (m.getNoteNumber()) : std::nullopt; });
}
} // namespace brevalon::test
