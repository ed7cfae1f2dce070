// The cues of the factory names and what a render must show for each. Every
// check reads the render its category's tests make (Audition.h): the level,
// centroid and pitch of the mid signal frame by frame, its onsets, and the
// spectrum of the sounding part with its peaks.

#include "tools/sound-design/Cues.h"

#include "tools/sound-design/Analysis.h"
#include "tools/sound-design/Audition.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

namespace brevalon::sounddesign
{
namespace
{
    juce::String number (double x, int decimals = 1) { return juce::String (x, decimals); }

    // The stretch where the sound is heard: from its first onset (or 0) to
    // the last frame within 40 dB of the loudest.
    struct Span
    {
        // Both ends are seconds from the start of the render, not from the first sound. Callers
        // turn them back into frames with frameAt, and treat both end frames as part of the
        // stretch.
        double from = 0.0, to = 0.0;
        double length() const { return to - from; }
    };

    Span soundingSpan (const RenderAnalysis& a)
    {
        const auto& db = a.levelDb();
        const float loudest = a.loudestDb();
        Span s;
        // The start is found on the level alone: with the loudest frame at -12 dB, frames under
        // -52 dB are trimmed from both ends. Quiet frames between two loud ones stay in, so a
        // gated or repeated sound remains one span.
        int first = 0;
        while (first < (int) db.size() && db[(size_t) first] < loudest - 40.0f)
            ++first;
        int last = (int) db.size() - 1;
        while (last > first && db[(size_t) last] < loudest - 40.0f)
            --last;
        s.from = a.secondsOf (first);
        s.to = a.secondsOf (last);
        return s;
    }

    // The part of the sounding span after the attack, up to the end of the
    // hold when the sound lasts longer.
    Span heldSpan (const RenderAnalysis& a)
    {
        auto s = soundingSpan (a);
        // Clamping to the end keeps the span from turning inside out: a sound 0.05 s long becomes
        // an empty stretch at its last frame rather than one with from after to.
        s.from = std::min (s.to, s.from + 0.1);
        // The 0.3 s minimum gives very short holds something to measure, but the span never runs
        // past the sound itself. A sound from 0 to 5 s held for 2 s gives 0.1 to 2.0 s; with a
        // hold of 0.2 s it gives 0.1 to 0.4 s.
        s.to = std::max (s.from, std::min (s.to, std::max (a.holdSeconds(), s.from + 0.3)));
        return s;
    }

    // Raises everything more than 60 dB under the loudest frame to that floor. With the loudest at
    // -10 dB, a silent frame at -200 dB becomes -70 dB, so the gaps of a chopped sound do not
    // swamp the depth that modulated measures.
    std::vector<float> clippedLevel (const RenderAnalysis& a)
    {
        // A copy is needed here, since the loop below overwrites the values and the analysis is
        // shared by the other checks.
        auto db = a.levelDb();
        const float floor = a.loudestDb() - 60.0f;
        for (auto& v : db)
            v = std::max (v, floor);
        return db;
    }

    // Octaves of the centroid, gaps (silent frames) filled from the last value.
    std::vector<float> centroidOctaves (const RenderAnalysis& a)
    {
        // The result has one value for each centroid frame, so frame numbers from the analysis
        // index it directly. On this scale a difference of 1 is a doubling: 500 Hz to 1000 Hz
        // moves by 1 wherever it happens. If no frame has a centroid, the whole series is 0 and
        // shows no movement.
        std::vector<float> octaves;
        float last = 0.0f;
        bool any = false;
        for (auto hz : a.centroidHz())
        {
            if (hz > 0.0f)
            {
                last = std::log2 (hz);
                any = true;
            }
            octaves.push_back (last);
        }
        // Leading silence takes the first value.
        if (any)
        {
            // The flag set above guarantees that the search finds a frame, so dereferencing the
            // result is valid. Without this back-fill, the step from 0 to about 10 octaves at the
            // first sounding frame would read as an enormous sweep.
            const auto first = std::find_if (a.centroidHz().begin(), a.centroidHz().end(), [] (float hz) { return hz > 0.0f; });
            const auto firstValue = std::log2 (*first);
            for (size_t i = 0; i < (size_t) (first - a.centroidHz().begin()); ++i)
                octaves[i] = firstValue;
        }
        return octaves;
    }

    // Both ends are included, and the range is cut to the series, so callers may ask beyond it:
    // from -4 to 4 averages the five values 0 to 4. A range holding no values gives 0.
    float meanOf (const std::vector<float>& x, int from, int to)
    {
        double sum = 0.0;
        int n = 0;
        for (int i = std::max (0, from); i <= std::min ((int) x.size() - 1, to); ++i, ++n)
            sum += x[(size_t) i];
        return n > 0 ? (float) (sum / n) : 0.0f;
    }

    // Takes the series by value because nth_element reorders it. The result is a value that occurs
    // in the series, with no interpolation: for four values and p = 0.5 the index is 1.5, rounded
    // to 2, so the third smallest is returned. An empty series gives 0, which callers must tell
    // from a real 0 themselves.
    float percentileOf (std::vector<float> x, float p)
    {
        if (x.empty())
            return 0.0f;
        const auto k = (size_t) std::clamp ((int) std::lround (p * (float) (x.size() - 1)), 0, (int) x.size() - 1);
        std::nth_element (x.begin(), x.begin() + (long) k, x.end());
        return x[k];
    }

    // The pitch track over a stretch in cents against its median (frames
    // without a pitch left out).
    std::vector<float> pitchCents (const RenderAnalysis& a, const Span& s)
    {
        // Frames without a pitch are dropped rather than filled, so an index in the result is not
        // a frame number. That suits the percentiles pitchRange takes, but not modulated, which
        // indexes its series by frame.
        std::vector<float> hz;
        for (int f = a.frameAt (s.from); f <= a.frameAt (s.to); ++f)
            if (a.pitchHz()[(size_t) f] > 0.0f)
                hz.push_back (a.pitchHz()[(size_t) f]);
        std::vector<float> cents;
        if (hz.empty())
            return cents;
        const float median = percentileOf (hz, 0.5f);
        for (auto h : hz)
            cents.push_back ((float) centsBetween (h, median));
        return cents;
    }

    // Rates of the beat divisions from sixteenth triplets to two bars.
    bool atTempoRate (double hz, double tempo, double tolerance = 0.08)
    {
        // Each figure is the length of one cycle in beats. At 120 BPM these give rates from 0.25
        // Hz (8 beats) to 12 Hz (a sixth of a beat). With the default tolerance one cycle a beat
        // accepts 1.84 to 2.16 Hz, while 2.3 Hz lies between that and the next rate, 2.67 Hz, and
        // matches neither.
        for (double beats : { 8.0, 4.0, 3.0, 2.0, 1.5, 4.0 / 3.0, 1.0, 0.75, 2.0 / 3.0, 0.5, 1.0 / 3.0, 0.25, 1.0 / 6.0 })
        {
            const double rate = tempo / 60.0 / beats;
            if (std::abs (hz / rate - 1.0) <= tolerance)
                return true;
        }
        return false;
    }

    // The level of a periodic movement: series values, a rate range and a depth.
    CueVerdict modulated (const std::vector<float>& series, const RenderAnalysis& a, const Span& s, double lowHz, double highHz,
                          double trendSeconds, float minimumDepth, const char* unit, bool tempoRate = false, double tempo = 120.0)
    {
        // The series must be indexed by analysis frame and cover the span, since the search is
        // given frame numbers.
        const auto m = strongestModulation (series, a.frameAt (s.from), a.frameAt (s.to), lowHz, highHz, trendSeconds);
        CueVerdict v;
        // The rate is tested again here because a search without a steady rate reports 0 Hz, which
        // lies under every low limit in use and so fails whatever the depth. The tempo test
        // applies only when asked for, and comes on top of the rate range.
        v.met = m.rateHz >= lowHz && m.rateHz <= highHz && m.depth >= minimumDepth && (! tempoRate || atTempoRate (m.rateHz, tempo));
        v.found = "moves " + number (m.depth) + " " + unit + (m.rateHz > 0.0f ? " at " + number (m.rateHz, 2) + " Hz" : " with no steady rate");
        return v;
    }

    // The notes that reached the voices, each once.
    std::vector<int> playedNotes (const Audition& audition)
    {
        // The set also sorts the notes, and callers rely on that: front() is the lowest note,
        // which inharmonic and heldSpectrum measure from, and back() the highest, which pure uses.
        std::set<int> notes (audition.notes.begin(), audition.notes.end());
        if (notes.empty())
            notes.insert (audition.plan.notes.begin(), audition.plan.notes.end());
        return { notes.begin(), notes.end() };
    }

    // The pitches heard in a stretch: peaks within 25 dB of the strongest
    // between 25 Hz and 2.5 kHz, each either a harmonic (2 to 8 times, within
    // 30 cents) of a lower pitch or a pitch of its own.
    std::vector<double> heardPitches (const RenderAnalysis& a, const Span& s)
    {
        auto peaks = a.peaks (s.from, s.to, 25.0, 2500.0, 25.0f);
        // The ascending order is essential: a peak is compared only with pitches already accepted,
        // so each possible fundamental must come before its harmonics. It also lets interval treat
        // the first entry as the lowest pitch.
        std::sort (peaks.begin(), peaks.end(), [] (const SpectralPeak& x, const SpectralPeak& y) { return x.hz < y.hz; });
        std::vector<double> pitches;
        for (const auto& p : peaks)
        {
            bool harmonic = false;
            for (auto f : pitches)
                for (int n = 1; n <= 8 && ! harmonic; ++n)
                    harmonic = std::abs (centsBetween (p.hz, n * f)) < 30.0;
            if (! harmonic)
                pitches.push_back (p.hz);
        }
        return pitches;
    }

    juce::String pitchList (const std::vector<double>& pitches)
    {
        juce::StringArray list;
        for (auto hz : pitches)
            list.add (number (hz, 0));
        return list.joinIntoString (", ") + " Hz";
    }

    // The strongest power (dB) of the averaged spectrum within 30 cents of hz.
    float powerNear (const std::vector<float>& spectrum, double binHz, double hz)
    {
        // The edges are rounded outwards so that the window holds at least the bins around the
        // target even where 30 cents is narrower than one bin. With 1 Hz bins, 100 Hz would look
        // at bins 98 to 102. Bin 0 is left out, and a target beyond the spectrum finds no bin and
        // gives -200 dB.
        const int low = std::max (1, (int) std::floor (hz * std::pow (2.0, -30.0 / 1200.0) / binHz));
        const int high = std::min ((int) spectrum.size() - 1, (int) std::ceil (hz * std::pow (2.0, 30.0 / 1200.0) / binHz));
        float best = 0.0f;
        for (int k = low; k <= high; ++k)
            best = std::max (best, spectrum[(size_t) k]);
        return best > 0.0f ? 10.0f * std::log10 (best) : -200.0f;
    }

    float powerSum (std::initializer_list<float> dbs)
    {
        // Decibels have to become powers before they can be added: two partials at -20 dB make -17
        // dB, not -40. A partial reported as -200 dB adds practically nothing.
        double sum = 0.0;
        for (auto db : dbs)
            sum += std::pow (10.0, db / 10.0);
        return sum > 0.0 ? (float) (10.0 * std::log10 (sum)) : -200.0f;
    }

    //==== The checks ============================================================
    CueVerdict levelRate (const CueRender& r, double low, double high, double trend, float depth)
    {
        // The held span leaves out the first 0.1 s and, for sounds that outlast it, what follows
        // the hold, so the fade at either end is less likely to pass for modulation.
        return modulated (clippedLevel (r.analysis), r.analysis, heldSpan (r.analysis), low, high, trend, depth, "dB");
    }

    CueVerdict pitchRate (const CueRender& r, double low, double high, double trend, float depth)
    {
        const auto& a = r.analysis;
        const auto s = heldSpan (a);
        // A margin of 0 dB keeps only the strongest peak, which becomes the partial to follow. A
        // change of pitch moves each harmonic by the same number of cents, so one clear partial
        // shows the vibrato of the note.
        const auto peaks = a.peaks (s.from, s.to, 150.0, 2500.0, 0.0f);
        CueVerdict v;
        if (peaks.empty())
        {
            v.found = "no partial to follow";
            return v;
        }
        auto track = a.partialTrack (peaks.front().hz, s.from, s.to);
        std::vector<float> nonzero;
        for (auto hz : track)
            if (hz > 0.0f)
                nonzero.push_back (hz);
        const float median = percentileOf (nonzero, 0.5f);
        // The series spans the whole render because modulated looks it up by absolute frame,
        // whereas the track starts at the first frame of the span. Frames where the partial is
        // lost are set to 0 cents, the median, so that they add no depth of their own.
        std::vector<float> cents ((size_t) a.frames(), 0.0f);
        for (size_t i = 0; i < track.size(); ++i)
            cents[(size_t) a.frameAt (s.from) + i] = track[i] > 0.0f ? (float) centsBetween (track[i], median) : 0.0f;
        v = modulated (cents, a, s, low, high, trend, depth, "cents");
        v.found = "the partial at " + number (median, 0) + " Hz " + v.found;
        return v;
    }

    CueVerdict repeats (const CueRender& r, int count, double within)
    {
        int n = 0;
        // The first attack counts as an onset too, so a count of four means the sound comes back
        // three times. Times run from the start of the render.
        for (auto t : r.analysis.onsets())
            n += t <= within ? 1 : 0;
        return { n >= count, juce::String (n) + " onsets in the first " + number (within) + " s" };
    }

    CueVerdict triplets (const CueRender& r)
    {
        const auto onsets = r.analysis.onsets();
        std::vector<float> gaps;
        for (size_t i = 1; i < onsets.size(); ++i)
            gaps.push_back ((float) (onsets[i] - onsets[i - 1]));
        // The median keeps one missed or extra onset from shifting the result, as it would an
        // average.
        const float gap = percentileOf (gaps, 0.5f);
        const double beat = 60.0 / r.tempo;
        bool met = false;
        // At 120 BPM a beat is 500 ms, so the accepted gaps lie around 83, 167 and 333 ms, each
        // within 10 %. Straight sixteenths at 125 ms and eighths at 250 ms are at least 25 % away
        // from all three. Three gaps, that is four onsets, are the least that counts as a pattern.
        for (double division : { 1.0 / 6.0, 1.0 / 3.0, 2.0 / 3.0 })
            met = met || (gaps.size() >= 3 && std::abs (gap / (beat * division) - 1.0) <= 0.1);
        return { met, "onsets " + number (gap * 1000.0, 0) + " ms apart (median of " + juce::String ((int) gaps.size()) + ")" };
    }

    CueVerdict clap (const CueRender& r)
    {
        int n = 0;
        // The bursts of a clap lie close together, so the finer onset search is used here in place
        // of onsets(), and only over the beginning of the render.
        for (auto t : r.analysis.fineOnsets (0.15))
            n += t <= 0.08 ? 1 : 0;
        return { n >= 2, juce::String (n) + " bursts in the first 80 ms" };
    }

    CueVerdict heldLevel (const CueRender& r, bool sustains, float dB)
    {
        const auto& a = r.analysis;
        // Capping the hold at the length of the render keeps the 0.2 s window before it inside the
        // audio.
        const double hold = std::min (a.holdSeconds(), a.totalSeconds());
        const float end = a.meanLevelDb (hold - 0.2, hold) - a.loudestDb();
        // One measurement serves opposite cues. With a limit of 6 dB, an end at -4.5 dB satisfies
        // Drone and Organ and fails Struck; an end at -9 dB does the reverse.
        return { sustains ? end >= -dB : end <= -dB, "the end of the hold is " + number (end) + " dB against the loudest" };
    }

    // The change over the sounding part: the last third against the first.
    CueVerdict trend (const CueRender& r, bool rising)
    {
        const auto& a = r.analysis;
        auto s = soundingSpan (a);
        // Skips the first 20 ms so that the attack transient does not set the starting brightness.
        // The length test must follow, since it applies to what is left.
        s.from += 0.02;
        if (s.length() < 0.15)
            return { false, "too short to follow" };
        // A third is at least one frame, and both thirds are measured with their end frames
        // included. For a span of 90 frames the first covers frames 0 to 30 and the last 60 to 90,
        // counted from the start of the span.
        const int first = a.frameAt (s.from), last = a.frameAt (s.to), third = std::max (1, (last - first) / 3);
        const auto octaves = centroidOctaves (a);
        const float moved = meanOf (octaves, last - third, last) - meanOf (octaves, first, first + third);

        std::vector<float> early, late;
        for (int f = first; f <= last; ++f)
        {
            const float hz = a.pitchHz()[(size_t) f];
            if (hz > 0.0f && f <= first + third)
                early.push_back (hz);
            if (hz > 0.0f && f >= last - third)
                late.push_back (hz);
        }
        // If either third has no pitched frame the pitch change counts as 0, and the centroid
        // alone decides. This is what lets unpitched risers and noise sweeps pass.
        const double semitones = early.empty() || late.empty() ? 0.0
                                                               : centsBetween (percentileOf (late, 0.5f), percentileOf (early, 0.5f)) / 100.0;
        // About 0.32 octave. Used with either sign it gives the two criteria of the table: a rise
        // from 800 to 1000 Hz is a quarter up, and a fall from 1000 to 800 Hz is a fifth down.
        // Either the centroid or the pitch is enough on its own.
        const double centroidNeeded = std::log2 (1.25);
        CueVerdict v;
        v.met = rising ? (moved >= centroidNeeded || semitones >= 2.0) : (moved <= -centroidNeeded || semitones <= -2.0);
        v.found = "centroid " + number (moved * 12.0) + " semitones, pitch " + number (semitones) + " semitones over the note";
        return v;
    }

    CueVerdict sweep (const CueRender& r)
    {
        const auto& a = r.analysis;
        const auto s = heldSpan (a);
        const auto octaves = centroidOctaves (a);
        std::vector<float> smoothed;
        // Each point becomes the mean of nine frames, four to each side, so single-frame jumps in
        // the centroid do not count as a sweep. The series covers the whole render, so the mean
        // can reach past the ends of the span.
        const int half = 4;
        for (int f = a.frameAt (s.from); f <= a.frameAt (s.to); ++f)
            smoothed.push_back (meanOf (octaves, f - half, f + half));
        // Taking the 5th and 95th percentiles in place of the extremes ignores a few stray frames.
        // The threshold is a ratio of 1.5: a centroid moving between 600 and 900 Hz just reaches
        // it.
        const float range = percentileOf (smoothed, 0.95f) - percentileOf (smoothed, 0.05f);
        return { range >= std::log2 (1.5f), "the centroid ranges over " + number (range, 2) + " octaves" };
    }

    CueVerdict pitchRange (const CueRender& r, double semitones)
    {
        // Uses the sounding span rather than the held one, because a slide into the note often
        // happens within the first 0.1 s, which heldSpan drops. Only 20 ms of attack is skipped.
        auto s = soundingSpan (r.analysis);
        s.from += 0.02;
        const auto cents = pitchCents (r.analysis, s);
        const float range = (percentileOf (cents, 0.95f) - percentileOf (cents, 0.05f)) / 100.0f;
        // More than ten pitched frames are required, so a handful of chance readings cannot pass
        // as a slide. Cents from -50 to 60 between the two percentiles make 1.1 semitones, enough
        // for Slide but not for Siren.
        return { cents.size() > 10 && range >= semitones, "the pitch ranges over " + number (range) + " semitones" };
    }

    CueVerdict goneBy (const CueRender& r, double seconds, float dB)
    {
        const auto& a = r.analysis;
        // The level is averaged over 0.1 s around the moment asked for, so one frame does not
        // decide. The moment is counted from the start of the render.
        const float at = a.meanLevelDb (seconds - 0.05, seconds + 0.05) - a.loudestDb();
        return { at <= -dB, number (at) + " dB at " + number (seconds) + " s" };
    }

    // Each of the first eight notes falls by 20 dB within 0.3 s (or before the next).
    CueVerdict shortNotes (const CueRender& r)
    {
        const auto& a = r.analysis;
        const auto& db = a.levelDb();
        auto onsets = a.onsets();
        if (onsets.empty())
            return { false, "no onset" };
        // Without a player every note starts at once: one note, however many
        // transients its attack has.
        const bool played = r.audition.notesStarted > (int) r.audition.plan.notes.size();
        // The smaller of the two sizes is taken so that resize can only shorten the list; growing
        // it would add onsets at 0 s.
        onsets.resize (std::min<size_t> (onsets.size(), played ? 8 : 1));
        float worst = -200.0f;
        for (size_t i = 0; i < onsets.size(); ++i)
        {
            const int start = a.frameAt (onsets[i]);
            const int end = a.frameAt (std::min (onsets[i] + 0.3, i + 1 < onsets.size() ? onsets[i + 1] : 1.0e9));
            float peak = -200.0f, low = 200.0f;
            // The peak is sought over the onset frame and the six after it, because the level may
            // still be climbing when an onset is marked.
            for (int f = start; f <= std::min (end, start + 6); ++f)
                peak = std::max (peak, db[(size_t) f]);
            for (int f = start; f <= end; ++f)
                low = std::min (low, db[(size_t) f]);
            // The differences are negative, so the maximum keeps the note that falls least. Falls
            // of 32 and 18 dB leave -18, and the check fails because of that one note.
            worst = std::max (worst, low - peak);
        }
        return { worst <= -20.0f, "the notes fall by at least " + number (-worst) + " dB" };
    }

    CueVerdict peakAfter (const CueRender& r, double seconds)
    {
        const double at = r.analysis.loudestSeconds();
        return { at >= seconds, "the loudest moment at " + number (at, 2) + " s" };
    }

    CueVerdict backwards (const CueRender& r)
    {
        const auto& a = r.analysis;
        const auto s = soundingSpan (a);
        const double at = a.loudestSeconds();
        // Compares the first 20 ms of the sound with its peak. Both conditions are needed: the
        // delay alone would admit a level tone whose loudest frame comes late by chance, and the
        // quiet start alone would admit a merely soft attack. The delay runs from the start of the
        // sound, unlike in peakAfter, which counts from the start of the render.
        const float start = a.meanLevelDb (s.from, s.from + 0.02) - a.loudestDb();
        return { at - s.from >= 0.15 && start <= -10.0f,
                 "starts " + number (start) + " dB under its loudest moment, reached " + number (at - s.from, 2) + " s in" };
    }

    // Partials that are no harmonic (up to 12, within 30 cents) of a note played.
    CueVerdict inharmonic (const CueRender& r)
    {
        const auto& a = r.analysis;
        const auto notes = playedNotes (r.audition);
        if (notes.empty())
            return { false, "no note" };
        const double lowest = noteHz (notes.front());
        auto s = soundingSpan (a);
        // The end is set before the start is moved, so the window runs from 0.03 to 0.6 s into the
        // sound. In the other order it would end at 0.63 s.
        s.to = std::min (s.to, s.from + 0.6);
        s.from += 0.03;
        // The range is tied to the lowest note: for 220 Hz it is 176 to 1320 Hz. Starting a little
        // under the note also catches partials below it.
        const auto peaks = a.peaks (s.from, s.to, lowest * 0.8, std::min (12000.0, lowest * 6.0), 30.0f);
        double all = 0.0, unexplained = 0.0;
        float strongest = -200.0f, strongestOther = -200.0f;
        for (const auto& p : peaks)
            strongest = std::max (strongest, p.db);
        for (const auto& p : peaks)
        {
            bool harmonic = false;
            // A partial is explained if it fits any of the notes, so the ordinary harmonics of a
            // chord are not mistaken for the partials of a bell.
            for (int note : notes)
                for (int n = 1; n <= 12 && ! harmonic; ++n)
                    harmonic = std::abs (centsBetween (p.hz, n * noteHz (note))) < 30.0;
            const double e = std::pow (10.0, p.db / 10.0);
            all += e;
            if (! harmonic)
            {
                unexplained += e;
                strongestOther = std::max (strongestOther, p.db);
            }
        }
        const double share = all > 0.0 ? unexplained / all : 0.0;
        // The share is taken over power. One harmonic at 0 dB and one other partial at -6 dB give
        // 0.25 / 1.25, or 20 %, which passes; at -10 dB the share is 9 % and fails. The second
        // condition stops many faint partials from reaching the share together. With no peaks at
        // all the share is 0.
        return { share >= 0.15 && strongestOther >= strongest - 20.0f,
                 number (share * 100.0, 0) + " % of the partial energy off the harmonics, the strongest such partial "
                     + number (strongestOther - strongest) + " dB" };
    }

    CueVerdict lowEnergy (const CueRender& r, double hz, double share)
    {
        const auto s = soundingSpan (r.analysis);
        const double found = r.analysis.energyShare (20.0, hz, s.from, s.to);
        return { found >= share, number (found * 100.0, 0) + " % of the energy under " + number (hz, 0) + " Hz" };
    }

    CueVerdict kick (const CueRender& r)
    {
        auto low = lowEnergy (r, 150.0, 0.4);
        const auto& a = r.analysis;
        // Bass alone would also describe a sustained sub, so the kick must have died away as well,
        // judged on the mean level around 0.6 s.
        const float at = a.meanLevelDb (0.55, 0.65) - a.loudestDb();
        return { low.met && at <= -20.0f, low.found + ", " + number (at) + " dB at 0.6 s" };
    }

    CueVerdict highEnergy (const CueRender& r, double hz, double share)
    {
        const auto s = soundingSpan (r.analysis);
        const double found = r.analysis.energyShare (hz, 20000.0, s.from, s.to);
        // The text rounds the limit to whole kilohertz, so a limit such as 2500 Hz would need more
        // decimals to be reported correctly.
        return { found >= share, number (found * 100.0, 0) + " % of the energy over " + number (hz / 1000.0, 0) + " kHz" };
    }

    // The averaged spectrum of the held part and the lowest note played: what
    // the octave and the fifth are measured against.
    struct HeldSpectrum
    {
        std::vector<float> power;
        double binHz = 0.0, noteHz = 0.0;

        float near (double hz) const { return powerNear (power, binHz, hz); }
    };

    std::optional<HeldSpectrum> heldSpectrum (const CueRender& r)
    {
        const auto notes = playedNotes (r.audition);
        // Without a note there is no reference frequency. The empty result makes octave and fifth
        // report a missed check instead of measuring against nothing.
        if (notes.empty())
            return std::nullopt;
        const auto s = heldSpan (r.analysis);
        return HeldSpectrum { r.analysis.spectrum (s.from, s.to), r.analysis.binHz(), noteHz (notes.front()) };
    }

    CueVerdict octave (const CueRender& r)
    {
        const auto h = heldSpectrum (r);
        if (! h)
            return { false, "no note" };
        const double f = h->noteHz;
        // The octave below is considered only if it lies at 30 Hz or higher, that is for notes
        // from 60 Hz up. Otherwise the -200 dB mark fails the comparison and also keeps that part
        // out of the text.
        const float below = f / 2.0 >= 30.0 ? h->near (f / 2.0) - h->near (f) : -200.0f;
        // The fundamental is in neither sum, since it says nothing about a doubling. With partials
        // 2 and 4 at -10 and -16 dB and partials 3 and 5 at -20 and -26 dB, the sums are about -9
        // and -19 dB, and the 10 dB between them pass.
        const float even = powerSum ({ h->near (2 * f), h->near (4 * f) });
        const float odd = powerSum ({ h->near (3 * f), h->near (5 * f) });
        return { below >= -10.0f || even - odd >= 8.0f,
                 "the octave partials " + number (even - odd) + " dB over the odd ones"
                     + (below > -200.0f ? ", the octave below " + number (below) + " dB against the note" : juce::String()) };
    }

    CueVerdict fifth (const CueRender& r)
    {
        const auto h = heldSpectrum (r);
        if (! h)
            return { false, "no note" };
        const double f = h->noteHz;
        float strongest = -200.0f;
        for (int n = 1; n <= 6; ++n)
            strongest = std::max (strongest, h->near (n * f));
        // Looks for the fifth above the note and the same pitch an octave lower: 165 and 82.5 Hz
        // for a note at 110 Hz. Neither is a whole multiple of the note, so its own harmonics do
        // not fall there. A tempered fifth is only 2 cents off and well inside the window of
        // powerNear.
        const float atFifth = std::max (h->near (1.5 * f), h->near (0.75 * f));
        return { atFifth >= strongest - 25.0f, "the fifth " + number (atFifth - strongest) + " dB against the strongest partial" };
    }

    CueVerdict pitches (const CueRender& r, int count)
    {
        const auto heard = heardPitches (r.analysis, heldSpan (r.analysis));
        return { (int) heard.size() >= count, juce::String ((int) heard.size()) + " pitches (" + pitchList (heard) + ")" };
    }

    // A pitch at one of the intervals (semitones, within 35 cents, in any
    // octave) above another (or above the lowest only).
    CueVerdict interval (const CueRender& r, std::initializer_list<int> semitones, bool fromLowest)
    {
        const auto heard = heardPitches (r.analysis, heldSpan (r.analysis));
        for (size_t i = 0; i < heard.size(); ++i)
            for (size_t j = 0; j < heard.size(); ++j)
            {
                if (i == j || (fromLowest && i != 0))
                    continue;
                // Only pairs with the second pitch above the first go on, so each pair is judged
                // once, from its lower pitch.
                const double cents = centsBetween (heard[j], heard[i]);
                if (cents <= 0.0)
                    continue;
                // Folds the distance into one octave: a pitch 14 semitones up is 1400 cents, which
                // leaves 200 and counts as a second.
                const double within = std::fmod (cents, 1200.0);
                for (int st : semitones)
                    if (std::abs (within - st * 100.0) <= 35.0)
                        return { true, "pitches " + pitchList (heard) };
            }
        return { false, "pitches " + pitchList (heard) };
    }

    CueVerdict wide (const CueRender& r)
    {
        const float side = r.analysis.sideDb();
        return { side >= -12.0f, "the side signal " + number (side) + " dB against the mid" };
    }

    CueVerdict pingPong (const CueRender& r)
    {
        const auto& a = r.analysis;
        const auto s = soundingSpan (a);
        const auto balance = a.balanceDb();
        int sides = 0, last = 0;
        for (int f = a.frameAt (s.from); f <= a.frameAt (s.to); ++f)
        {
            // Within 4 dB of the centre a frame belongs to neither side, and the last side is
            // kept. Balances of 6, 0, 6 dB are one turn, while 6, 0, -6 are two. The first side
            // reached counts as well, so four turns are three crossings.
            const int side = balance[(size_t) f] >= 4.0f ? 1 : balance[(size_t) f] <= -4.0f ? -1 : 0;
            if (side != 0 && side != last)
            {
                ++sides;
                last = side;
            }
        }
        return { sides >= 4, juce::String (sides) + " turns from side to side" };
    }

    CueVerdict pure (const CueRender& r)
    {
        const auto notes = playedNotes (r.audition);
        if (notes.empty())
            return { false, "no note" };
        // The limit follows the highest note so that the upper notes of a chord are not counted as
        // overtones. At 2.5 times it still admits the second harmonic, but not the third.
        const double limit = 2.5 * noteHz (notes.back());
        const auto s = soundingSpan (r.analysis);
        const double above = r.analysis.energyShare (limit, 20000.0, s.from, s.to);
        return { above <= 0.03, number (above * 100.0) + " % of the energy over " + number (limit, 0) + " Hz" };
    }

    CueVerdict bright (const CueRender& r)
    {
        const auto& a = r.analysis;
        const auto s = heldSpan (a);
        std::vector<float> hz;
        for (int f = a.frameAt (s.from); f <= a.frameAt (s.to); ++f)
            if (a.centroidHz()[(size_t) f] > 0.0f)
                hz.push_back (a.centroidHz()[(size_t) f]);
        // The median describes the usual brightness of the held part and ignores short flashes.
        // Without any centroid frame it is 0, and the check fails.
        const float median = percentileOf (hz, 0.5f);
        return { median >= 1500.0f, "the centroid at " + number (median, 0) + " Hz" };
    }

    CueVerdict noisy (const CueRender& r)
    {
        const auto s = soundingSpan (r.analysis);
        const double found = r.analysis.bandFlatness (300.0, 12000.0, s.from, s.to);
        return { found >= 0.12, "band flatness " + number (found, 3) };
    }
} // namespace

const std::vector<Cue>& cueTable()
{
    // Built on the first call and kept for the life of the program, which the pointers returned by
    // cuesOf depend on. Words must be lower case and list each form, since matching is exact:
    // "tine" does not cover "tines". A word may stand under several cues, as "shaker" does under
    // Repeats and Hat, and then each check applies. The limits sit both in the criterion text and
    // in the check, so change them together.
    static const std::vector<Cue> table {
        { "Tremolo", { "tremolo", "vibes" }, {}, "level modulated at 3-10 Hz by at least 3 dB",
          [] (const CueRender& r) { return levelRate (r, 3.0, 10.0, 0.4, 3.0f); } },
        { "Vibrato", { "vibrato" }, {}, "pitch modulated at 4-8 Hz by at least 10 cents",
          [] (const CueRender& r) { return pitchRate (r, 4.0, 8.0, 0.4, 10.0f); } },
        { "Waver", { "waver", "wavering" }, {}, "pitch modulated at 1-8 Hz by at least 15 cents",
          [] (const CueRender& r) { return pitchRate (r, 1.0, 8.0, 0.8, 15.0f); } },
        { "Rotor", { "spin", "rotor" }, {}, "level modulated at 1-12 Hz by at least 1.5 dB",
          [] (const CueRender& r) { return levelRate (r, 1.0, 12.0, 0.6, 1.5f); } },
        { "Purr", { "purr" }, {}, "level modulated at 12-40 Hz by at least 3 dB",
          [] (const CueRender& r) { return levelRate (r, 12.0, 40.0, 0.1, 3.0f); } },
        { "Pump", { "pump" }, {}, "level modulated at a beat division of the tempo by at least 4 dB",
          [] (const CueRender& r)
          { return modulated (clippedLevel (r.analysis), r.analysis, heldSpan (r.analysis), 0.5, 10.0, 0.6, 4.0f, "dB", true, r.tempo); } },
        { "Wobble", { "wobble", "wob", "wobbly" }, {}, "centroid modulated at a beat division of the tempo by at least 0.3 octave",
          [] (const CueRender& r)
          {
              // The tempo has to be passed, or modulated would fall back on 120 BPM. The 0.5 to 10
              // Hz range narrows the beat divisions further: at 120 BPM the slowest, 0.25 Hz, and
              // the fastest, 12 Hz, drop out.
              return modulated (centroidOctaves (r.analysis), r.analysis, heldSpan (r.analysis), 0.5, 10.0, 0.6, 0.3f, "octaves", true,
                                r.tempo);
          } },
        { "Repeats",
          { "loop", "shaker", "roll", "fill", "stutter", "trance gate", "pulse", "morse", "chatter", "popcorn", "bubbles", "volley",
            "cycle", "dotted" },
          {}, "at least four onsets in the first two seconds of one held note", [] (const CueRender& r) { return repeats (r, 4, 2.0); } },
        { "Triplets", { "triplets" }, {}, "onsets a triplet division of the beat apart",
          [] (const CueRender& r) { return triplets (r); } },
        { "Clap", { "clap" }, {}, "at least two bursts in the first 80 ms", [] (const CueRender& r) { return clap (r); } },
        { "Drone", { "drone" }, {}, "level at the end of the hold within 6 dB of the loudest",
          [] (const CueRender& r) { return heldLevel (r, true, 6.0f); } },
        { "Organ", { "organ", "drawbar", "stops", "pipes", "harmonium" }, {}, "level at the end of the hold within 6 dB of the loudest",
          [] (const CueRender& r) { return heldLevel (r, true, 6.0f); } },
        { "Struck",
          { "piano", "grand", "upright", "ep", "tine", "tines", "wurli", "harpsichord", "harpsi", "clav", "celesta", "dulcimer", "marimba",
            "mallet" },
          { "Keys" }, "level at the end of the hold at least 6 dB under the loudest", [] (const CueRender& r) { return heldLevel (r, false, 6.0f); } },
        { "Rise", { "riser", "rising", "ascension", "updraft", "lift", "build", "up", "corkscrew" }, {},
          "centroid rising by a quarter over the note, or pitch by two semitones", [] (const CueRender& r) { return trend (r, true); } },
        { "Fall",
          { "downlifter", "barberfall", "shatterfall", "halt", "descent", "drop", "dive", "collapse", "slide down", "down the stairwell" },
          {}, "centroid falling by a fifth of itself over the note, or pitch by two semitones", [] (const CueRender& r) { return trend (r, false); } },
        { "Sweep", { "sweep", "scan", "sync", "talk", "talking", "growl" }, {}, "centroid moving over at least 0.58 octave (1.5 times)",
          [] (const CueRender& r) { return sweep (r); } },
        { "Slide", { "slide", "bent", "yow" }, {}, "pitch moving over at least a semitone", [] (const CueRender& r) { return pitchRange (r, 1.0); } },
        { "Siren", { "siren", "banshee" }, {}, "pitch moving over at least four semitones", [] (const CueRender& r) { return pitchRange (r, 4.0); } },
        { "Stab", { "stab", "hit", "staccato" }, {}, "level under -30 dB of the loudest by 1 s",
          [] (const CueRender& r) { return goneBy (r, 1.0, 30.0f); } },
        { "Short", { "snap", "snapped", "tight", "pizz", "pizzicato" }, {}, "each note 20 dB under its onset within 0.3 s",
          [] (const CueRender& r) { return shortNotes (r); } },
        { "Swell", { "bloom", "exhale", "swell", "slow brass" }, {}, "loudest moment after 0.5 s",
          [] (const CueRender& r) { return peakAfter (r, 0.5); } },
        { "Backwards", { "backwards" }, {}, "starts 10 dB under its loudest moment, reached at least 0.15 s in",
          [] (const CueRender& r) { return backwards (r); } },
        { "Bell", { "bell", "bells", "chime", "chimes", "peal", "gong", "gamelan", "glockenstrike", "waterphone" }, {},
          "inharmonic partials: at least 15 % of the partial energy off the harmonics of the notes played",
          [] (const CueRender& r) { return inharmonic (r); } },
        { "Sub", { "sub", "808", "boom", "subterranean", "thunder", "impact" }, {}, "at least a quarter of the energy under 100 Hz",
          [] (const CueRender& r) { return lowEnergy (r, 100.0, 0.25); } },
        { "Kick", { "kick" }, {}, "at least 40 % of the energy under 150 Hz, 20 dB down by 0.6 s", [] (const CueRender& r) { return kick (r); } },
        { "Hat", { "hat", "hats", "wash", "shaker" }, {}, "at least half the energy over 5 kHz",
          [] (const CueRender& r) { return highEnergy (r, 5000.0, 0.5); } },
        { "Octave", { "octave", "octaves" }, {}, "partials an octave apart: the octave partials 8 dB over the odd ones, or the octave below",
          [] (const CueRender& r) { return octave (r); } },
        { "Fifth", { "fifth", "fifths" }, {}, "a partial a fifth above the note within 25 dB of the strongest",
          [] (const CueRender& r) { return fifth (r); } },
        { "Chord", { "chord", "chords", "cluster" }, {}, "three or more pitches", [] (const CueRender& r) { return pitches (r, 3); },
          { "under the chords" } },
        { "Seventh", { "seventh" }, {}, "a seventh between two of the pitches", [] (const CueRender& r) { return interval (r, { 10, 11 }, false); } },
        { "Sus", { "sus" }, {}, "a second or a fourth above the lowest pitch", [] (const CueRender& r) { return interval (r, { 2, 5 }, true); } },
        { "Wide", { "wide", "dome", "unison", "stadium" }, {}, "side signal within 12 dB of the mid", [] (const CueRender& r) { return wide (r); } },
        { "Ping pong", { "pong" }, {}, "the sound turning from one side to the other at least four times",
          [] (const CueRender& r) { return pingPong (r); } },
        { "Pure", { "sine", "sines", "pure", "whistle" }, {}, "at most 3 % of the energy above 2.5 times the highest note",
          [] (const CueRender& r) { return pure (r); } },
        { "Bright", { "bright" }, {}, "centroid at 1.5 kHz or above", [] (const CueRender& r) { return bright (r); } },
        { "Noisy",
          { "rain", "wind", "static", "hiss", "dust", "vinyl", "crackleworks", "whoosh", "storm", "downpour", "breath", "hoarse", "sand", "brush",
            "snare" },
          { "Texture", "FX", "Percussion", "Pad" }, "noise, not partials: a spectral flatness within third-octave bands of at least 0.12 between 300 Hz and 12 kHz",
          [] (const CueRender& r) { return noisy (r); } },
    };
    return table;
}

std::vector<const Cue*> cuesOf (const juce::String& name, const juce::String& category)
{
    juce::StringArray words;
    // Only spaces separate words, so a hyphenated word stays whole. Removing empty entries keeps a
    // double space from breaking up a phrase.
    words.addTokens (name.toLowerCase(), " ", "");
    words.removeEmptyStrings();
    std::vector<const Cue*> found;
    for (const auto& cue : cueTable())
    {
        // An empty category list means the cue applies everywhere. With a list, the same word is
        // ignored elsewhere: "grand" promises a struck sound only in Keys.
        if (! cue.categories.isEmpty() && ! cue.categories.contains (category))
            continue;
        const auto inName = [&words] (const juce::String& phrase)
        {
            juce::StringArray parts;
            parts.addTokens (phrase, " ", "");
            // Compares whole words in sequence at each position, so "up" does not match "upright",
            // and "slide down" needs both words side by side. A phrase longer than the name never
            // enters the loop.
            for (int i = 0; i + parts.size() <= words.size(); ++i)
            {
                bool all = true;
                for (int j = 0; j < parts.size() && all; ++j)
                    all = words[i + j] == parts[j];
                if (all)
                    return true;
            }
            return false;
        };
        bool carried = false;
        for (const auto& phrase : cue.words)
            carried = carried || inName (phrase);
        // Runs after all the words, so one excluding phrase overrides any match: a name containing
        // "under the chords" does not owe the Chord check, although "chords" is in it.
        for (const auto& phrase : cue.unless)
            carried = carried && ! inName (phrase);
        if (carried)
            found.push_back (&cue);
    }
    return found;
}

juce::StringArray missedCues (const juce::String& name, const juce::String& category, const Audition& audition)
{
    juce::StringArray missed;
    const auto cues = cuesOf (name, category);
    // Leaves before the analysis is built, as a name without cues needs none. The empty list
    // therefore means either that nothing was promised or that every promise was kept.
    if (cues.empty())
        return missed;
    // One analysis serves all the checks of this sound, so each further cue costs only its own
    // measurements.
    const RenderAnalysis analysis (audition);
    const CueRender render { analysis, audition, category };
    for (const auto* cue : cues)
    {
        const auto verdict = cue->check (render);
        if (! verdict.met)
            missed.add (cue->name + ": " + cue->criterion + " (found " + verdict.found + ")");
    }
    return missed;
}
} // namespace brevalon::sounddesign
