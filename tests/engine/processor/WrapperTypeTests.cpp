/*
 * Runs the plug-in's creation function under several wrapper types and reads back the standalone
 * flag it leaves. Both the wrapper type and the flag belong to the whole process, so the fixture
 * resets them after each test, and otherwise a later test could start as the standalone program.
 */
#include "engine/processor/BrevalonProcessor.h"
#include "engine/processor/SettingsFile.h"

#include <gtest/gtest.h>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
using namespace brevalon;

// The creation function marks the process as the standalone program only when
// the standalone wrapper is the one creating the processor.
class WrapperType : public ::testing::Test
{
protected:
    void TearDown() override
    {
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Undefined;
        settingsfile::setStandalone (false);
    }

    static bool createdAsStandalone (juce::AudioProcessor::WrapperType type)
    {
        settingsfile::setStandalone (false);
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = type;
        // The wrapper type must be set by now, since createPluginFilter takes no argument that
        // could carry it.
        std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
        EXPECT_NE (processor, nullptr);
        return settingsfile::isStandalone();
    }
};

TEST_F (WrapperType, OnlyTheStandaloneWrapperMarksTheProcess)
{
    EXPECT_FALSE (createdAsStandalone (juce::AudioProcessor::wrapperType_VST3));
    EXPECT_FALSE (createdAsStandalone (juce::AudioProcessor::wrapperType_Undefined));
    EXPECT_TRUE (createdAsStandalone (juce::AudioProcessor::wrapperType_Standalone));
}
} // namespace
