// The editor through the built VST3, in a window on the (virtual) desktop, as a
// host opens it: at each zoom step the plug-in state asks for, on each drawer
// tab, resized by the host and closed again, many times over.
#include "tests/host/HostDesktop.h"
#include "tests/host/HostHarness.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using brevalon::host::EditorWindow;
using brevalon::host::haveDesktop;
using brevalon::host::LoadedPlugin;
using brevalon::host::pump;

// The plug-in's own state document inside the host's saved state (the host
// keeps what the plug-in's component wrote under "IComponent").
std::unique_ptr<juce::XmlElement> pluginStateXml (juce::AudioPluginInstance& plugin,
                                                  std::unique_ptr<juce::XmlElement>* hostState = nullptr)
{
    const auto saved = brevalon::host::saveState (plugin);
    auto outer = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    if (outer == nullptr)
        return nullptr;
    auto* component = outer->getChildByName ("IComponent");
    if (component == nullptr)
        return nullptr;
    juce::MemoryBlock data;
    if (! data.fromBase64Encoding (component->getAllSubText()))
        return nullptr;
    auto inner = juce::AudioProcessor::getXmlFromBinary (data.getData(), (int) data.getSize());
    if (hostState != nullptr)
        *hostState = std::move (outer);
    return inner;
}

// The plug-in state with the editor's zoom and drawer tab set in it, as a
// saved project would bring them back.
void restoreWithEditorSettings (juce::AudioPluginInstance& plugin, int zoom, int tab)
{
    std::unique_ptr<juce::XmlElement> outer;
    auto inner = pluginStateXml (plugin, &outer);
    ASSERT_NE (inner, nullptr);
    inner->setAttribute ("uiZoomPercent", zoom);
    inner->setAttribute ("uiDrawerPage", tab);
    juce::MemoryBlock data;
    juce::AudioProcessor::copyXmlToBinary (*inner, data);
    auto* component = outer->getChildByName ("IComponent");
    component->deleteAllTextElements();
    component->addTextElement (data.toBase64Encoding());
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*outer, block);
    plugin.setStateInformation (block.getData(), (int) block.getSize());
}
} // namespace

TEST (HostEditor, OpensAtEveryZoomStepOnEveryTabResizesAndCloses)
{
    if (! haveDesktop())
        GTEST_SKIP() << "no display";
    LoadedPlugin loaded;
    ASSERT_TRUE (loaded.ok()) << loaded.error().toStdString();
    auto& plugin = loaded.plugin();
    ASSERT_TRUE (plugin.hasEditor());

    for (int zoom : { 100, 125, 150, 175, 200 })
    {
        for (int tab = 0; tab < 7; ++tab)
        {
            SCOPED_TRACE ("zoom " + std::to_string (zoom) + ", tab " + std::to_string (tab));
            restoreWithEditorSettings (plugin, zoom, tab);
            EditorWindow window (plugin);
            ASSERT_NE (window.editor, nullptr);
            pump (zoom == 100 ? 200 : 40);
            EXPECT_EQ (window.editor->getWidth(), juce::roundToInt (1236 * zoom / 100.0));
            EXPECT_EQ (window.editor->getHeight(), juce::roundToInt (736 * zoom / 100.0));

            if (tab == 6)
            {
                window.editor->setSize (1000, 596);
                pump (60);
                window.editor->setSize (1545, 920);
                pump (60);
                EXPECT_GT (window.editor->getWidth(), 0);
            }
        }
    }

    // The editor's settings travel with the plug-in state, and opening writes none.
    const auto xml = pluginStateXml (plugin);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getIntAttribute ("uiZoomPercent"), 200);
    EXPECT_EQ (xml->getIntAttribute ("uiDrawerPage"), 6);
}

// Opening and closing a hundred times keeps the plug-in working and silent:
// nothing the editor started sounds on, and (in the sanitizer run) nothing leaks.
TEST (HostEditor, AHundredOpensAndClosesLeaveThePluginWorking)
{
    if (! haveDesktop())
        GTEST_SKIP() << "no display";
    LoadedPlugin loaded;
    ASSERT_TRUE (loaded.ok()) << loaded.error().toStdString();
    auto& plugin = loaded.plugin();
    plugin.setRateAndBufferSizeDetails (48000.0, 512);
    plugin.prepareToPlay (48000.0, 512);

    for (int i = 0; i < 100; ++i)
    {
        EditorWindow window (plugin);
        ASSERT_NE (window.editor, nullptr) << "round " << i;
        pump (5);
    }
    pump (50);

    const int channels = juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    juce::AudioBuffer<float> block (channels, 512);
    juce::MidiBuffer midi;
    float peak = 0.0f;
    for (int b = 0; b < 20; ++b)
    {
        block.clear();
        plugin.processBlock (block, midi);
        peak = std::max (peak, block.getMagnitude (0, 0, 512));
    }
    EXPECT_EQ (peak, 0.0f) << "no note is left sounding";
    plugin.releaseResources();
}
