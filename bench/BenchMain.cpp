#include "ui/lookandfeel/BrevalonLookAndFeel.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

namespace
{
// Every widget painted here is drawn as the editor draws it: by the editor's
// look-and-feel, not JUCE's own.
struct EditorLook
{
    EditorLook() { juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel); }
    ~EditorLook() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }
    brevalon::BrevalonLookAndFeel lookAndFeel;
};
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const EditorLook look;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
