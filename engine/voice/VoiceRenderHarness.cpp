/*
 * Renders one note of a single voice into a stereo buffer and can write that buffer as a WAV file.
 * A temporary synthesiser is driven through note-on, the held blocks, note-off and the tail
 * blocks, in that order, so the release starts exactly where the held part ends. The file writer
 * completes this render before it touches the disk.
 */
#include "engine/voice/VoiceRenderHarness.h"

#include "engine/voice/BrevalonVoice.h"
#include "engine/wavetables/WavetableBank.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace brevalon
{
namespace
{
    // blockSize must be positive or the loop never ends. The last block takes the remainder: 1000
    // samples at 256 give 256, 256, 256 and 232.
    void renderInBlocks (juce::Synthesiser& synth, juce::AudioBuffer<float>& out, int start, int count, int blockSize)
    {
        juce::MidiBuffer none;
        for (int offset = 0; offset < count; offset += blockSize)
        {
            const int n = std::min (blockSize, count - offset);
            synth.renderNextBlock (out, none, start + offset, n);
        }
    }
} // namespace

juce::AudioBuffer<float> renderVoiceOffline (VoiceRenderContext& context, const VoiceRenderRequest& request)
{
    const double rate = request.sampleRate > 0.0 ? request.sampleRate : 48000.0;
    const int blockSize = juce::jlimit (1, 4096, request.blockSize);
    const int held = std::max (0, static_cast<int> (request.holdSeconds * rate));
    const int tail = std::max (0, static_cast<int> (request.releaseSeconds * rate));

    // A context with its own lookup does not read the bank, so nothing is built for it.
    if (context.waveTableLookup == nullptr)
        for (const auto& oscillator : context.oscillators)
            if (oscillator.wave != nullptr)
                WavetableBank::instance().buildNow (oscillator.wave->load());

    // The synthesiser owns the sound and the voice and deletes both on return.
    juce::Synthesiser synth;
    synth.addSound (new BrevalonSound());
    synth.addVoice (new BrevalonVoice (&context));
    synth.setCurrentPlaybackSampleRate (rate);

    juce::AudioBuffer<float> out (2, held + tail);
    out.clear();
    synth.noteOn (1, juce::jlimit (0, 127, request.note), juce::jlimit (0.0f, 1.0f, request.velocity));
    renderInBlocks (synth, out, 0, held, blockSize);
    // The final true lets the voice play its release; false would cut it off.
    synth.noteOff (1, juce::jlimit (0, 127, request.note), 0.5f, true);
    renderInBlocks (synth, out, held, tail, blockSize);
    return out;
}

bool renderVoiceToWav (VoiceRenderContext& context, const VoiceRenderRequest& request, const juce::File& file)
{
    const auto audio = renderVoiceOffline (context, request);
    if (! file.getParentDirectory().createDirectory())
        return false;
    // A JUCE output stream opens an existing file at its end, so without this the new audio would
    // be appended to the old.
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
    if (stream == nullptr)
        return false;

    juce::WavAudioFormat wav;
    const int bits = request.bitsPerSample == 16 || request.bitsPerSample == 32 ? request.bitsPerSample : 24;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), request.sampleRate > 0.0 ? request.sampleRate : 48000.0, 2, bits, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release(); // the writer owns it now
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}
} // namespace brevalon
