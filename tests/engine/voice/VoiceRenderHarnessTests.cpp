/*
 * Renders one note of a fixed listening patch to a WAV file and reads the file back to check its
 * format, length and content. Both tests fill a VoiceFixture through listeningPatch first, then
 * pass its context to renderVoiceToWav with a request. The second test is disabled by default: it
 * leaves files on disk to be judged by ear and checks only the harness's return value.
 */
#include "VoiceFixture.h"
#include "VoiceTestHelpers.h"

#include "engine/voice/VoiceRenderHarness.h"
#include "support/TestEnvironment.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace brevalon::test
{
namespace
{
    void listeningPatch (VoiceFixture& fx)
    {
        fx.soloOscillator (0, 1);
        fx.set ("osc1-unison", 0.6f);
        fx.set ("osc1-spread", 0.3f);
        fx.set ("osc1-width", 1.0f);
        fx.setChoice ("osc1-start", 0, 3);
        fx.set ("osc1-amp-attack", 0.3f);
        fx.set ("osc1-amp-release", 0.45f);
        fx.set ("sub-on", 1.0f);
        fx.set ("sub-level", 0.5f);
    }
} // namespace

TEST (VoiceRenderHarness, WritesTheNoteToAWavFile)
{
    ScopedTempFolder temp;
    VoiceFixture fx;
    listeningPatch (fx);
    VoiceRenderRequest request;
    request.note = 48;
    request.holdSeconds = 0.25;
    request.releaseSeconds = 0.25;
    const auto file = temp.folder().getChildFile ("voice.wav");
    ASSERT_TRUE (renderVoiceToWav (fx.context, request, file));

    juce::WavAudioFormat wav;
    // release() gives up the stream, and true makes createReaderFor delete it if no reader can be
    // made, so it has one owner on either path.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    // 0.25 s held plus 0.25 s of release is 0.5 s, which at 48000 Hz is 24000 samples.
    EXPECT_EQ (reader->lengthInSamples, 24000);
    EXPECT_EQ (reader->sampleRate, 48000.0);
    juce::AudioBuffer<float> audio (2, 24000);
    reader->read (&audio, 0, 24000, 0, true, true);
    EXPECT_GT (peakOf (audio, 0), 0.01f);
    EXPECT_TRUE (allFinite (audio));
}

// Run with --gtest_also_run_disabled_tests to write listening files into
// "voice-renders" below the current folder.
TEST (VoiceRenderHarness, DISABLED_WriteListeningFiles)
{
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile ("voice-renders");
    for (int morph = 0; morph < 19; ++morph)
    {
        // A new fixture for each morph type keeps the tail of one render out of the next file.
        VoiceFixture fx;
        listeningPatch (fx);
        fx.setChoice ("osc1-morph-type", morph, 19);
        fx.set ("osc1-morph-amount", 0.6f);
        VoiceRenderRequest request;
        request.note = 45;
        EXPECT_TRUE (renderVoiceToWav (fx.context, request, folder.getChildFile ("morph-" + juce::String (morph) + ".wav")));
    }
}
} // namespace brevalon::test
