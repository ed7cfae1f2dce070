/*
 * Searches the output for sudden jumps and posts a summary of a window that had at least one.
 * detectClicks() sends the block through examine(), which updates the running levels, tests the
 * sample and keeps the strongest detections sorted; report() then closes the window if it is long
 * enough. The signal history, envelope and jerk mean run on across blocks and windows, while the
 * counts and levels of a window start again.
 */
#include "engine/processor/ClickDetector.h"

#include "engine/params/LiveValue.h"
#include "engine/params/ParameterIds.h"

#include <algorithm>
#include <cmath>

namespace brevalon
{
namespace
{
    using params::readOr;

    juce::var makeRecord (const ClickRecord& record, double rate)
    {
        auto* object = new juce::DynamicObject();
        // position counts samples over the detector's whole life, so this is not a time within the
        // window: 96000 at 48000 Hz gives 2000.0.
        const double atMs = rate > 0.0 ? (double) record.position / rate * 1000.0 : 0.0;
        object->setProperty ("atMs", juce::String (atMs, 1));
        object->setProperty ("severity", juce::String (record.severity, 3));
        object->setProperty ("ratio", juce::String (record.ratio, 1));
        object->setProperty ("jerk", juce::String (record.jerk, 5));
        object->setProperty ("floor", juce::String (record.floor, 6));
        object->setProperty ("voices", record.voices);

        juce::Array<juce::var> shape;
        for (const float v : record.before)
            shape.add (juce::String (v, 5));
        shape.add (juce::String (record.sample, 5));
        // A click near the end of the window may have fewer than five samples after it, so the
        // shape has 6 to 11 entries.
        for (int i = 0; i < std::clamp (record.afterCount, 0, 5); ++i)
            shape.add (juce::String (record.after[(size_t) i], 5));
        object->setProperty ("shape", shape);
        return juce::var (object);
    }
} // namespace

ClickPatchSettings ClickPatchParameters::read() const noexcept
{
    ClickPatchSettings s;
    s.unisonCopies = 1 + choiceIndexFromNormalised (readOr (unisonVoices, 0.0f), 8);
    s.unisonDetune = readOr (unisonDetune, 0.18f);
    s.unisonWidth = readOr (unisonWidth, 0.5f);
    s.mono = readOr (voiceMono, 0.0f) > 0.5f;
    s.legato = readOr (voiceLegato, 0.0f) > 0.5f;
    s.retrigger = readOr (voiceRetrigger, 1.0f) > 0.5f;
    s.filterEnv = { readOr (filterAttack, 0.02f), readOr (filterDecay, 0.3f),
                    readOr (filterSustain, 0.5f), readOr (filterRelease, 0.3f) };
    return s;
}

juce::var clicksPayload (const ClicksReport& report)
{
    auto* patch = new juce::DynamicObject();
    patch->setProperty ("unisonCopies", report.patch.unisonCopies);
    patch->setProperty ("unisonDetune", juce::String (report.patch.unisonDetune, 3));
    patch->setProperty ("unisonWidth", juce::String (report.patch.unisonWidth, 3));
    patch->setProperty ("mono", report.patch.mono);
    patch->setProperty ("legato", report.patch.legato);
    patch->setProperty ("retrigger", report.patch.retrigger);
    juce::StringArray envelope;
    for (const float v : report.patch.filterEnv)
        envelope.add (juce::String (v, 3));
    patch->setProperty ("filterEnv", envelope.joinIntoString ("/"));

    juce::Array<juce::var> worst;
    for (int i = 0; i < std::clamp (report.worstCount, 0, (int) report.worst.size()); ++i)
        worst.add (makeRecord (report.worst[(size_t) i], report.sampleRate));

    auto* object = new juce::DynamicObject();
    object->setProperty ("clicks", report.clicks);
    object->setProperty ("windowMs", report.windowMs);
    object->setProperty ("peak", juce::String (report.peak, 4));
    object->setProperty ("rms", juce::String (report.rms, 4));
    object->setProperty ("clipping", report.clipping);
    object->setProperty ("voices", report.voices);
    object->setProperty ("blockSize", report.blockSize);
    object->setProperty ("sampleRate", report.sampleRate);
    object->setProperty ("patch", juce::var (patch));
    object->setProperty ("worst", worst);
    return juce::var (object);
}

ClickDetector::ClickDetector (AudioEventSink& s)
    : sink (s)
{
}

void ClickDetector::setVoiceCounter (std::function<int()> counter)
{
    countVoices = std::move (counter);
}

void ClickDetector::detectClicks (const juce::AudioBuffer<float>& output, int numSamples, double sampleRate) noexcept
{
    if (! sink.isActive() || output.getNumChannels() < 1)
        return;

    const int n = std::clamp (numSamples, 0, output.getNumSamples());
    const float* samples = output.getReadPointer (0);
    for (int i = 0; i < n; ++i)
        examine (samples[i]);

    windowSamples += n;
    report (n, usableRate (sampleRate));
}

void ClickDetector::examine (float x) noexcept
{
    // A broken sample would poison the running means for good; it counts as 0,
    // and the jump to it and back is itself reported.
    if (! std::isfinite (x))
        x = 0.0f;

    // Zero on a straight line: 0.1, 0.2, 0.3 gives 0.3 - 0.4 + 0.1 = 0, so steady slopes do not
    // count, only sharp bends.
    const float jerk = std::abs (x - 2.0f * previousSample + sampleBeforePrevious);
    sampleBeforePrevious = previousSample;
    previousSample = x;

    const float a = std::abs (x);
    // Rises at once and falls slowly, by a factor e in about 5000 samples of silence.
    envelope = a > envelope ? a : envelope + (a - envelope) * 0.0002f;

    peak = std::max (peak, a);
    sumOfSquares += (double) x * (double) x;
    ++samplePosition;

    // Runs before the detection below, so a record stored for this sample does not take the sample
    // as its own first follower.
    for (int k = 0; k < worstCount; ++k)
    {
        auto& record = worst[(size_t) k];
        if (record.afterCount < 5)
            record.after[(size_t) record.afterCount++] = x;
    }

    bool jump = false;
    // The first test keeps the division defined while the mean is near zero. A jerk of 0.1 over a
    // floor of 0.002 has ratio 50; with an envelope of 0.3 its severity is 0.33, so it passes.
    if (jerkFloor > 1e-7f && jerk > 0.001f && jerk / jerkFloor > 20.0f)
    {
        const float severity = jerk / std::max (0.001f, envelope);
        if (severity > 0.25f)
        {
            jump = true;
            if (! previousWasJump)
            {
                ++clicks;
                // worst[5] is read only when all six slots are filled, so leftovers of an earlier
                // window do not matter.
                if (worstCount < 6 || severity > worst[5].severity)
                {
                    ClickRecord record;
                    record.position = samplePosition;
                    record.ratio = jerk / jerkFloor;
                    record.severity = severity;
                    record.jerk = jerk;
                    record.floor = jerkFloor;
                    record.voices = countVoices ? countVoices() : 0;
                    // x is not in the history yet, so historyIndex still points at the oldest of
                    // the five samples before it.
                    for (int j = 0; j < 5; ++j)
                        record.before[(size_t) j] = history[(size_t) ((historyIndex + j) % 5)];
                    record.sample = x;

                    // Insertion from the weak end; a full list loses its last entry. With 0.9,
                    // 0.5, 0.3 stored, 0.6 moves two entries down and lands in slot 1. Equal
                    // severities keep their order of arrival.
                    int k = std::min (worstCount, 5);
                    while (k > 0 && severity > worst[(size_t) (k - 1)].severity)
                    {
                        worst[(size_t) k] = worst[(size_t) (k - 1)];
                        --k;
                    }
                    worst[(size_t) k] = record;
                    worstCount = std::min (worstCount + 1, 6);
                }
            }
        }
    }
    previousWasJump = jump;

    // Updated after the test, so a jump is not compared with a mean it has raised itself.
    jerkFloor = jerkFloor + (jerk - jerkFloor) * 0.001f;

    history[(size_t) historyIndex] = x;
    historyIndex = (historyIndex + 1) % 5;
}

void ClickDetector::report (int numSamples, double rate) noexcept
{
    // Checked once per block, so a window ends on a block boundary: at 48000 Hz with 512-sample
    // blocks it closes after 24 blocks, 12288 samples or 256 ms.
    if (windowSamples < (int) (rate * 0.25))
        return;

    if (clicks > 0)
    {
        ClicksReport r;
        r.timeMillis = juce::Time::currentTimeMillis();
        r.clicks = clicks;
        r.windowMs = rate > 0.0 ? (int) ((double) windowSamples / rate * 1000.0) : 0;
        r.peak = peak;
        const double m = windowSamples < 2 ? 1.0 : (double) windowSamples;
        r.rms = (float) std::sqrt (sumOfSquares / m);
        r.clipping = peak >= 0.999f;
        r.voices = countVoices ? countVoices() : 0;
        r.blockSize = numSamples;
        r.sampleRate = rate;
        r.patch = patchParameters.read();
        r.worst = worst;
        r.worstCount = worstCount;
        sink.post (r);
    }

    // worst is not cleared; worstCount = 0 makes its entries invalid and ends the collection of
    // samples after them.
    clicks = 0;
    peak = 0.0f;
    worstCount = 0;
    sumOfSquares = 0.0;
    windowSamples = 0;
}
} // namespace brevalon
