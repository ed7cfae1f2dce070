// Each built-in pattern loaded into the processor and played for two bars at
// 120 BPM: the note events must be those its texts and settings imply, and the
// sound must stay finite. A disabled test renders every pattern to a WAV file
// for listening.

#include "engine/modulation/Curves.h"
#include "engine/processor/BrevalonProcessor.h"
#include "library/PatternStorage.h"
#include "support/BufferChecks.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace brevalon::patternstorage
{
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr double tempo = 120.0;

// A host playing from the first beat at 120 BPM.
class PlayingHost : public juce::AudioPlayHead
{
public:
    double beat = 0.0;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (tempo);
        info.setPpqPosition (beat);
        info.setIsPlaying (true);
        return info;
    }
};

struct NoteEvent
{
    int sample = 0;
    int note = 0;
    int velocity = 0; // 0 for a note-off
};

// What the row asks of the players, read from its settings as the players read them.
struct RowReading
{
    explicit RowReading (const FactoryPattern& r) : row (r)
    {
        signature = choice ("seq-signature", 5, 0.3f);
        length = timing::sequenceLengthTicks (value ("seq-length", 0.5f), signature);
        ticksPerSample = tempo / 60.0 / sampleRate * 5040.0 * timing::rateMultiplier (value ("seq-rate", 0.5f));
        legato = value ("seq-legato", 0.0f) > 0.5f;
        gate = legato ? 1.0 : std::clamp ((double) value ("seq-gate", 1.0f), 0.02, 1.0);
        sequencerNotes = value ("seq-notes", 1.0f) > 0.5f;
        arpOn = value ("arp-on", 0.0f) > 0.5f;
        totalSamples = (int) std::lround (2.0 * timing::ticksPerBar (signature) / 5040.0 * 60.0 / tempo * sampleRate);
    }

    float value (const char* id, float fallback) const
    {
        for (const auto& s : row.settings)
            if (s.id == id)
                return s.value;
        return fallback;
    }

    int choice (const char* id, int count, float fallback) const
    {
        return std::min (count - 1, (int) (std::clamp (value (id, fallback), 0.0f, 1.0f) * (float) count));
    }

    const FactoryPattern& row;
    int signature = 1;
    double length = 0.0;
    double ticksPerSample = 0.0;
    bool legato = false;
    double gate = 1.0;
    bool sequencerNotes = true;
    bool arpOn = false;
    int totalSamples = 0;
};

// The keys held through the whole render: a chord for the arpeggiator, its
// last key C3 so that the sequencer, which follows the last key, is not transposed.
std::vector<int> heldKeys (const RowReading& reading)
{
    return reading.arpOn ? std::vector<int> { 55, 52, 48 } : std::vector<int> { 48 };
}

struct Playback
{
    std::vector<NoteEvent> events;
    bool finite = true;
    float peak = 0.0f;
    std::array<std::set<float>, 4> laneValues;
    bool lanesInRange = true;
    juce::AudioBuffer<float> audio; // only when asked for
};

// Loads the row into a fresh processor and plays it, holding the keys, for
// the given number of samples (then releases them and plays the tail).
Playback play (const FactoryPattern& r, int samples, int tailSamples = 0, bool keepAudio = false)
{
    const RowReading reading (r);
    BrevalonProcessor processor;
    PlayingHost host;
    processor.setPlayHead (&host);
    EXPECT_TRUE (applyDocument (processor, factoryDocument (r))) << r.name;
    processor.prepareToPlay (sampleRate, blockSize);
    processor.setNonRealtime (true);

    Playback result;
    const int total = samples + tailSamples;
    if (keepAudio)
        result.audio.setSize (2, total);

    juce::AudioBuffer<float> buffer (std::max (2, processor.getTotalNumOutputChannels()), blockSize);
    juce::MidiBuffer midi;
    const auto keys = heldKeys (reading);
    for (int start = 0; start < total; start += blockSize)
    {
        const int n = std::min (blockSize, total - start);
        buffer.setSize (buffer.getNumChannels(), n, false, false, true);
        buffer.clear();
        midi.clear();
        if (start == 0)
            for (int key : keys)
                midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), 0);
        if (start <= samples && samples < start + n)
            for (int key : keys)
                midi.addEvent (juce::MidiMessage::noteOff (1, key), samples - start);

        processor.processBlock (buffer, midi);
        host.beat += n / sampleRate * tempo / 60.0;

        for (const auto event : processor.generatedMidi)
        {
            const auto m = event.getMessage();
            if (m.isNoteOn())
                result.events.push_back ({ start + event.samplePosition, m.getNoteNumber(), m.getVelocity() });
            else if (m.isNoteOff())
                result.events.push_back ({ start + event.samplePosition, m.getNoteNumber(), 0 });
        }
        result.finite = result.finite && test::allFinite (buffer);
        result.peak = std::max (result.peak, buffer.getMagnitude (0, 0, n));
        for (int lane = 0; lane < 4; ++lane)
        {
            const float v = processor.notePlayers.lanes.laneValues[(size_t) lane];
            result.lanesInRange = result.lanesInRange && std::isfinite (v) && std::abs (v) <= 1.0f;
            if (start < samples)
                result.laneValues[(size_t) lane].insert (v);
        }
        if (keepAudio)
            for (int c = 0; c < 2; ++c)
                result.audio.copyFrom (c, start, buffer, std::min (c, buffer.getNumChannels() - 1), 0, n);
    }
    return result;
}

// The sequencer's events the row's notes imply within the first totalSamples:
// each note starts on the first sample whose position passes its tick, ends
// its gated length later, a note of the same pitch ends the one sounding (or,
// with legato, extends it).
std::vector<NoteEvent> expectedSequencerEvents (const RowReading& reading)
{
    SequencerPattern pattern;
    pattern.notes = parseNoteText (reading.row.noteText);
    pattern.sanitise();

    std::vector<NoteEvent> events;
    if (! reading.sequencerNotes)
        return events;

    struct Sounding
    {
        int pitch;
        int end;
    };
    std::vector<Sounding> sounding;
    const auto endDueBefore = [&] (int t)
    {
        for (auto it = sounding.begin(); it != sounding.end();)
        {
            if (it->end <= t)
            {
                events.push_back ({ it->end, it->pitch, 0 });
                it = sounding.erase (it);
            }
            else
            {
                ++it;
            }
        }
    };

    for (int pass = 0;; ++pass)
    {
        bool any = false;
        for (const auto& note : pattern.notes)
        {
            if (note.start >= reading.length || note.level <= 0.0f)
                continue;
            const double tick = pass * reading.length + note.start;
            const int t = (int) std::floor (tick / reading.ticksPerSample);
            if (t >= reading.totalSamples)
                continue;
            any = true;

            endDueBefore (t);
            const double samples = std::min (reading.length, (double) note.len) / reading.ticksPerSample * reading.gate
                                   + (reading.legato ? 1.0 : 0.0);
            const int end = t + (int) std::ceil (samples);
            auto same = std::find_if (sounding.begin(), sounding.end(), [&] (const Sounding& s) { return s.pitch == note.pitch; });
            if (same != sounding.end() && reading.legato)
            {
                same->end = end;
                continue;
            }
            if (same != sounding.end())
            {
                events.push_back ({ t, note.pitch, 0 });
                sounding.erase (same);
            }
            events.push_back ({ t, note.pitch, std::clamp ((int) std::lround (note.level * 127.0f), 0, 127) });
            sounding.push_back ({ note.pitch, end });
        }
        if (! any)
            break;
    }
    endDueBefore (reading.totalSamples);
    return events;
}

// Matches every expected event to an actual one of the same note, kind and
// velocity within a sample or two; returns the actual events left over.
std::vector<NoteEvent> matchEvents (const juce::String& name, const std::vector<NoteEvent>& expected,
                                    std::vector<NoteEvent> actual)
{
    for (const auto& e : expected)
    {
        const int tolerance = e.velocity > 0 ? 1 : 2;
        const auto it = std::find_if (actual.begin(), actual.end(), [&] (const NoteEvent& a)
        {
            return a.note == e.note && (a.velocity > 0) == (e.velocity > 0) && (e.velocity == 0 || a.velocity == e.velocity)
                   && std::abs (a.sample - e.sample) <= tolerance;
        });
        if (it == actual.end())
        {
            ADD_FAILURE() << name << ": no " << (e.velocity > 0 ? "note-on" : "note-off") << " of " << e.note
                          << (e.velocity > 0 ? " velocity " + std::to_string (e.velocity) : std::string()) << " at sample "
                          << e.sample;
            continue;
        }
        actual.erase (it);
    }
    return actual;
}

// The arpeggiator's order of one pass over the held notes for the
// deterministic modes (empty for the random ones).
std::vector<int> arpPass (int mode, int octaves, const std::vector<int>& pressed)
{
    std::vector<int> base = pressed;
    if (mode != 10)
        std::sort (base.begin(), base.end());
    std::vector<int> b;
    for (int k = 0; k < octaves; ++k)
        for (int n : base)
            b.push_back (n + 12 * k);
    const int n = (int) b.size();

    std::vector<int> out;
    switch (mode)
    {
        case 0: case 10: case 11: return b;
        case 1: return { b.rbegin(), b.rend() };
        case 2: out = b; out.insert (out.end(), b.rbegin(), b.rend()); return out;
        case 3: out = b; for (int i = n - 2; i >= 1; --i) out.push_back (b[(size_t) i]); return out;
        case 4: case 5:
            for (int lo = 0, hi = n - 1; lo <= hi; ++lo, --hi)
            {
                out.push_back (b[(size_t) lo]);
                if (hi != lo)
                    out.push_back (b[(size_t) hi]);
            }
            if (mode == 5)
                std::reverse (out.begin(), out.end());
            return out;
        case 6: for (int i = 1; i < n; ++i) { out.push_back (b[0]); out.push_back (b[(size_t) i]); } return n > 1 ? out : b;
        case 7: for (int i = 0; i < n - 1; ++i) { out.push_back (b[(size_t) i]); out.push_back (b[(size_t) n - 1]); } return n > 1 ? out : b;
        default: return {};
    }
}

// Checks the arpeggiator's note-ons against the row's mode, octaves, rate,
// repeats and shift.
void checkArpeggio (const RowReading& reading, const std::vector<NoteEvent>& events)
{
    const auto& name = reading.row.name;
    const int mode = reading.choice ("arp-mode", 12, 0.045f);
    const int octaves = reading.choice ("arp-octaves", 4, 0.125f) + 1;
    const int repeats = reading.choice ("arp-repeats", 4, 0.125f) + 1;
    const int shift = reading.choice ("arp-shift", 25, 0.5f) - 12;
    const int cycles = reading.choice ("arp-shift-cycles", 8, 0.0625f) + 1;
    const int direction = reading.choice ("arp-shift-dir", 4, 0.125f);
    const double rateFactors[] = { 0.25, 1.0 / 3.0, 0.5, 1.0, 2.0, 3.0, 4.0 };
    const double factor = rateFactors[reading.choice ("arp-rate-mult", 7, 0.5f)];
    const double beatsPerStep[] = { 1.0, 0.5, 1.0 / 3.0, 0.25, 1.0 / 6.0, 0.125 };
    const double samplesPerStep = beatsPerStep[reading.choice ("note-rate", 6, 0.5833f)] * 60.0 / tempo * sampleRate;
    const std::vector<int> pressed { 55, 52, 48 };

    std::vector<NoteEvent> ons;
    for (const auto& e : events)
        if (e.velocity > 0)
            ons.push_back (e);
    ASSERT_FALSE (ons.empty()) << name << ": the arpeggiator played nothing";

    // Every pitch comes from the held notes, their octaves and the shift offsets.
    std::set<int> offsets;
    for (int f = 0; f < cycles; ++f)
        offsets.insert ((direction == 1 ? -f : f) * shift);
    std::set<int> allowed;
    for (int offset : offsets)
        for (int k = 0; k < octaves; ++k)
            for (int key : pressed)
                allowed.insert (std::clamp (key + 12 * k + offset, 0, 127));
    for (const auto& e : ons)
        EXPECT_TRUE (allowed.count (e.note) == 1) << name << ": note " << e.note << " at " << e.sample;

    // As many notes as steps times repeats (times the chord), give or take the groove.
    const int perStep = mode == 11 ? (int) pressed.size() : 1;
    const double expectedCount = reading.totalSamples / (samplesPerStep / factor) * repeats * perStep;
    EXPECT_NEAR ((double) ons.size(), expectedCount, expectedCount * 0.2 + 2.0) << name;

    // The first pass follows the mode's order, each note repeated.
    const auto pass = arpPass (mode, octaves, pressed);
    if (mode == 11)
    {
        // Chords: all held notes on the first step, the octave above on the second.
        std::multiset<int> first, second;
        for (size_t i = 0; i < std::min<size_t> (ons.size(), 6); ++i)
            (i < 3 ? first : second).insert (ons[i].note);
        EXPECT_EQ (first, (std::multiset<int> { 48, 52, 55 })) << name;
        EXPECT_EQ (second, (std::multiset<int> { 60, 64, 67 })) << name;
    }
    else if (! pass.empty())
    {
        for (size_t i = 0; i < pass.size() * (size_t) repeats && i < ons.size(); ++i)
            EXPECT_EQ (ons[i].note, pass[i / (size_t) repeats]) << name << " step " << i;
    }
}

const FactoryPattern& rowNamed (const char* name)
{
    for (const auto& r : factoryPatterns())
        if (r.name == name)
            return r;
    return factoryPatterns().front();
}
} // namespace

TEST (BuiltInPatternPlayback, EveryRowPlaysTheNotesItsTextsImply)
{
    for (const auto& r : factoryPatterns())
    {
        SCOPED_TRACE (r.name.toStdString());
        const RowReading reading (r);
        const auto played = play (r, reading.totalSamples);

        EXPECT_TRUE (played.finite) << r.name;
        EXPECT_GT (played.peak, 1.0e-3f) << r.name << " is silent";
        EXPECT_TRUE (played.lanesInRange) << r.name;

        // Every lane that holds different values moves while the row plays.
        for (int lane = 0; lane < 4; ++lane)
        {
            std::set<float> values;
            for (const auto& p : parseLaneText (r.laneTexts[(size_t) lane]))
                values.insert (p.value);
            if (values.size() > 1)
            {
                EXPECT_GT (played.laneValues[(size_t) lane].size(), 1u) << r.name << " lane " << lane + 1;
            }
            else if (values.empty())
            {
                EXPECT_EQ (played.laneValues[(size_t) lane], (std::set<float> { 0.0f })) << r.name << " lane " << lane + 1;
            }
        }

        // Events within the matching tolerance of the end may fall either side of it.
        const auto beforeTheEnd = [&] (std::vector<NoteEvent> events)
        {
            std::erase_if (events, [&] (const NoteEvent& e) { return e.sample >= reading.totalSamples - 2; });
            return events;
        };
        const auto expected = beforeTheEnd (expectedSequencerEvents (reading));
        EXPECT_EQ (expected.empty(), r.noteText.isEmpty() || ! reading.sequencerNotes) << r.name;
        auto rest = matchEvents (r.name, expected, beforeTheEnd (played.events));

        if (reading.arpOn)
        {
            // The arpeggio plays the held chord; its pitches never mix with the pattern's.
            for (const auto& e : expected)
                EXPECT_LT (e.note, 48) << r.name << ": a pattern note among the arpeggio's";
            checkArpeggio (reading, rest);
        }
        else if (r.noteText.isEmpty() || ! reading.sequencerNotes)
        {
            // Nothing plays the keys but the voices: the held key passes as it is.
            ASSERT_EQ (rest.size(), 1u) << r.name;
            EXPECT_EQ (rest[0].note, 48);
            EXPECT_EQ (rest[0].sample, 0);
        }
        else
        {
            for (const auto& e : rest)
                ADD_FAILURE() << r.name << ": unexpected " << (e.velocity > 0 ? "note-on" : "note-off") << " of " << e.note
                              << " at sample " << e.sample;
        }
    }
}

TEST (BuiltInPatternPlayback, HostTriggeredRowsFollowTheHostAndKeyRowsTheKeys)
{
    // "Thirteen Loop" follows the host: it plays from the first beat without a
    // key; a key row stays silent until a key is held.
    const auto& thirteen = rowNamed ("Thirteen Loop");
    const auto& octave = rowNamed ("Octave Stagger");
    for (const auto* r : { &thirteen, &octave })
    {
        BrevalonProcessor processor;
        PlayingHost host;
        processor.setPlayHead (&host);
        ASSERT_TRUE (applyDocument (processor, factoryDocument (*r)));
        processor.prepareToPlay (sampleRate, blockSize);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        int ons = 0;
        for (int block = 0; block < 40; ++block)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
            host.beat += blockSize / sampleRate * tempo / 60.0;
            for (const auto event : processor.generatedMidi)
                ons += event.getMessage().isNoteOn() ? 1 : 0;
        }
        if (r == &thirteen)
            EXPECT_GT (ons, 0) << r->name;
        else
            EXPECT_EQ (ons, 0) << r->name;
    }
}

// Run with --gtest_also_run_disabled_tests to render every built-in pattern
// to "pattern-renders" below the current folder (or the folder named by
// BREVALON_PATTERN_RENDERS): one WAV file each (four bars with the keys held,
// then a second of release) and "analysis.txt" with what each one played.
TEST (BuiltInPatternPlayback, DISABLED_WriteListeningFiles)
{
    const auto named = juce::SystemStats::getEnvironmentVariable ("BREVALON_PATTERN_RENDERS", {});
    const auto folder = named.isNotEmpty() ? juce::File (named)
                                           : juce::File::getCurrentWorkingDirectory().getChildFile ("pattern-renders");
    ASSERT_TRUE (folder.createDirectory());

    juce::String analysis;
    juce::WavAudioFormat wav;
    const auto& table = factoryPatterns();
    for (size_t i = 0; i < table.size(); ++i)
    {
        const auto& r = table[i];
        const RowReading reading (r);
        const auto played = play (r, reading.totalSamples * 2, (int) sampleRate, true);

        const auto file = folder.getChildFile (juce::String (i).paddedLeft ('0', 2) + " "
                                               + juce::File::createLegalFileName (r.name) + ".wav");
        file.deleteFile();
        std::unique_ptr<juce::OutputStream> stream (file.createOutputStream());
        ASSERT_NE (stream, nullptr) << file.getFullPathName();
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, 2, 24, {}, 0));
        ASSERT_NE (writer, nullptr);
        stream.release();
        writer->writeFromAudioSampleBuffer (played.audio, 0, played.audio.getNumSamples());

        int ons = 0;
        std::set<int> pitches;
        int first = -1;
        for (const auto& e : played.events)
        {
            if (e.velocity == 0)
                continue;
            ++ons;
            pitches.insert (e.note);
            if (first < 0)
                first = e.sample;
        }
        analysis << juce::String (i).paddedLeft ('0', 2) << " " << r.name << " (" << r.category << "): " << ons
                 << " notes in " << juce::String (played.audio.getNumSamples() / sampleRate, 2) << " s, first at sample "
                 << first << ", pitches " << (pitches.empty() ? 0 : *pitches.begin()) << ".."
                 << (pitches.empty() ? 0 : *pitches.rbegin()) << " (" << (int) pitches.size() << " distinct), peak "
                 << juce::String (juce::Decibels::gainToDecibels (played.peak), 1) << " dB"
                 << (played.finite ? "" : ", NOT FINITE") << juce::newLine;
    }
    ASSERT_TRUE (folder.getChildFile ("analysis.txt").replaceWithText (analysis));
    std::cout << analysis;
}
} // namespace brevalon::patternstorage
