/*
 * Plays factory sounds offline and turns the renders into numbers that checks and level
 * calibration can compare. Each audition builds its own processor, prepares it, loads a patch or a
 * design, and only then hands it to render, so no state passes from one sound to the next. The
 * resulting Audition carries its plan along with the audio, because measure takes the hold time
 * from it and macroDeltas the length. Levels, spectral pictures and macro movements are all
 * derived from that finished render.
 */
#include "tools/sound-design/Audition.h"

#include "engine/processor/BrevalonProcessor.h"
#include "tools/sound-design/Recipes.h"
#include "tools/sound-design/Structure.h"
#include "ui/editor/AuditReport.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>

namespace brevalon::sounddesign
{
namespace
{
    // Both the size announced in prepare and the largest block render sends, so the two must
    // change together.
    constexpr int blockSize = 512;
    constexpr int middleC = 60; // C3

    // Mean square over all channels. The start is clamped first so that count can be limited to
    // the samples left after it; an empty range gives 0. This is a power, so callers take the
    // square root before toDb.
    double meanSquare (const juce::AudioBuffer<float>& audio, int start, int count)
    {
        start = std::clamp (start, 0, audio.getNumSamples());
        count = std::clamp (count, 0, audio.getNumSamples() - start);
        if (count < 1)
            return 0.0;
        double sum = 0.0;
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        {
            const auto* x = audio.getReadPointer (ch, start);
            for (int i = 0; i < count; ++i)
                sum += (double) x[i] * x[i];
        }
        return sum / ((double) count * audio.getNumChannels());
    }

    // Renders with a processor that already holds the sound.
    Audition render (BrevalonProcessor& processor, const AuditionPlan& plan)
    {
        Audition result;
        result.plan = plan;
        const int total = (int) std::lround (plan.totalSeconds * Audition::sampleRate);
        const int noteOff = (int) std::lround (plan.holdSeconds * Audition::sampleRate);
        result.audio.setSize (2, total);
        result.audio.clear();

        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;

        // One silent block takes over the sound (the playback reset happens
        // at the start of a block); the notes start with the next.
        block.clear();
        processor.processBlock (block, midi);

        for (int start = 0; start < total; start += blockSize)
        {
            const int n = std::min (blockSize, total - start);
            // The buffer is passed to processBlock by reference, so it is emptied each time to
            // keep old events from being played again.
            midi.clear();
            if (start == 0)
                for (int note : plan.notes)
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
            // The event offset is relative to the block: a 1.2 s hold ends at sample 57600, which
            // is offset 256 in the block starting at 57344. When the hold equals the total length,
            // no block contains that sample and the notes stay held to the end.
            if (noteOff >= start && noteOff < start + n)
                for (int note : plan.notes)
                    midi.addEvent (juce::MidiMessage::noteOff (1, note), noteOff - start);

            // A view on the same memory lets the last block be shorter without reallocating: 67200
            // samples leave 128 for it. It still holds the previous output, hence the clear.
            juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), 2, n);
            view.clear();
            processor.processBlock (view, midi);

            // Notes are counted from the processor's own MIDI after the block rather than from the
            // events sent, so a player that turns one held note into many is counted by what it
            // produced.
            for (const auto event : processor.finalMidi)
                if (event.getMessage().isNoteOn())
                {
                    ++result.notesStarted;
                    result.notes.push_back (event.getMessage().getNoteNumber());
                }
            result.preLimiterPeak = std::max (result.preLimiterPeak, processor.limiter.inputPeak.load());

            for (int ch = 0; ch < 2; ++ch)
            {
                const auto* x = view.getReadPointer (ch);
                for (int i = 0; i < n; ++i)
                    if (! std::isfinite (x[i]))
                        result.finite = false;
                result.audio.copyFrom (ch, start, view, ch, 0, n);
            }
        }
        return result;
    }

    void prepare (BrevalonProcessor& processor)
    {
        processor.setNonRealtime (true);
        processor.setPlayConfigDetails (0, 2, Audition::sampleRate, blockSize);
        processor.prepareToPlay (Audition::sampleRate, blockSize);
    }
} // namespace

// Takes an amplitude ratio. The threshold of 1e-10 is itself -200 dB, so the scale meets its floor
// without a jump; zero, negative and NaN input also give -200.
float toDb (double gain)
{
    return gain > 1.0e-10 ? (float) (20.0 * std::log10 (gain)) : -200.0f;
}

AuditionPlan auditionPlanFor (const juce::String& category)
{
    AuditionPlan plan;
    if (category == "Pad" || category == "Keys" || category == "Chord")
        plan.notes = { middleC, middleC + 4, middleC + 7 };
    else if (category == "Bass")
        plan.notes = { middleC - 24 };
    else
        plan.notes = { middleC };

    // The 3.05 s total lets the tail window in measure, which ends at 3 s, fit inside the render.
    // Shorter plans have their tail read from their last 100 ms.
    if (category == "Pluck" || category == "Percussion")
    {
        plan.holdSeconds = 0.5;
        plan.totalSeconds = 3.05;
    }
    else if (category == "Pad" || category == "Texture")
    {
        plan.holdSeconds = 2.5;
        plan.totalSeconds = 2.6;
    }
    else if (category == "Arp" || category == "Sequence")
    {
        plan.holdSeconds = 2.0;
        plan.totalSeconds = 2.1;
    }
    else
    {
        plan.holdSeconds = 1.2;
        plan.totalSeconds = 1.4;
    }
    return plan;
}

// A patch that cannot be applied gives a default Audition with no samples and no notes, though its
// finite flag is still true. A length of zero or less keeps the category's own timing.
Audition auditionPatch (const juce::String& patchXml, const juce::String& category, double seconds)
{
    BrevalonProcessor processor;
    prepare (processor);
    if (! processor.applyPatchXml (patchXml))
        return {};
    auto plan = auditionPlanFor (category);
    if (seconds > 0.0)
    {
        plan.totalSeconds = seconds;
        plan.holdSeconds = std::min (plan.holdSeconds, seconds);
    }
    return render (processor, plan);
}

Audition auditionWithMacro (const juce::String& patchXml, const juce::String& category, int macro, double seconds)
{
    BrevalonProcessor processor;
    prepare (processor);
    if (! processor.applyPatchXml (patchXml))
        return {};
    // The index counts from 0 but the parameter names from 1, so macro 0 is "macro1". If the
    // parameter is not found, the patch renders as stored.
    if (auto* p = processor.parameters.getParameter ("macro" + juce::String (macro + 1)))
        p->setValueNotifyingHost (p->getValue() < 0.5f ? 1.0f : 0.0f);
    auto plan = auditionPlanFor (category);
    plan.totalSeconds = seconds;
    plan.holdSeconds = std::min (plan.holdSeconds, seconds);
    return render (processor, plan);
}

// The reference must be a render of this same patch and category. Its length is reused for each
// render so that the waveforms line up sample by sample.
MacroDeltas macroDeltas (const juce::String& patchXml, const juce::String& category, const Audition& reference)
{
    MacroDeltas result;
    const double seconds = reference.plan.totalSeconds;
    result.floorDb = audit::differenceDb (reference.audio, auditionPatch (patchXml, category, seconds).audio);
    const auto picture = fingerprint (reference);
    for (const auto& m : namedMacros (patchXml))
    {
        MacroDelta delta { m.name };
        // A macro without routes is not rendered; it stays in the list with the default -144 dB
        // and 0 dB, which read as no movement.
        if (m.routes > 0)
        {
            const auto moved = auditionWithMacro (patchXml, category, m.index, seconds);
            delta.deltaDb = audit::differenceDb (reference.audio, moved.audio);
            delta.spectralDb = spectralDistance (picture, fingerprint (moved));
        }
        result.macros.push_back (delta);
    }
    return result;
}

// Clearing the noise floor is required; after that either the waveform or the spectrum is enough.
// With a floor of -60 and a margin of 2, a macro at -30 dB passes the first test (-52), misses the
// waveform limit (-18), and passes if its spectral distance is at least 2.0.
bool movesAudibly (const MacroDelta& macro, float floorDb, float marginDb)
{
    return macro.deltaDb > floorDb + 6.0f + marginDb
           && (macro.deltaDb >= audibleMacroDb + marginDb || macro.spectralDb >= audibleMacroSpectralDb + 0.25f * marginDb);
}

Audition auditionDesign (const Design& design, float levelScale)
{
    BrevalonProcessor processor;
    prepare (processor);
    applyDesign (processor, design, levelScale);
    return render (processor, auditionPlanFor (design.entry.category));
}

Measures measure (const Audition& a)
{
    Measures m;
    const auto rate = Audition::sampleRate;
    const int hold = (int) std::lround (a.plan.holdSeconds * rate);
    m.rmsDb = toDb (std::sqrt (meanSquare (a.audio, 0, hold)));
    m.peakDb = toDb (a.preLimiterPeak);

    const int window = (int) (0.1 * rate), hop = (int) (0.025 * rate);
    double loudest = 0.0;
    // Windows of 4800 samples advance by 1200, so a short burst is not split between two windows.
    // The max gives a render shorter than one window a single pass, which meanSquare clamps to the
    // samples present.
    for (int s = 0; s + window <= std::max (window, a.audio.getNumSamples()); s += hop)
        loudest = std::max (loudest, meanSquare (a.audio, s, window));
    m.loudnessDb = toDb (std::sqrt (loudest));

    const int tailEnd = std::min (a.audio.getNumSamples(), (int) (3.0 * rate));
    const int tailWindow = (int) (0.1 * rate);
    // A difference of two levels, so a silent render gives 0 here, not -200.
    m.tailDb = toDb (std::sqrt (meanSquare (a.audio, tailEnd - tailWindow, tailWindow))) - m.loudnessDb;
    m.sustainDb = toDb (std::sqrt (meanSquare (a.audio, hold - (int) rate, (int) rate))) - m.loudnessDb;
    return m;
}

std::vector<float> fingerprint (const Audition& a)
{
    // 2048-point frames every 4096 samples, 24 bands spaced in octave thirds
    // from 60 Hz, on the mid signal.
    constexpr int order = 11, size = 1 << order, bands = 24;
    juce::dsp::FFT fft (order);
    juce::dsp::WindowingFunction<float> window (size, juce::dsp::WindowingFunction<float>::hann);
    std::vector<float> picture;
    // The transform works in place and needs twice the frame size.
    std::vector<float> frame (2 * size);
    // Only whole frames are used: 36000 samples give 9 frames, hence 216 values, and fewer than
    // 2048 samples give an empty picture.
    for (int start = 0; start + size <= a.audio.getNumSamples(); start += 2 * size)
    {
        std::fill (frame.begin(), frame.end(), 0.0f);
        for (int i = 0; i < size; ++i)
            frame[(size_t) i] = 0.5f * (a.audio.getSample (0, start + i) + a.audio.getSample (1, start + i));
        window.multiplyWithWindowingTable (frame.data(), size);
        fft.performFrequencyOnlyForwardTransform (frame.data());
        for (int b = 0; b < bands; ++b)
        {
            const double low = 60.0 * std::pow (2.0, b / 3.0), high = low * std::pow (2.0, 1.0 / 3.0);
            // Bins are 23.4 Hz wide, so the lowest band, 60 to 75.6 Hz, spans positions 2.56 to
            // 3.23 and takes bin 2 alone. Bin 0 (DC) is excluded, and first + 1 guarantees each
            // band at least one bin.
            const int first = std::max (1, (int) (low / Audition::sampleRate * size));
            const int last = std::min (size / 2, std::max (first + 1, (int) (high / Audition::sampleRate * size)));
            double energy = 0.0;
            for (int k = first; k < last; ++k)
                energy += (double) frame[(size_t) k] * frame[(size_t) k];
            // The floor keeps differences between nearly silent bands from dominating
            // spectralDistance.
            picture.push_back (std::max (-120.0f, toDb (std::sqrt (energy / size))));
        }
    }
    return picture;
}

// Values pair up by index, frame then band, so both pictures must come from fingerprint's layout.
// Extra frames of the longer one are ignored, and an empty picture gives 0.
float spectralDistance (const std::vector<float>& a, const std::vector<float>& b)
{
    const auto n = std::min (a.size(), b.size());
    if (n == 0)
        return 0.0f;
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i)
        sum += (double) (a[i] - b[i]) * (a[i] - b[i]);
    return (float) std::sqrt (sum / (double) n);
}

float calibratedScale (const Measures& m, float targetLoudnessDb)
{
    // The smaller of the two gains wins. For a target of -18 with loudness -24 and peak -6,
    // loudness asks for 6 dB but the peak allows 4, giving a scale of about 1.58.
    const float byLoudness = targetLoudnessDb - m.loudnessDb;
    const float byPeak = -2.0f - m.peakDb;
    return (float) std::pow (10.0, std::min (byLoudness, byPeak) / 20.0);
}
} // namespace brevalon::sounddesign
