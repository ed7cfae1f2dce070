/*
 * Measures a rendered audition: level, brightness, pitch, partials, onsets, spectrum, noisiness
 * and stereo balance, and finds the rate and depth of a wobble in such a series. Spectra, level,
 * centroid and pitch are computed at the first request and kept; other results are worked out on
 * each call. The hop-based series share one index, frame f being centred on sample f * hop, so
 * they can be compared frame by frame. The audition is held by reference: it must outlive the
 * analysis and stay unchanged. The caches fill inside const methods without a lock, so keep an
 * instance to one thread.
 */
#include "tools/sound-design/Analysis.h"

#include "tools/sound-design/Audition.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numeric>

namespace brevalon::sounddesign
{
namespace
{
    // A 4096-point transform gives 2049 bins, from 0 Hz up to and including half the sample rate.
    constexpr int fftOrder = 12, fftSize = 1 << fftOrder, bins = fftSize / 2 + 1;
    constexpr double twoPi = 6.283185307179586;

    int hopSamples() { return (int) std::lround (RenderAnalysis::hopSeconds * Audition::sampleRate); }

    // The floor joins up with the formula, as 1e-20 is exactly -200 dB; silence therefore gives a
    // finite number that can be compared and subtracted.
    float powerDb (double power) { return power > 1.0e-20 ? (float) (10.0 * std::log10 (power)) : -200.0f; }

    // Brings a phase into -pi up to, but not including, pi. For 1.5 pi the shifted 2.5 pi leaves
    // 0.5 pi, and the result is -0.5 pi.
    double wrapPhase (double x)
    {
        x = std::fmod (x + juce::MathConstants<double>::pi, twoPi);
        // fmod keeps the sign of its input, so a negative remainder has to be lifted by a full
        // turn.
        if (x < 0.0)
            x += twoPi;
        return x - juce::MathConstants<double>::pi;
    }

    // Positions outside the render read as silence, which lets windows hang over either end.
    // Stereo is averaged, so content in opposite phase cancels out.
    float mid (const juce::AudioBuffer<float>& audio, int i)
    {
        if (i < 0 || i >= audio.getNumSamples())
            return 0.0f;
        return audio.getNumChannels() > 1 ? 0.5f * (audio.getSample (0, i) + audio.getSample (1, i)) : audio.getSample (0, i);
    }

    // The level (dB) of the mid signal in frames every hop samples, each the
    // power of the window of half samples either side of the frame.
    std::vector<float> framedLevelDb (const juce::AudioBuffer<float>& audio, int count, int hop, int half)
    {
        std::vector<float> db ((size_t) std::max (0, count));
        for (int f = 0; f < count; ++f)
        {
            double sum = 0.0;
            for (int i = f * hop - half; i < f * hop + half; ++i)
            {
                const double x = mid (audio, i);
                sum += x * x;
            }
            // Divides by the full window even where it hangs over the start, so a steady tone
            // reads about 3 dB lower in frame 0.
            db[(size_t) f] = powerDb (sum / (2 * half));
        }
        return db;
    }

    // Takes a copy because nth_element reorders it. The nearest rank is used without
    // interpolation: of 11 values, p = 0.9 gives index 9, the tenth smallest.
    float percentile (std::vector<float> values, float p)
    {
        if (values.empty())
            return 0.0f;
        const auto k = (size_t) std::clamp ((int) std::lround (p * (float) (values.size() - 1)), 0, (int) values.size() - 1);
        std::nth_element (values.begin(), values.begin() + (long) k, values.end());
        return values[k];
    }

    // Onsets of a level series (dB, one value per hop): a rise of riseDb
    // within lookback frames to within rangeDb of the loudest, allowed only
    // after the level fell by dipDb since the previous onset. The render
    // starts from silence, which counts as the level before its first frame;
    // after an onset the rise is measured from the frames that follow it, so
    // that the silence before a short note does not count again once the
    // note has decayed.
    std::vector<double> findOnsets (const std::vector<float>& db, double hop, int lookback, int refractory, float riseDb,
                                    float dipDb, float rangeDb)
    {
        std::vector<double> found;
        if (db.empty())
            return found;
        const float loudest = *std::max_element (db.begin(), db.end());
        // So far back that the refractory test passes for the first onset; a negative value also
        // means that no onset has been found yet.
        int last = -1000000;
        float peakSince = -200.0f, dipSince = 200.0f;
        for (int i = 0; i < (int) db.size(); ++i)
        {
            if (last >= 0)
            {
                // A new peak restarts the dip, so only the fall after the loudest point since the
                // onset counts. Otherwise the low start of a slow attack would pass for a decay.
                if (db[(size_t) i] > peakSince)
                {
                    peakSince = db[(size_t) i];
                    dipSince = db[(size_t) i];
                }
                dipSince = std::min (dipSince, db[(size_t) i]);
            }
            // Before the first onset, frames near the start are compared with -200 dB, so a sound
            // already present in frame 0 is an onset.
            float lowest = last < 0 && i < lookback ? -200.0f : db[(size_t) i];
            // Never looks back to or past the last onset frame, which keeps the quiet before it
            // out of the comparison.
            for (int j = std::max ({ 0, i - lookback, last + 1 }); j < i; ++j)
                lowest = std::min (lowest, db[(size_t) j]);
            // With dipDb = 6, a note that peaked at -10 dB must drop to -16 dB or lower before
            // another onset is allowed. The first onset needs no fall.
            const bool fell = last < 0 || peakSince - dipSince >= dipDb;
            if (fell && i - last >= refractory && db[(size_t) i] >= loudest - rangeDb && db[(size_t) i] - lowest >= riseDb)
            {
                found.push_back (i * hop);
                last = i;
                // Peak and dip start again from the onset frame, so the next onset is judged by
                // this note alone.
                peakSince = db[(size_t) i];
                dipSince = db[(size_t) i];
            }
        }
        return found;
    }
} // namespace

struct RenderAnalysis::Frames
{
    std::vector<std::vector<std::complex<float>>> spectra;
    std::vector<double> power; // total power of each frame
    // The quiet-frame limits of the centroid, pitch and partial tracks are fractions of this
    // value.
    double loudestPower = 0.0;
};

RenderAnalysis::RenderAnalysis (const Audition& a) : audition (a)
{
    // One frame at sample 0 plus one for each whole hop: ten hops of audio give 11 frames. Even an
    // empty render has one.
    frameCount = a.audio.getNumSamples() / hopSamples() + 1;
}

// Defined here, where Frames is a complete type, as the owning pointer needs that to delete it.
RenderAnalysis::~RenderAnalysis() = default;

int RenderAnalysis::frameAt (double seconds) const noexcept
{
    // Times before the start or past the end land on the first or last frame, so the result can
    // index the series directly.
    return std::clamp ((int) std::lround (seconds / hopSeconds), 0, std::max (0, frameCount - 1));
}

double RenderAnalysis::holdSeconds() const noexcept { return audition.plan.holdSeconds; }
double RenderAnalysis::totalSeconds() const noexcept { return audition.audio.getNumSamples() / Audition::sampleRate; }
double RenderAnalysis::binHz() const noexcept { return Audition::sampleRate / fftSize; }

const RenderAnalysis::Frames& RenderAnalysis::frameData() const
{
    if (data != nullptr)
        return *data;
    data = std::make_unique<Frames>();
    juce::dsp::FFT fft (fftOrder);
    // The table is not normalised, so spectral powers and the dB values of peaks compare with each
    // other but not with levelDb.
    juce::dsp::WindowingFunction<float> window (fftSize, juce::dsp::WindowingFunction<float>::hann, false);
    // The real-only transform works in place and needs room for twice its size.
    std::vector<float> buffer (2 * fftSize);
    const int hop = hopSamples();
    data->spectra.resize ((size_t) frameCount);
    data->power.resize ((size_t) frameCount);
    for (int f = 0; f < frameCount; ++f)
    {
        // Starts half a transform early so that the frame is centred on f * hop, the same instant
        // as in levelDb.
        const int start = f * hop - fftSize / 2;
        // Clears the whole buffer, since the previous frame's output also fills the half that the
        // new input does not overwrite.
        std::fill (buffer.begin(), buffer.end(), 0.0f);
        for (int i = 0; i < fftSize; ++i)
            buffer[(size_t) i] = mid (audition.audio, start + i);
        window.multiplyWithWindowingTable (buffer.data(), fftSize);
        fft.performRealOnlyForwardTransform (buffer.data(), true);
        auto& spectrum = data->spectra[(size_t) f];
        spectrum.resize (bins);
        double total = 0.0;
        for (int k = 0; k < bins; ++k)
        {
            // The output holds real and imaginary parts in turn, so bin k sits at 2k and 2k + 1.
            spectrum[(size_t) k] = { buffer[(size_t) (2 * k)], buffer[(size_t) (2 * k + 1)] };
            total += std::norm (spectrum[(size_t) k]);
        }
        data->power[(size_t) f] = total;
        data->loudestPower = std::max (data->loudestPower, total);
    }
    return *data;
}

const std::vector<float>& RenderAnalysis::levelDb() const
{
    if (! level.empty())
        return level;
    // Windows of one period of the lowest note played (10 to 40 ms), so that
    // the waveform of a low note does not ripple the level.
    int lowest = 127;
    for (int n : audition.notes)
        lowest = std::min (lowest, n);
    for (int n : audition.plan.notes)
        lowest = std::min (lowest, n);
    // One period of note 36 (65.4 Hz) is 15.3 ms and is used as it is; note 69 would give 2.3 ms
    // and is raised to 10 ms. With no notes listed, 127 remains and also gives 10 ms.
    const double window = std::clamp (1.0 / noteHz (lowest), 0.01, 0.04);
    const int hop = hopSamples(), half = (int) (0.5 * window * Audition::sampleRate);
    level = framedLevelDb (audition.audio, frameCount, hop, half);
    return level;
}

float RenderAnalysis::loudestDb() const
{
    const auto& db = levelDb();
    return db.empty() ? -200.0f : *std::max_element (db.begin(), db.end());
}

double RenderAnalysis::loudestSeconds() const
{
    const auto& db = levelDb();
    return db.empty() ? 0.0 : secondsOf ((int) (std::max_element (db.begin(), db.end()) - db.begin()));
}

float RenderAnalysis::meanLevelDb (double fromSeconds, double toSeconds) const
{
    const auto& db = levelDb();
    double sum = 0.0;
    int n = 0;
    // Averages power rather than dB, with both end frames included: 0 dB and -20 dB give about -3
    // dB, not -10. If the end comes before the start, no frame is read and the result is -200.
    for (int f = frameAt (fromSeconds); f <= frameAt (toSeconds); ++f, ++n)
        sum += std::pow (10.0, db[(size_t) f] / 10.0);
    return n > 0 ? powerDb (sum / n) : -200.0f;
}

const std::vector<float>& RenderAnalysis::centroidHz() const
{
    if (! centroid.empty())
        return centroid;
    const auto& d = frameData();
    centroid.assign ((size_t) frameCount, 0.0f);
    for (int f = 0; f < frameCount; ++f)
    {
        // Frames more than 50 dB under the loudest keep 0, which marks them as too quiet to have a
        // centroid.
        if (d.power[(size_t) f] < d.loudestPower * 1.0e-5)
            continue;
        double weighted = 0.0, total = 0.0;
        // Starts at bin 1 so that a constant offset does not pull the centroid down. Equal power
        // at 200 and 600 Hz gives 400 Hz.
        for (int k = 1; k < bins; ++k)
        {
            const double p = std::norm (d.spectra[(size_t) f][(size_t) k]);
            weighted += p * k * binHz();
            total += p;
        }
        centroid[(size_t) f] = total > 0.0 ? (float) (weighted / total) : 0.0f;
    }
    return centroid;
}

namespace
{
    // The frequency of bin k of frame f from the phase advance since the
    // previous frame (or the bin's centre for the first frame).
    double instantaneousHz (const std::vector<std::vector<std::complex<float>>>& spectra, int f, int k, double binHz, int hop)
    {
        const double centre = k * binHz;
        if (f < 1)
            return centre;
        // The phase a tone exactly at the bin's centre would gain in one hop. What the measured
        // advance has beyond this tells how far the tone lies from the centre.
        const double expected = twoPi * k * hop / fftSize;
        const double advance = std::arg (spectra[(size_t) f][(size_t) k]) - std::arg (spectra[(size_t) (f - 1)][(size_t) k]);
        const double deviation = wrapPhase (advance - expected);
        // Turns the leftover phase into a fraction of a bin. Wrapping limits it to fftSize / (2 *
        // hop) bins either way, so the bin must already be near the tone.
        return (k + deviation * fftSize / (twoPi * hop)) * binHz;
    }
} // namespace

const std::vector<float>& RenderAnalysis::pitchHz() const
{
    if (! pitch.empty())
        return pitch;
    const auto& d = frameData();
    pitch.assign ((size_t) frameCount, 0.0f);
    // Searches about 25 to 5000 Hz; the outer limits leave a neighbour on each side of k for the
    // peak test.
    const int low = std::max (2, (int) (25.0 / binHz())), high = std::min (bins - 2, (int) (5000.0 / binHz()));
    for (int f = 0; f < frameCount; ++f)
    {
        // About 45 dB under the loudest frame; such frames stay at 0, meaning no pitch.
        if (d.power[(size_t) f] < d.loudestPower * 3.0e-5)
            continue;
        const auto& s = d.spectra[(size_t) f];
        double strongest = 0.0;
        for (int k = low; k <= high; ++k)
            strongest = std::max (strongest, (double) std::norm (s[(size_t) k]));
        const double threshold = strongest * 0.0316; // 15 dB under
        // Takes the lowest peak within 15 dB of the strongest, so a fundamental is chosen over a
        // louder harmonic. If the fundamental is weaker than that, the pitch follows an overtone.
        for (int k = low; k <= high; ++k)
        {
            const double p = std::norm (s[(size_t) k]);
            if (p >= threshold && p >= std::norm (s[(size_t) (k - 1)]) && p >= std::norm (s[(size_t) (k + 1)]))
            {
                pitch[(size_t) f] = (float) instantaneousHz (d.spectra, f, k, binHz(), hopSamples());
                break;
            }
        }
    }
    return pitch;
}

std::vector<float> RenderAnalysis::partialTrack (double nearHz, double fromSeconds, double toSeconds) const
{
    const auto& d = frameData();
    std::vector<float> track;
    // Six percent either way is about a semitone, widened to whole bins, so vibrato stays inside
    // while more distant partials are left out.
    const int low = std::max (1, (int) std::floor (nearHz * 0.94 / binHz())), high = std::min (bins - 2, (int) std::ceil (nearHz * 1.06 / binHz()));
    for (int f = frameAt (fromSeconds); f <= frameAt (toSeconds); ++f)
    {
        const auto& s = d.spectra[(size_t) f];
        int best = low;
        for (int k = low; k <= high; ++k)
            if (std::norm (s[(size_t) k]) > std::norm (s[(size_t) best]))
                best = k;
        // Quiet frames add a 0 instead of being skipped, so entry i always belongs to frame
        // frameAt (fromSeconds) + i.
        track.push_back (d.power[(size_t) f] < d.loudestPower * 3.0e-5 ? 0.0f
                                                                        : (float) instantaneousHz (d.spectra, f, best, binHz(), hopSamples()));
    }
    return track;
}

std::vector<double> RenderAnalysis::onsets() const
{
    // In hops: looks back 16 frames and keeps onsets at least 10 apart. The rise and the fall must
    // each reach 6 dB, and the onset must come within 30 dB of the loudest frame.
    return findOnsets (levelDb(), hopSeconds, 16, 10, 6.0f, 6.0f, 30.0f);
}

std::vector<double> RenderAnalysis::fineOnsets (double untilSeconds) const
{
    // A grid of 1 ms with windows of 2 ms separates fast repeats that the hop grid merges; low
    // notes ripple more in return.
    const int hop = (int) (0.001 * Audition::sampleRate), half = hop;
    const int count = std::min (audition.audio.getNumSamples(), (int) (untilSeconds * Audition::sampleRate)) / hop;
    // Looks back 10 ms, allows onsets 5 ms apart and asks for a fall of only 4 dB, as short gaps
    // leave little time to decay.
    return findOnsets (framedLevelDb (audition.audio, count, hop, half), 0.001, 10, 5, 6.0f, 4.0f, 30.0f);
}

std::vector<float> RenderAnalysis::spectrum (double fromSeconds, double toSeconds) const
{
    const auto& d = frameData();
    std::vector<float> average (bins, 0.0f);
    int n = 0;
    for (int f = frameAt (fromSeconds); f <= frameAt (toSeconds); ++f, ++n)
        for (int k = 0; k < bins; ++k)
            average[(size_t) k] += std::norm (d.spectra[(size_t) f][(size_t) k]);
    // The average is of power per bin. With no frame in the span, the divisor of 1 leaves all
    // zeros instead of dividing by zero.
    for (auto& p : average)
        p /= (float) std::max (1, n);
    return average;
}

std::vector<SpectralPeak> RenderAnalysis::peaks (double fromSeconds, double toSeconds, double lowHz, double highHz, float rangeDb) const
{
    const auto power = spectrum (fromSeconds, toSeconds);
    // Leaves two bins free on each side, as the peak test reads k - 2 to k + 2.
    const int low = std::max (2, (int) (lowHz / binHz())), high = std::min (bins - 3, (int) (highHz / binHz()));
    std::vector<SpectralPeak> found;
    float strongest = -200.0f;
    for (int k = low; k <= high; ++k)
        strongest = std::max (strongest, powerDb (power[(size_t) k]));
    for (int k = low; k <= high; ++k)
    {
        const float p = power[(size_t) k];
        // Strict on the left and not on the right, so two equal top bins count once, at the lower
        // one.
        if (! (p > power[(size_t) (k - 1)] && p >= power[(size_t) (k + 1)] && p > power[(size_t) (k - 2)] && p >= power[(size_t) (k + 2)]))
            continue;
        const float db = powerDb (p);
        if (db < strongest - rangeDb)
            continue;
        // Parabolic interpolation on the dB values of the three bins.
        const float a = powerDb (power[(size_t) (k - 1)]), c = powerDb (power[(size_t) (k + 1)]);
        const float denominator = a - 2.0f * db + c;
        // The offset leans towards the louder neighbour: with -6, 0 and -3 dB it is -1.5 / -9 =
        // 0.17 of a bin upwards. A flat top has no usable curvature and gets 0.
        const double offset = std::abs (denominator) > 1.0e-9f ? 0.5 * (a - c) / denominator : 0.0;
        // Only the frequency is refined; the level is that of the bin itself.
        found.push_back ({ (k + std::clamp (offset, -0.5, 0.5)) * binHz(), db });
    }
    return found;
}

double RenderAnalysis::energyShare (double lowHz, double highHz, double fromSeconds, double toSeconds) const
{
    const auto power = spectrum (fromSeconds, toSeconds);
    double part = 0.0, total = 0.0;
    for (int k = 1; k < bins; ++k)
    {
        const double hz = k * binHz();
        // Anything under 20 Hz is left out of both sums, so rumble or an offset does not lower the
        // share.
        if (hz < 20.0)
            continue;
        total += power[(size_t) k];
        // The upper limit is excluded, so bands that meet at a frequency do not count its bin
        // twice.
        if (hz >= lowHz && hz < highHz)
            part += power[(size_t) k];
    }
    return total > 0.0 ? part / total : 0.0;
}

// Geometric mean of the power over its arithmetic mean: 1 when all bins are equal, near 0 when a
// few stand out. Powers of 1 and 100 give 10 / 50.5 = 0.2.
double RenderAnalysis::flatness (double lowHz, double highHz, double fromSeconds, double toSeconds) const
{
    const auto power = spectrum (fromSeconds, toSeconds);
    double logSum = 0.0, sum = 0.0;
    int n = 0;
    for (int k = std::max (1, (int) (lowHz / binHz())); k <= std::min (bins - 1, (int) (highHz / binHz())); ++k, ++n)
    {
        // An empty bin would make the logarithm infinite and wipe out the whole mean.
        const double p = std::max (1.0e-24, (double) power[(size_t) k]);
        logSum += std::log (p);
        sum += p;
    }
    return n > 0 && sum > 0.0 ? std::exp (logSum / n) / (sum / n) : 0.0;
}

// Measures flatness within each third of an octave and averages the results, so a noise with a
// sloping spectrum still reads as noise, where flatness() over the whole range would mark it down.
double RenderAnalysis::bandFlatness (double lowHz, double highHz, double fromSeconds, double toSeconds) const
{
    const auto power = spectrum (fromSeconds, toSeconds);
    double weighted = 0.0, total = 0.0;
    for (double band = lowHz; band < highHz; band *= std::pow (2.0, 1.0 / 3.0))
    {
        const int first = std::max (1, (int) std::ceil (band / binHz()));
        const int last = std::min (bins - 1, (int) std::floor (band * std::pow (2.0, 1.0 / 3.0) / binHz()));
        // Fewer than three bins say little about flatness; such narrow low bands are left out of
        // both the sum and the total.
        if (last - first < 2)
            continue;
        double logSum = 0.0, sum = 0.0;
        for (int k = first; k <= last; ++k)
        {
            const double p = std::max (1.0e-24, (double) power[(size_t) k]);
            logSum += std::log (p);
            sum += p;
        }
        const int n = last - first + 1;
        // Each band counts by its power, so nearly silent bands hardly move the result.
        weighted += sum * std::exp (logSum / n) / (sum / n);
        total += sum;
    }
    return total > 0.0 ? weighted / total : 0.0;
}

float RenderAnalysis::sideDb() const
{
    const auto& a = audition.audio;
    if (a.getNumChannels() < 2)
        return -200.0f;
    double side = 0.0, middle = 0.0;
    for (int i = 0; i < a.getNumSamples(); ++i)
    {
        const double l = a.getSample (0, i), r = a.getSample (1, i);
        // Side is half the difference of the channels and middle half their sum, hence 0.25 after
        // squaring. Sound in one channel only gives equal parts, 0 dB.
        side += 0.25 * (l - r) * (l - r);
        middle += 0.25 * (l + r) * (l + r);
    }
    return middle > 0.0 ? powerDb (side / middle) : -200.0f;
}

std::vector<float> RenderAnalysis::balanceDb() const
{
    const auto& a = audition.audio;
    std::vector<float> balance ((size_t) frameCount, 0.0f);
    if (a.getNumChannels() < 2)
        return balance;
    const int hop = hopSamples(), half = (int) (0.005 * Audition::sampleRate);
    for (int f = 0; f < frameCount; ++f)
    {
        double l = 0.0, r = 0.0;
        for (int i = std::max (0, f * hop - half); i < std::min (a.getNumSamples(), f * hop + half); ++i)
        {
            l += (double) a.getSample (0, i) * a.getSample (0, i);
            r += (double) a.getSample (1, i) * a.getSample (1, i);
        }
        // Positive when the left is louder. The small constant makes silent frames come out at 0
        // dB; sums do without a division because both channels cover the same samples.
        balance[(size_t) f] = powerDb (l + 1.0e-12) - powerDb (r + 1.0e-12);
    }
    return balance;
}

// Works on any series with one value per hop. The depth is filled in as soon as there are 8
// values, while the rate keeps its default unless a clear period is found, so check the rate
// before using it.
Modulation strongestModulation (const std::vector<float>& series, int first, int last, double lowHz, double highHz, double trendSeconds)
{
    Modulation result;
    first = std::max (0, first);
    last = std::min ((int) series.size() - 1, last);
    const int n = last - first + 1;
    if (n < 8)
        return result;

    // The series less its moving average (the window narrowing towards the
    // ends so that it stays centred).
    const int half = std::max (1, (int) std::lround (0.5 * trendSeconds / RenderAnalysis::hopSeconds));
    std::vector<float> inner ((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        // Shrinks to 0 at both ends, where the value equals its own average and becomes 0. A
        // lopsided window would leave part of a slope behind there.
        const int reach = std::min ({ half, i, n - 1 - i });
        double sum = 0.0;
        for (int j = i - reach; j <= i + reach; ++j)
            sum += series[(size_t) (first + j)];
        inner[(size_t) i] = series[(size_t) (first + i)] - (float) (sum / (2 * reach + 1));
    }
    // The outer tenths are dropped so that single spikes do not set the depth. A sine swinging
    // between -1 and 1 gives about 1.9.
    result.depth = percentile (inner, 0.9f) - percentile (inner, 0.1f);

    // The period: the lag of the highest autocorrelation between the rates,
    // over at least two periods.
    const int m = (int) inner.size();
    // The fastest rate sets the shortest lag and the slowest the longest; m / 2 makes sure that
    // two periods fit into the span.
    const int shortest = std::max (1, (int) std::floor (1.0 / (highHz * RenderAnalysis::hopSeconds)));
    const int longest = std::min (m / 2, (int) std::ceil (1.0 / (lowHz * RenderAnalysis::hopSeconds)));
    double energy = 0.0;
    for (auto v : inner)
        energy += (double) v * v;
    if (energy <= 0.0 || longest <= shortest)
        return result;
    // One slot beyond longest, because the peak test reads the neighbour on each side of a lag.
    std::vector<double> correlation ((size_t) longest + 2, 0.0);
    for (int lag = std::max (1, shortest - 1); lag <= longest + 1 && lag < m; ++lag)
    {
        double sum = 0.0;
        for (int i = 0; i + lag < m; ++i)
            sum += (double) inner[(size_t) i] * inner[(size_t) (i + lag)];
        // Scaled so that lag 0 would be 1. The sum is not corrected for the shrinking overlap, so
        // longer lags score lower and one period beats its multiples.
        correlation[(size_t) lag] = sum / energy;
    }
    int best = -1;
    for (int lag = shortest; lag <= longest; ++lag)
        if (correlation[(size_t) lag] >= correlation[(size_t) (lag - 1)] && correlation[(size_t) lag] >= correlation[(size_t) (lag + 1)]
            && (best < 0 || correlation[(size_t) lag] > correlation[(size_t) best]))
            best = lag;
    // A best correlation under 0.2 is taken as irregular movement, so no rate is given.
    if (best < 0 || correlation[(size_t) best] < 0.2)
        return result;
    const double a = correlation[(size_t) (best - 1)], b = correlation[(size_t) best], c = correlation[(size_t) (best + 1)];
    const double denominator = a - 2.0 * b + c;
    // Refines the lag to a fraction of a frame: 0.8, 1 and 0.9 around lag 20 give 20.17. Without
    // this the rates would come in coarse steps, above all at short lags.
    const double lag = best + (std::abs (denominator) > 1.0e-12 ? std::clamp (0.5 * (a - c) / denominator, -0.5, 0.5) : 0.0);
    result.rateHz = (float) (1.0 / (lag * RenderAnalysis::hopSeconds));
    return result;
}

// Fractions of a note are allowed; note 69 gives 440 Hz and note 57 gives 220 Hz.
double noteHz (double note) { return 440.0 * std::pow (2.0, (note - 69.0) / 12.0); }

double centsBetween (double hz, double referenceHz)
{
    // The tracks use 0 Hz for frames without a pitch, and such input gives 0 cents, the same as
    // perfect tuning; test hz first where the difference matters. An octave up is 1200.
    return hz > 0.0 && referenceHz > 0.0 ? 1200.0 * std::log2 (hz / referenceHz) : 0.0;
}
} // namespace brevalon::sounddesign
