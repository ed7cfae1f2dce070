#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <vector>

namespace brevalon::sounddesign
{
struct Audition;

// A spectral peak: its frequency (interpolated) and power in dB.
struct SpectralPeak
{
    double hz = 0.0;
    float db = -200.0f;
};

// The strongest periodic movement of a series of frame values: its rate and
// its depth (the spread between the 10th and the 90th percentile of the
// series once its slow trend is taken out).
struct Modulation
{
    float rateHz = 0.0f;
    float depth = 0.0f;
};

// What the cue checks read of a render, all on the mid signal: the level, the
// spectral centroid and the pitch frame by frame (every 5 ms), the onsets, and
// the spectrum of a stretch with its peaks. Frame data are computed when they
// are first asked for.
class RenderAnalysis
{
public:
    explicit RenderAnalysis (const Audition& audition);
    ~RenderAnalysis();

    static constexpr double hopSeconds = 0.005;

    int frames() const noexcept { return frameCount; }
    int frameAt (double seconds) const noexcept;
    double secondsOf (int frame) const noexcept { return frame * hopSeconds; }
    double holdSeconds() const noexcept;
    double totalSeconds() const noexcept;

    // The level in dB full scale of windows centred on the frames, one period
    // of the lowest note played long (10 to 40 ms).
    const std::vector<float>& levelDb() const;
    float loudestDb() const;
    double loudestSeconds() const;
    // The mean power level (dB) over a stretch.
    float meanLevelDb (double fromSeconds, double toSeconds) const;

    // The spectral centroid (Hz) of 4096-sample frames; 0 where the frame is
    // more than 50 dB under the loudest.
    const std::vector<float>& centroidHz() const;
    // The frequency of the lowest strong partial of each frame (within 15 dB
    // of the frame's strongest between 25 Hz and 5 kHz), from the phase
    // advance of its bin; 0 where the frame is quiet.
    const std::vector<float>& pitchHz() const;
    // The frequency of the strongest partial near hz (within a quarter tone
    // either way of where it settles), frame by frame over a stretch.
    std::vector<float> partialTrack (double nearHz, double fromSeconds, double toSeconds) const;

    // Onset times (s): the level rises by at least 6 dB within 80 ms to
    // within 30 dB of the loudest, at least 50 ms after the previous onset.
    std::vector<double> onsets() const;
    // The same on 1 ms frames over the first stretch of the render.
    std::vector<double> fineOnsets (double untilSeconds) const;

    // The power spectrum averaged over a stretch (4096-point frames, bins of
    // 11.7 Hz at 48 kHz) and its peaks within rangeDb of the strongest.
    std::vector<float> spectrum (double fromSeconds, double toSeconds) const;
    std::vector<SpectralPeak> peaks (double fromSeconds, double toSeconds, double lowHz, double highHz, float rangeDb) const;
    // The share of the energy of a stretch between two frequencies.
    double energyShare (double lowHz, double highHz, double fromSeconds, double toSeconds) const;
    // The spectral flatness (geometric over arithmetic mean of the power)
    // between two frequencies, over a stretch.
    double flatness (double lowHz, double highHz, double fromSeconds, double toSeconds) const;
    // The same within each third of an octave, weighted by the band's energy:
    // near 1 for noise of any colour, low where partials stand out of it.
    double bandFlatness (double lowHz, double highHz, double fromSeconds, double toSeconds) const;
    // The energy of the side signal against the mid signal (dB) over the render.
    float sideDb() const;
    // Left against right level (dB) frame by frame.
    std::vector<float> balanceDb() const;

    double binHz() const noexcept;

private:
    struct Frames;
    const Frames& frameData() const;

    const Audition& audition;
    int frameCount = 0;
    mutable std::unique_ptr<Frames> data;
    mutable std::vector<float> level, centroid, pitch;
};

// The strongest movement of series[first..last] (frames hopSeconds apart)
// between lowHz and highHz, after a moving average of trendSeconds is taken out.
Modulation strongestModulation (const std::vector<float>& series, int first, int last, double lowHz, double highHz,
                                double trendSeconds);

// The frequency of a MIDI note (A 440 Hz).
double noteHz (double note);
// The distance in cents between two frequencies.
double centsBetween (double hz, double referenceHz);
} // namespace brevalon::sounddesign
