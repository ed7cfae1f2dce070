/*
 * Calls isolateHome before the tests, keeps JUCE initialised while they run, and deletes the test
 * root afterwards.
 */
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    brevalon::test::isolateHome();

    testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI juce;
    const int result = RUN_ALL_TESTS();
    brevalon::test::testRoot().deleteRecursively();
    return result;
}
