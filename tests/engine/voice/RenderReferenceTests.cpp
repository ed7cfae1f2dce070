// The voice engine's output, held against references that an earlier build
// wrote: a table of sounds (the init sound, a heavy sound, unison, every morph,
// every filter model with drive, the per-note effects, the noise types, the sub,
// routes, note handling and the routing graph), each rendered through the
// synthesiser with its notes and parameter moves at fixed samples. Work on the
// speed of the render must not change what is heard: a case whose arithmetic
// did not change must come out bit for bit, every other case within 90 dB of
// its reference.
//
// The waves are synthetic tables made here (so that the references do not
// depend on the wavetable builder), the generators are seeded, and the bus
// outputs are compared as well as the voice output.
//
// The references live in references/voice-renders.dat next to this file. A
// deliberate change of the sound writes them anew:
//   scripts/write-render-references.sh
// (it runs the disabled test below, which replaces the file).

#include "VoiceFixture.h"

#include "engine/modulation/Graph.h"
#include "engine/params/ParameterTables.h"
#include "engine/voice/VoiceDestinations.h"
#include "engine/voice/dsp/FilterModels.h"
#include "engine/voice/dsp/NoiseGenerator.h"
#include "engine/wavetables/WavetableBuilding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>

#ifndef BREVALON_RENDER_REFERENCES
#error "BREVALON_RENDER_REFERENCES must name the folder of the reference renders"
#endif

namespace brevalon::test
{
namespace
{
    constexpr double referenceRate = 48000.0;
    constexpr int busCount = 4;
    // Ten streams in all. Channel ch of bus b is stream 2 + 2 * b + ch, so the right channel of
    // bus 1 is stream 5. The file's mask uses the same numbers as bit positions.
    constexpr int streamCount = 2 + 2 * busCount; // output L, R, then each bus L, R

    //==========================================================================
    // Synthetic waves: four multi-frame tables, made in double precision by
    // direct summation of their partials at every level.
    struct ReferenceTable
    {
        std::vector<float> samples;
        // Its data pointer refers to the samples vector of the same object, so a copy would still
        // point into the original. The tables are therefore built in place as statics and handed
        // out by reference.
        WaveTable table;

        // The callback receives a frame, a harmonic counted from 1 and two outputs for amplitude
        // and phase. It is called anew for every mip level, so it must give the same answer each
        // time for the levels to hold the same sound.
        template <typename Partial>
        ReferenceTable (int frames, bool interpolate, Partial&& partial)
        {
            const auto layout = computeLevelLayout (frames);
            samples.assign (layout.totalFloats, 0.0f);
            std::vector<double> cycle;
            for (int m = 0; m < mipLevelCount; ++m)
            {
                const int length = mipCycleLengths[(size_t) m];
                // The cap of 48 bounds the cost of the direct summation, which grows with
                // harmonics times cycle length. A level whose own limit is lower keeps that limit.
                const int harmonics = std::min (mipHarmonics[(size_t) m], 48);
                cycle.assign ((size_t) length, 0.0);
                for (int f = 0; f < frames; ++f)
                {
                    std::fill (cycle.begin(), cycle.end(), 0.0);
                    for (int h = 1; h <= harmonics; ++h)
                    {
                        double amplitude = 0.0, phase = 0.0;
                        partial (f, h, amplitude, phase);
                        // Skipping a zero partial saves a whole pass over the cycle. In the first
                        // frame of the soft table this drops every harmonic above the third.
                        if (amplitude == 0.0)
                            continue;
                        // The product is evaluated from left to right in double, so h * n / length
                        // is never an integer division. The sum stays in double and is rounded to
                        // float once, when the block is written.
                        for (int n = 0; n < length; ++n)
                            cycle[(size_t) n] += amplitude * std::sin (6.283185307179586 * h * n / length + phase);
                    }
                    // A frame takes length + 2 * guardSamples floats, so frame f starts f such
                    // strides after the offset of its level.
                    float* block = samples.data() + layout.levelOffsets[(size_t) m]
                                   + (size_t) f * (size_t) (length + 2 * guardSamples);
                    // The guard samples on both sides continue the cycle periodically. The double
                    // remainder is needed because % keeps the sign of a negative number: with a
                    // length of 8 and 2 guard samples, j = 0 gives -2, then 6, so the block starts
                    // with the cycle's last two samples, and j = 10 wraps round to sample 0.
                    for (int j = 0; j < length + 2 * guardSamples; ++j)
                        block[j] = (float) cycle[(size_t) (((j - guardSamples) % length + length) % length)];
                }
            }
            table.frames = frames;
            table.data = samples.data();
            table.levelOffsets = layout.levelOffsets;
            table.interpolateFrames = interpolate;
        }
    };

    const ReferenceTable& referenceTable (int index)
    {
        // 0: a saw that darkens over its frames; 1: odd harmonics with a moving
        // width, frames crossfaded; 2: a few low harmonics; 3: seeded phases.
        static const ReferenceTable saw (8, false, [] (int f, int h, double& a, double& p)
                                         {
                                             // The exponent runs from 1.0 in frame 0 to 1.84 in
                                             // frame 7, so the tenth harmonic falls from 0.06 to
                                             // about 0.009.
                                             a = 0.6 / std::pow ((double) h, 1.0 + 0.12 * f);
                                             p = 0.0;
                                         });
        static const ReferenceTable square (8, true, [] (int f, int h, double& a, double& p)
                                            {
                                                // The width is 0.5 - 0.05 * f, from 0.5 down to 0.15
                                                // in frame 7. At 0.5 the even harmonics vanish apart
                                                // from rounding; in frame 1 the second harmonic
                                                // already has an amplitude of about 0.12.
                                                a = std::sin (3.141592653589793 * h * (0.5 - 0.05 * f)) * 0.8 / h;
                                                p = 0.2 * f;
                                            });
        static const ReferenceTable soft (4, false, [] (int f, int h, double& a, double& p)
                                          {
                                              // Frame 0 keeps three harmonics and frame 3 keeps
                                              // six, each falling with the square of its number.
                                              a = h <= f + 3 ? 0.7 / (h * h) : 0.0;
                                              p = 0.5 * h;
                                          });
        static const ReferenceTable seeded (16, false, [] (int f, int h, double& a, double& p)
                                            {
                                                // The arithmetic is unsigned, so overflow wraps in a
                                                // defined way and every run gets the same phases.
                                                // The top 24 bits of the state, divided by 2 to the
                                                // 24th, give a fraction from 0 up to but not
                                                // including 1, which is then scaled to a full turn;
                                                // the low bits of such a generator are the least
                                                // random.
                                                auto state = (uint32_t) (h * 2654435761u + (uint32_t) f * 40503u);
                                                state = state * 1103515245u + 12345u;
                                                a = 0.5 / std::sqrt ((double) h);
                                                p = 6.283185307179586 * (double) (state >> 8) / 16777216.0;
                                            });
        // The mask folds any index into 0 to 3, so slot 4 reads the saw again and no lookup can
        // miss. All four tables are built on the first call, whichever index it asks for.
        switch (index & 3)
        {
            case 1: return square;
            case 2: return soft;
            case 3: return seeded;
            default: return saw;
        }
    }

    // A plain function, because renderCase puts its address into the context. The pointer it
    // returns stays valid for the whole run since the tables are static.
    const WaveTable* referenceLookup (int slot) { return &referenceTable (slot).table; }

    //==========================================================================
    // One case: a patch, its notes and parameter moves at fixed samples, the
    // block size and how long it renders.
    struct Event
    {
        enum Kind
        {
            noteOn,
            noteOff,
            set,
            wheel
        };
        // Counted from the start of the render, not of a block; renderCase turns it into an offset
        // within the block.
        int frame = 0;
        Kind kind = noteOn;
        // A note number for note events, the wheel position for wheel events, unused for parameter
        // moves.
        int note = 60;
        // The velocity for notes and the new parameter value for a move; wheel events leave it
        // unused.
        float value = 1.0f;
        // Only parameter moves use it. The text is not copied, so it must outlive the case, which
        // the string literals used here do.
        const char* id = nullptr;
    };

    struct Case
    {
        // The key under which the reference is stored and found, so it must be unique: with two
        // cases of one name, the later one would overwrite the earlier when the file is read.
        std::string name;
        std::function<void (VoiceFixture&)> setup;
        // These need not be in order, since renderCase sorts a copy. Events at or beyond the frame
        // count are never sent.
        std::vector<Event> events;
        int voices = 4;
        int frames = 1600;
        int blockSize = 128;
        bool perSampleGlobals = false; // a per-sample global movement on position and cutoff
        bool exact = true;             // must match its reference bit for bit (else within 90 dB)
    };

    Event on (int frame, int note, float velocity = 0.8f) { return { frame, Event::noteOn, note, velocity, nullptr }; }
    Event off (int frame, int note) { return { frame, Event::noteOff, note, 0.5f, nullptr }; }
    Event change (int frame, const char* id, float value) { return { frame, Event::set, 0, value, id }; }
    // The wheel position travels in the note field because that is the integer one. The MIDI range
    // is 0 to 16383 with the centre at 8192, so 12000 bends up and 2000 bends down.
    Event wheel (int frame, int value) { return { frame, Event::wheel, value, 0.0f, nullptr }; }

    // A note held and released.
    std::vector<Event> oneNote (int note = 57, int offAt = 1100) { return { on (0, note), off (offAt, note) }; }

    // A patch that sounds at once: the oscillator envelopes open fast and
    // sustain, release within the render.
    void quickEnvelopes (VoiceFixture& fx)
    {
        // The values go to all three oscillators and filters whether or not they are on, so a case
        // can switch on another one later in its setup and get the same short envelopes.
        for (const char* o : { "osc1", "osc2", "osc3" })
        {
            const juce::String p (o);
            fx.set (p + "-amp-attack", 0.05f);
            fx.set (p + "-amp-decay", 0.2f);
            fx.set (p + "-amp-sustain", 0.7f);
            fx.set (p + "-amp-release", 0.15f);
        }
        for (const char* f : { "filter", "filter2", "filter3" })
        {
            const juce::String p (f);
            fx.set (p + "-attack", 0.1f);
            fx.set (p + "-decay", 0.2f);
            fx.set (p + "-sustain", 0.4f);
            fx.set (p + "-release", 0.2f);
        }
    }

    // The heavy sound of the benchmarks: three oscillators of eight copies,
    // three filters with drive and character at 4x oversampling.
    void heavySound (VoiceFixture& fx)
    {
        for (const char* o : { "osc1", "osc2", "osc3" })
        {
            fx.set (juce::String (o) + "-on", 1.0f);
            fx.set (juce::String (o) + "-unison", 1.0f);
        }
        for (const char* f : { "filter", "filter2", "filter3" })
        {
            fx.set (juce::String (f) + "-on", 1.0f);
            fx.set (juce::String (f) + "-drive", 0.6f);
            fx.set (juce::String (f) + "-character", 0.4f);
        }
        // The first filter's cutoff has the bare id "cutoff", unlike the other two, so the three
        // are set outside the loop.
        fx.set ("cutoff", 0.7f);
        fx.set ("filter2-cutoff", 0.7f);
        fx.set ("filter3-cutoff", 0.7f);
        fx.setChoice ("oversampling", 2, 3);
    }

    // One oscillator through filter 1 (the default routing graph).
    void filteredOscillator (VoiceFixture& fx, int wave)
    {
        fx.soloOscillator (0, wave);
        quickEnvelopes (fx);
        fx.set ("osc1-level", 0.8f);
        fx.set ("osc1-unison", 0.2f);
        fx.set ("osc1-spread", 0.3f);
        fx.set ("osc1-width", 0.8f);
        fx.set ("filter-on", 1.0f);
        fx.set ("route-osc1-f1", 1.0f);
    }

    // Parameter k of an effect type at a spread of values that makes it audible.
    float effectValue (int type, int k) { return 0.25f + 0.5f * (float) std::fmod ((k + 1) * 0.618034 + type * 0.1, 1.0); }

    // Sets the three selected waves.
    void selectedWavesOf (VoiceFixture& fx, std::array<int, 3> waves)
    {
        // renderCase stores waves 0, 1 and 2 before it runs the setup, so what a setup stores here
        // is what the case plays.
        for (size_t o = 0; o < 3; ++o)
            fx.selectedWaves[o].store (waves[o]);
    }

    // Both tests use this list: one renders it to compare, the other to write the file. Cases are
    // looked up by name, so their order is free, but a new or renamed case, or one with another
    // frame count, fails until the references are written again.
    std::vector<Case> referenceCases()
    {
        std::vector<Case> cases;
        const auto add = [&cases] (Case c) { cases.push_back (std::move (c)); };
        // The onsets at 40 and 97 fall inside blocks of 128, so starting a note in mid-block is
        // covered. The last release, at 1250, leaves 350 of the default 1600 frames for its tail.
        const std::vector<Event> chord { on (0, 48), on (40, 55, 0.6f), on (97, 64, 1.0f), off (900, 55), off (1200, 48),
                                         off (1250, 64) };

        // The product's init sound, a chord of three notes.
        add ({ "init", [] (VoiceFixture&) {}, chord });
        // Only 700 frames are rendered, so the releases from 900 on are never reached and the
        // three notes stay held to the end.
        add ({ "init-one-sample-blocks", [] (VoiceFixture&) {}, chord, 4, 700, 1 });
        // Blocks of 37 put the same events at other offsets: the note at 40 becomes sample 3 of
        // the second block, and the one at 97 sample 23 of the third. The last block has only 9
        // samples, since 43 * 37 is 1591.
        add ({ "init-odd-blocks", [] (VoiceFixture&) {}, chord, 4, 1600, 37 });
        add ({ "init-eight-unison", [] (VoiceFixture& fx) { fx.set ("osc1-unison", 1.0f); }, chord });
        add ({ "init-stacked-unison", [] (VoiceFixture& fx)
               {
                   fx.set ("osc1-unison", 0.5f);
                   fx.set ("unison-voices", 0.4f);
                   fx.set ("unison-detune", 0.6f);
               },
               chord });
        // Sounds through the saturators of the filters: their antiderivatives take
        // the inline exponential and logarithm, which differ from the library's
        // in the last bits (far below 90 dB).
        const auto throughSaturators = [] (Case c)
        {
            // Only the flag changes, so the case still has to stay within the 90 dB bound that the
            // test applies to every case.
            c.exact = false;
            return c;
        };
        add (throughSaturators ({ "heavy", heavySound, { on (0, 45), on (3, 57), off (1000, 45), off (1300, 57) } }));
        add (throughSaturators ({ "heavy-sixteen-notes", heavySound,
               [] {
                   // The sixteen notes start 5 samples apart, at 0 to 75, and so all fall inside
                   // the first block of 256. They run from note 36 to 81 with velocities from 0.5
                   // to 0.95, and are released from 700 to 1000 in the same order. With sixteen
                   // voices each note can have its own.
                   std::vector<Event> e;
                   for (int i = 0; i < 16; ++i)
                       e.push_back (on (i * 5, 36 + i * 3, 0.5f + 0.03f * (float) i));
                   for (int i = 0; i < 16; ++i)
                       e.push_back (off (700 + i * 20, 36 + i * 3));
                   return e;
               }(),
               16, 1200, 256 }));

        // Every morph, on three copies, oversampled as it needs (up to 8x).
        for (int m = 0; m < 19; ++m)
            add ({ "morph-" + std::to_string (m), [m] (VoiceFixture& fx)
                   {
                       // The morph number is captured by value because the setup runs long after
                       // the loop has ended. The wave cycles through the four tables, so morph 4
                       // plays the saw again.
                       fx.soloOscillator (0, m & 3);
                       quickEnvelopes (fx);
                       fx.set ("osc1-unison", 0.3f);
                       fx.set ("osc1-spread", 0.25f);
                       fx.set ("osc1-width", 0.7f);
                       // The 19 is the number of choices and has to agree with the loop's bound,
                       // so that m selects exactly choice m.
                       fx.setChoice ("osc1-morph-type", m, 19);
                       fx.set ("osc1-morph-amount", 0.6f);
                       fx.set ("osc1-morph-rate", 0.45f);
                       fx.set ("osc1-morph-width", 0.5f);
                       fx.set ("osc1-position", 0.4f);
                       fx.setChoice ("morph-quality", 3, 4);
                   },
                   { on (0, 45), on (60, 69, 0.7f), change (700, "osc1-morph-amount", 0.9f), off (1100, 45),
                     off (1150, 69) } });

        // Every filter model with drive and character, the slopes and the
        // oversampling choices taken in turn.
        for (int model = 0; model < filterModelCount; ++model)
            add (throughSaturators ({ "filter-" + std::to_string (model), [model] (VoiceFixture& fx)
                   {
                       filteredOscillator (fx, model % 2 == 0 ? 0 : 3);
                       fx.setChoice ("filter-type", model, filterModelCount);
                       // Slope, oversampling and wave follow from the model number, so each model
                       // is tested with one combination and not with all of them. Model 7, for
                       // example, gets slope 3, oversampling choice 1 and wave 3.
                       fx.setChoice ("filter-slope", model % 4, 4);
                       fx.setChoice ("oversampling", model % 3, 3);
                       fx.set ("filter-drive", 0.6f);
                       fx.set ("filter-character", 0.4f);
                       fx.set ("res", 0.55f);
                       fx.set ("cutoff", 0.5f);
                       fx.set ("filter-env", 0.7f);
                       fx.set ("filter-amount", 0.6f);
                       fx.set ("filter-key", 0.7f);
                   },
                   { on (0, 50), on (30, 62, 0.5f), change (800, "cutoff", 0.62f), off (1100, 50), off (1100, 62) } }));

        // The per-note effects, one type per case, then two in one list.
        for (const int type : { notefx::drive, notefx::crush, notefx::ruin, notefx::ring, notefx::reson, notefx::shift,
                                notefx::string, notefx::vowel, notefx::sub, notefx::punch, notefx::drift })
            add ({ "note-effect-" + std::to_string (type), [type] (VoiceFixture& fx)
                   {
                       fx.soloOscillator (0, 0);
                       quickEnvelopes (fx);
                       fx.set ("osc1-level", 0.7f);
                       // effectValue spreads the settings between 0.25 and 0.75. For type 10 and k
                       // = 0 the sum is 1.618, its fraction 0.618 and the value about 0.56. The
                       // result depends only on type and k, so it is the same in every build.
                       for (int k = 0; k < fxrack::parameterCount (type); ++k)
                           fx.setFxParameter (0, type, k, effectValue (type, k));
                       // The list names slot 0, the slot the parameters above were set for. The
                       // notes end at 1000 of 2000 frames, which leaves half the render for what
                       // the effect does after the release.
                       fx.setNoteFxList ({ { 0, type } });
                   },
                   { on (0, 52), on (200, 64, 0.6f), off (1000, 52), off (1000, 64) }, 4, 2000 });
        add ({ "note-effects-in-a-row", [] (VoiceFixture& fx)
               {
                   fx.soloOscillator (0, 1);
                   quickEnvelopes (fx);
                   for (int k = 0; k < fxrack::parameterCount (notefx::string); ++k)
                       fx.setFxParameter (0, notefx::string, k, effectValue (notefx::string, k));
                   for (int k = 0; k < fxrack::parameterCount (notefx::drive); ++k)
                       fx.setFxParameter (4, notefx::drive, k, effectValue (notefx::drive, k));
                   // Slots 0 and 4 leave a gap between them, so the case also covers a list whose
                   // slots are not consecutive. Each effect's parameters were set under its own
                   // slot.
                   fx.setNoteFxList ({ { 0, notefx::string }, { 4, notefx::drive } });
               },
               oneNote (48, 1200), 4, 2000 });

        // The noise types (none of them one-shot), three sources at a time.
        for (int first = 0; first < noiseTypeCount; first += 3)
            add ({ "noise-" + std::to_string (first), [first] (VoiceFixture& fx)
                   {
                       fx.soloOscillator (0, 0);
                       // The oscillator is silenced by its level so that the noise sources are
                       // what is compared.
                       fx.set ("osc1-level", 0.0f);
                       const char* prefixes[] { "noise", "noise2", "noise3" };
                       for (int n = 0; n < 3; ++n)
                       {
                           const juce::String p (prefixes[n]);
                           fx.set (p + "-on", 1.0f);
                           fx.set (p + "-level", 0.5f + 0.1f * (float) n);
                           // The last case may run past the final type, and the clamp then repeats
                           // it. With seven types, first = 6 would play type 6 on all three
                           // sources.
                           fx.setChoice (p + "-type", std::min (first + n, noiseTypeCount - 1), noiseTypeCount);
                           fx.set (p + "-width", 0.3f * (float) n);
                           fx.set (p + "-freq", 0.4f + 0.1f * (float) n);
                           fx.set (p + "-rate", 0.5f + 0.1f * (float) n);
                           fx.set (p + "-oneshot", 0.0f);
                           fx.set (p + "-amp-attack", 0.0f);
                           fx.set (p + "-amp-decay", 0.35f);
                           fx.set (p + "-amp-sustain", 0.8f);
                           fx.set (p + "-amp-release", 0.2f);
                       }
                       fx.set ("filter-on", 1.0f);
                       // Only the second source gets a route to filter 1 here, so one render
                       // covers noise with and without this setting.
                       fx.set ("route-noise2-f1", 0.6f);
                   },
                   oneNote (60, 1100) });

        // The sub: each wave, with copies, drift and width.
        for (int wave = 0; wave < 6; ++wave)
            add ({ "sub-" + std::to_string (wave), [wave] (VoiceFixture& fx)
                   {
                       fx.soloOscillator (0, 0);
                       fx.set ("osc1-level", 0.3f);
                       fx.set ("sub-on", 1.0f);
                       fx.set ("sub-level", 0.7f);
                       fx.setChoice ("sub-wave", wave, 6);
                       // Octave, copies and start mode are derived from the wave number to vary
                       // them without more cases. Wave 3 gets octave choice 0, no copies and start
                       // choice 1. The move at 600 then raises the copies to full for every wave
                       // while the note sounds.
                       fx.setChoice ("sub-octave", wave % 3, 5);
                       fx.set ("sub-unison", wave % 2 == 0 ? 0.6f : 0.0f);
                       fx.set ("sub-spread", 0.5f);
                       fx.set ("sub-drift", 0.4f);
                       fx.set ("sub-width", 0.8f);
                       fx.set ("sub-amp-release", 0.1f);
                       fx.setChoice ("sub-start", wave % 2, 2);
                   },
                   { on (0, 60), wheel (400, 12000), change (600, "sub-unison", 1.0f), off (1100, 60) } });

        // Unison start modes, jitter, random detune and the spread curves.
        for (int start = 0; start < 3; ++start)
            add ({ "unison-start-" + std::to_string (start), [start] (VoiceFixture& fx)
                   {
                       fx.soloOscillator (0, 1);
                       quickEnvelopes (fx);
                       fx.set ("osc1-unison", 0.8f);
                       fx.set ("osc1-spread", 0.4f);
                       fx.set ("osc1-width", 1.0f);
                       // Start mode and curve share one index, so three cases cover each choice of
                       // both, but only in matching pairs.
                       fx.setChoice ("osc1-start", start, 3);
                       fx.set ("osc1-jitter", 0.3f);
                       fx.set ("osc1-unison-random", 0.4f);
                       fx.setChoice ("osc1-curve", start, 3);
                       fx.set ("unison-voices", 0.25f);
                       fx.set ("unison-detune", 0.5f);
                       fx.set ("unison-width", 0.7f);
                   },
                   { on (0, 43), change (500, "osc1-unison", 1.0f), off (1100, 43) } });

        // Oscillators reading each other: phase and amplitude cross-modulation,
        // hard sync, the ring, pitch envelopes, glide and the wheel.
        add ({ "cross-phase", [] (VoiceFixture& fx)
               {
                   fx.soloOscillator (0, 0);
                   quickEnvelopes (fx);
                   fx.set ("osc2-on", 1.0f);
                   fx.set ("osc2-level", 0.6f);
                   fx.set ("osc2-pitch", 0.53f);
                   // This comes after soloOscillator, which is also given a wave, so the three
                   // waves stored last are the ones in force.
                   selectedWavesOf (fx, { 0, 1, 2 });
                   fx.setChoice ("osc1-xmod-source", 1, 3);
                   fx.set ("osc1-xmod-depth", 0.5f);
                   fx.setChoice ("osc2-xmod-source", 2, 3);
                   fx.set ("osc2-xmod-depth", 0.3f);
               },
               oneNote (50) });
        add ({ "cross-amplitude", [] (VoiceFixture& fx)
               {
                   fx.soloOscillator (0, 1);
                   quickEnvelopes (fx);
                   // The third oscillator is off but still gets a pitch, so the case pins down the
                   // render with an oscillator that is tuned but not itself switched on. The hard
                   // sync case does the same with the first oscillator.
                   fx.set ("osc3-on", 0.0f);
                   fx.set ("osc3-pitch", 0.56f);
                   fx.setChoice ("osc1-xmod-source", 2, 3);
                   fx.set ("osc1-xmod-depth", 0.7f);
                   fx.set ("osc1-xmod-dest", 1.0f);
               },
               oneNote (50) });
        add ({ "hard-sync", [] (VoiceFixture& fx)
               {
                   fx.soloOscillator (1, 1);
                   quickEnvelopes (fx);
                   fx.set ("osc1-on", 0.0f);
                   fx.set ("osc1-unison", 0.3f);
                   fx.set ("osc1-spread", 0.3f);
                   fx.set ("osc2-pitch", 0.58f);
                   fx.set ("osc2-unison", 0.3f);
                   fx.set ("osc2-spread", 0.3f);
                   fx.set ("osc2-hard-sync", 1.0f);
                   fx.set ("unison-voices", 0.2f);
               },
               oneNote (40) });
        add ({ "ring", [] (VoiceFixture& fx)
               {
                   fx.soloOscillator (0, 0);
                   quickEnvelopes (fx);
                   fx.set ("osc2-on", 1.0f);
                   fx.set ("osc2-level", 0.8f);
                   fx.set ("osc2-pitch", 0.55f);
                   fx.set ("ring-level", 0.6f);
                   fx.set ("osc3-on", 1.0f);
                   fx.set ("osc3-level", 0.4f);
               },
               { on (0, 55), change (600, "ring-level", 0.9f), off (1100, 55) } });
        add ({ "pitch-envelopes", [] (VoiceFixture& fx)
               {
                   fx.soloOscillator (0, 1);
                   quickEnvelopes (fx);
                   // The envelope depths of the two oscillators are 0.9 and 0.2, so their pitches
                   // move by different amounts, and the downward wheel move at 300 comes on top
                   // while the note is held.
                   fx.set ("osc1-pitch-env", 0.9f);
                   fx.set ("osc1-pitch-env-attack", 0.1f);
                   fx.set ("osc1-pitch-env-decay", 0.3f);
                   fx.set ("osc2-on", 1.0f);
                   fx.set ("osc2-level", 0.5f);
                   fx.set ("osc2-pitch-env", 0.2f);
               },
               { on (0, 50), wheel (300, 2000), off (1100, 50) } });
        add ({ "glide-legato", [] (VoiceFixture& fx)
               {
                   fx.soloOscillator (0, 1);
                   quickEnvelopes (fx);
                   fx.set ("porta-amount", 0.35f);
                   fx.set ("porta-always", 1.0f);
                   fx.setChoice ("porta-curve", 2, 3);
                   // The modes are set on the synthesiser directly and need no resetting, because
                   // each case has its own fixture. Each new note in the events starts while an
                   // earlier one is held, and 60 is released at 900 with 55 still down, so the
                   // line is connected throughout.
                   fx.synth.monoMode = true;
                   fx.synth.legatoMode = true;
               },
               { on (0, 48), on (300, 60), off (500, 48), on (700, 55), off (900, 60), off (1200, 55) }, 2 });
        add ({ "phase-offset-and-fixed", [] (VoiceFixture& fx)
               {
                   fx.soloOscillator (0, 2);
                   quickEnvelopes (fx);
                   fx.set ("osc1-unison", 0.3f);
                   fx.set ("osc1-phase", 0.3f);
                   fx.set ("osc2-on", 1.0f);
                   fx.set ("osc2-level", 0.5f);
                   fx.set ("osc2-fixed", 1.0f);
                   fx.set ("osc2-pitch", 0.45f);
                   fx.set ("osc1-polarity", 1.0f);
               },
               { on (0, 60), change (500, "osc1-phase", 0.7f), off (1100, 60) } });

        // The oscillator output stage: split, tone filter and pan.
        add ({ "output-stage", [] (VoiceFixture& fx)
               {
                   fx.soloOscillator (0, 3);
                   quickEnvelopes (fx);
                   // Only the first oscillator is split; both have the tone filter and a pan, at
                   // different settings, so mixing up the two oscillators' stages would show.
                   fx.set ("osc1-split", 0.7f);
                   fx.set ("osc1-filter-mix", 0.8f);
                   fx.set ("osc1-filter-cutoff", 0.5f);
                   fx.set ("osc1-pan", 0.3f);
                   fx.set ("osc2-on", 1.0f);
                   fx.set ("osc2-level", 0.6f);
                   fx.set ("osc2-pan", 0.8f);
                   fx.set ("osc2-filter-mix", 0.4f);
               },
               { on (0, 48), change (700, "osc1-pan", 0.6f), off (1100, 48) } });

        // Modulation: envelope routes with and without a via, trackers, the
        // note-random value, the sample-and-hold generators and a per-sample
        // global movement.
        add ({ "envelope-routes", [] (VoiceFixture& fx)
               {
                   filteredOscillator (fx, 1);
                   fx.set ("modenv1-attack", 0.1f);
                   fx.set ("modenv1-decay", 0.3f);
                   fx.set ("modenv1-sustain", 0.3f);
                   fx.set ("modenv2-attack", 0.2f);
                   // The four routes go to four different destinations, cutoff, position, pan and
                   // pitch, so none of them adds to another's target.
                   fx.setEnvelopeRoutes ({ EnvelopeRoute { 0, voicedest::filterCutoff (0), 0.4f, 0.0f, 1.0f, 0.5f, 1, -1 },
                                           EnvelopeRoute { 1, voicedest::oscPosition (0), 0.6f, 0.1f, 0.9f, 0.7f, 0, 0 },
                                           EnvelopeRoute { 14, voicedest::oscPan (0), -0.3f, 0.0f, 1.0f, 0.5f, 1, -1 },
                                           EnvelopeRoute { 8, voicedest::pitch, 0.02f, 0.0f, 1.0f, 0.5f, 1, -1 } });
               },
               oneNote (52) });
        add ({ "tracker-and-random-routes", [] (VoiceFixture& fx)
               {
                   filteredOscillator (fx, 3);
                   fx.setChoice ("track1-source", 1, 5);
                   fx.setTrackerRoutes ({ TrackerRoute { 0, voicedest::oscPosition (0), 0.5f, 0.0f, 1.0f, 0.5f, 0, 1 },
                                          TrackerRoute { 4, voicedest::filterRes (0), 0.3f, 0.2f, 0.8f, 0.3f, 1, 0 } });
                   // Generators 0 and 3 are filled because the random routes below name these two
                   // numbers. The setup writes them straight into the fixture's context.
                   fx.context.sampleHolds[0] = SampleHoldSettings { 1, 200.0f, 0.05f, 0 };
                   fx.context.sampleHolds[3] = SampleHoldSettings { 1, 90.0f, 1.0f, 4 };
                   fx.setRandomRoutes ({ RandomRoute { 0, voicedest::filterCutoff (0), 0.2f, 0.0f, 1.0f, 0.5f, 1, 1 },
                                         RandomRoute { 3, voicedest::oscLevel (0), 0.2f, 0.0f, 1.0f, 0.5f, 0, 1 } });
               },
               { on (0, 52), on (50, 64, 0.4f), off (1100, 52), off (1100, 64) } });
        {
            // Built as a named object so that the flag can be set by name. In a braced list, the
            // voice count, frame count and block size would have to be repeated before it.
            Case c { "per-sample-globals", [] (VoiceFixture& fx) { filteredOscillator (fx, 0); }, oneNote (57) };
            c.perSampleGlobals = true;
            add (c);
        }

        // Note handling: stealing at a small limit, a continued note without
        // retrigger, a velocity curve and transposition.
        add ({ "stealing", [] (VoiceFixture& fx)
               {
                   fx.soloOscillator (0, 1);
                   quickEnvelopes (fx);
                   // Six voices are available but two notes may sound. No note is released before
                   // 900, so the third at 300 and the fourth at 500 both exceed the limit. The
                   // releases at 900 include notes that may already have been stolen.
                   fx.synth.voiceLimit = 2;
               },
               { on (0, 48), on (100, 52), on (300, 55), on (500, 59), off (900, 48), off (900, 52), off (900, 55),
                 off (900, 59) },
               6 });
        add ({ "no-retrigger", [] (VoiceFixture& fx)
               {
                   fx.soloOscillator (0, 0);
                   quickEnvelopes (fx);
                   // The same key returns at 420, only 20 samples after its release at 400, so the
                   // second note meets the first one's tail. The lower velocity of 0.3 makes a
                   // difference between continuing and starting anew visible.
                   fx.set ("voice-retrigger", 0.0f);
                   fx.set ("velocity-curve", 0.8f);
                   fx.set ("semitones", 0.56f);
               },
               { on (0, 60), off (400, 60), on (420, 60, 0.3f), off (1100, 60) } });

        // Routing: filters in series with feedback, filter outputs onto the
        // buses, sends, and the voice's stereo stage.
        add ({ "graph-feedback-and-buses", [] (VoiceFixture& fx)
               {
                   filteredOscillator (fx, 1);
                   fx.set ("filter2-on", 1.0f);
                   fx.set ("filter3-on", 1.0f);
                   fx.setChoice ("filter2-type", 2, filterModelCount);
                   fx.setChoice ("filter3-type", 9, filterModelCount);
                   fx.set ("filter2-cutoff", 0.45f);
                   fx.set ("filter3-cutoff", 0.55f);
                   fx.set ("filter3-res", 0.4f);
                   fx.set ("filter1-fx-send-a", 0.4f);
                   fx.set ("osc1-fx-send-b", 0.3f);
                   fx.set ("route-osc1-f2", 0.3f);
                   using M = Graph::Module;
                   Graph graph;
                   graph.add (M::osc1, M::filter1);
                   graph.add (M::osc1, M::filter2);
                   graph.add (M::osc1, M::masterFilter);
                   graph.add (M::filter1, M::filter3);
                   graph.add (M::filter3, M::fxSeries);
                   graph.add (M::filter2, M::fxLaneA);
                   graph.add (M::filter2, M::output);
                   // With the edge from filter1 to filter3 above, this closes the loop. Oscillator
                   // 1 also goes straight to the master filter and filter2 to lane A and the
                   // output, so several streams carry signal in one case.
                   graph.add (M::filter3, M::filter1, 0.4f);
                   fx.publishGraph (graph);
               },
               oneNote (45) });
        add ({ "stereo-stage", [] (VoiceFixture& fx)
               {
                   fx.soloOscillator (0, 3);
                   quickEnvelopes (fx);
                   fx.set ("osc1-unison", 0.5f);
                   fx.set ("osc1-width", 1.0f);
                   fx.set ("osc1-spread", 0.3f);
                   fx.set ("voice-stereo-width", 0.8f);
                   fx.set ("voice-stereo-balance", 0.35f);
                   fx.set ("voice-stereo-decorrelation", 0.6f);
               },
               oneNote (50) });
        return cases;
    }

    //==========================================================================
    using Streams = std::array<std::vector<float>, streamCount>;

    // Renders a case as the processor drives the synthesiser: note events inside
    // the blocks at their own samples, parameter moves between blocks.
    Streams renderCase (const Case& c)
    {
        // A fresh fixture for each case keeps voices, parameters and generators of one case from
        // reaching the next, so a case renders the same alone or in the full list.
        VoiceFixture fx (c.voices, referenceRate);
        fx.context.waveTableLookup = &referenceLookup;
        // By default JUCE does not split a block into very short pieces, which moves events that
        // lie close together. A minimum of one sample lets two notes 3 samples apart, as in the
        // heavy case, start at their own samples.
        fx.synth.setMinimumRenderingSubdivisionSize (1, false);
        // Stored before the setup so that a case can choose other waves.
        for (size_t o = 0; o < 3; ++o)
            fx.selectedWaves[o].store ((int) o);
        c.setup (fx);
        // A setup that published its own routing keeps it; the default is only for cases that left
        // the graph unset.
        if (fx.context.graph == nullptr)
            fx.publishDefaultGraph();

        // A per-sample global movement: rows for position and cutoff of filter 1.
        std::vector<float> position ((size_t) c.blockSize), cutoff ((size_t) c.blockSize);
        // One row pointer per destination, null where nothing moves. The two rows set below are
        // refilled before each block and hold the current block only.
        std::vector<const float*> rows ((size_t) voiceDestinationCount, nullptr);
        PerSampleModulation table;
        if (c.perSampleGlobals)
        {
            rows[(size_t) voicedest::oscPosition (0)] = position.data();
            rows[(size_t) voicedest::filterCutoff (0)] = cutoff.data();
            table = PerSampleModulation { voiceDestinationCount, c.blockSize, rows.data() };
            fx.context.perSampleModulation = &table;
            fx.setGlobal (voicedest::oscPosition (0), 0.05f);
            fx.setGlobal (voicedest::filterCutoff (0), -0.05f);
        }

        juce::AudioBuffer<float> output (2, c.frames);
        std::array<juce::AudioBuffer<float>, busCount> buses;
        output.clear();
        for (auto& bus : buses)
        {
            bus.setSize (2, c.frames);
            bus.clear();
        }

        std::array<juce::AudioBuffer<float>, busCount> busViews;
        // The index of the first event not yet applied or sent. Everything before it is done, so
        // no event is handled twice.
        size_t next = 0;
        auto events = c.events;
        // The sort must be stable: several cases have events at the same sample, such as two
        // releases at 1100, and these have to reach the synthesiser in the order of the list on
        // every platform.
        std::stable_sort (events.begin(), events.end(), [] (const Event& a, const Event& b) { return a.frame < b.frame; });
        // The loop has no step of its own. start moves to end at the bottom, and end is always at
        // least start + 1, so it finishes.
        for (int start = 0; start < c.frames;)
        {
            // Parameter moves apply between blocks: a block ends at the next one.
            while (next < events.size() && events[next].kind == Event::set && events[next].frame <= start)
            {
                fx.set (events[next].id, events[next].value);
                ++next;
            }
            int end = std::min (start + c.blockSize, c.frames);
            juce::MidiBuffer midi;
            size_t k = next;
            for (; k < events.size() && events[k].frame < end; ++k)
            {
                const auto& e = events[k];
                if (e.kind == Event::set)
                {
                    // The block is cut short so that the move takes effect at its own sample. With
                    // blocks of 128 and a move at 700, the block from 640 ends at 700, the loop
                    // above applies the move, and the next block runs from 700 to 828. If a note
                    // at the block's very first sample precedes the move in the list, the cut
                    // would give an empty block, so one sample is rendered first.
                    end = std::max (e.frame, start + 1);
                    break;
                }
                // After such a one-sample block, a further event of the same frame lies just
                // before the new start; it is sent at offset 0 instead of a negative one.
                const int offset = std::max (e.frame - start, 0);
                if (e.kind == Event::noteOn)
                    midi.addEvent (juce::MidiMessage::noteOn (1, e.note, e.value), offset);
                else if (e.kind == Event::noteOff)
                    midi.addEvent (juce::MidiMessage::noteOff (1, e.note, e.value), offset);
                else
                    midi.addEvent (juce::MidiMessage::pitchWheel (1, e.note), offset);
            }
            // A move that ended the block is not consumed here, so the next pass finds it first
            // and applies it.
            next = k;
            const int n = end - start;

            if (c.perSampleGlobals)
                for (int i = 0; i < n; ++i)
                {
                    // Time is taken from the absolute frame, so the 7 Hz and 11 Hz movements run
                    // on smoothly across blocks of any length.
                    const double t = (double) (start + i) / referenceRate;
                    position[(size_t) i] = (float) (0.3 * std::sin (6.283185307179586 * 7.0 * t));
                    cutoff[(size_t) i] = (float) (0.2 * std::sin (6.283185307179586 * 11.0 * t));
                }

            // Each view owns no samples; it refers to frames start to end of the full bus buffer.
            // Sample 0 of a view is therefore frame start, in line with the output block below,
            // and what the voices add lands in its final place.
            for (size_t b = 0; b < busViews.size(); ++b)
                busViews[b] = juce::AudioBuffer<float> (buses[b].getArrayOfWritePointers(), 2, start, n);
            // This assignment fixes which streams belong to which bus: master filter 2 and 3,
            // direct output 4 and 5, lane A 6 and 7, lane B 8 and 9. Another order would no longer
            // fit the stored references.
            fx.context.buses.masterFilter = &busViews[0];
            fx.context.buses.directOut = &busViews[1];
            fx.context.buses.laneA = &busViews[2];
            fx.context.buses.laneB = &busViews[3];
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, n);
            fx.synth.renderNextBlock (block, midi, 0, n);
            start = end;
        }
        // The views and the modulation table are locals destroyed before the fixture, so the
        // context must let go of them here.
        fx.context.buses = VoiceBusBuffers {};
        fx.context.perSampleModulation = nullptr;

        Streams streams;
        for (int ch = 0; ch < 2; ++ch)
            streams[(size_t) ch].assign (output.getReadPointer (ch), output.getReadPointer (ch) + c.frames);
        for (size_t b = 0; b < buses.size(); ++b)
            for (int ch = 0; ch < 2; ++ch)
                streams[2 + 2 * b + (size_t) ch].assign (buses[b].getReadPointer (ch), buses[b].getReadPointer (ch) + c.frames);
        return streams;
    }

    //==========================================================================
    // The reference file: "BVRR", a version, the case count, then per case its
    // name, frame count, a mask of the streams that are not silent and those
    // streams' floats (little-endian), the whole compressed with zlib.
    constexpr int fileVersion = 1;

    // The folder comes from the build as a macro, so the test does not depend on the working
    // directory.
    juce::File referenceFile() { return juce::File (BREVALON_RENDER_REFERENCES).getChildFile ("voice-renders.dat"); }

    struct Reference
    {
        int frames = 0;
        Streams streams;
    };

    // Returns an empty map if the file cannot be opened or its header does not fit, which the test
    // reports as missing references. The fields are read in exactly the order writeReferences puts
    // them down, so the two have to change together, along with the version.
    std::map<std::string, Reference> readReferences()
    {
        std::map<std::string, Reference> references;
        juce::FileInputStream file (referenceFile());
        if (! file.openedOk())
            return references;
        juce::GZIPDecompressorInputStream in (file);
        char magic[4] {};
        // The conditions stop at the first failure, so the version is only read once the four
        // letters match.
        if (in.read (magic, 4) != 4 || std::memcmp (magic, "BVRR", 4) != 0 || in.readInt() != fileVersion)
            return references;
        const int count = in.readInt();
        for (int i = 0; i < count && ! in.isExhausted(); ++i)
        {
            const auto name = in.readString().toStdString();
            auto& r = references[name];
            r.frames = in.readInt();
            const int mask = in.readInt();
            for (int s = 0; s < streamCount; ++s)
            {
                auto& stream = r.streams[(size_t) s];
                // Streams left out of the file are filled with zeros here, so the comparison can
                // treat all ten alike and signal on a bus that was silent before counts as a
                // difference.
                stream.assign ((size_t) r.frames, 0.0f);
                // Bit s stands for stream s. A case heard only on the voice output has the mask 3,
                // and just two blocks of floats follow.
                if ((mask & (1 << s)) != 0)
                    in.read (stream.data(), r.frames * (int) sizeof (float));
            }
        }
        return references;
    }

    // All cases are rendered and collected in memory before the old file is touched, so a run that
    // stops during rendering leaves the existing references in place.
    bool writeReferences (const std::vector<Case>& cases)
    {
        juce::MemoryOutputStream raw;
        raw.write ("BVRR", 4);
        raw.writeInt (fileVersion);
        raw.writeInt ((int) cases.size());
        for (const auto& c : cases)
        {
            const auto streams = renderCase (c);
            raw.writeString (c.name);
            raw.writeInt (c.frames);
            // The mask goes ahead of the floats because the reader needs it to know which streams
            // follow. It is found by looking for the first sample that is not zero.
            int mask = 0;
            for (int s = 0; s < streamCount; ++s)
                for (float v : streams[(size_t) s])
                    if (v != 0.0f)
                    {
                        mask |= 1 << s;
                        break;
                    }
            raw.writeInt (mask);
            for (int s = 0; s < streamCount; ++s)
                if ((mask & (1 << s)) != 0)
                    raw.write (streams[(size_t) s].data(), streams[(size_t) s].size() * sizeof (float));
        }

        const auto file = referenceFile();
        file.getParentDirectory().createDirectory();
        // A JUCE file output stream appends to a file that exists, so the old one has to go first;
        // otherwise the new data would follow the old, which the reader would find first.
        file.deleteFile();
        juce::FileOutputStream out (file);
        if (! out.openedOk())
            return false;
        // Declared after the file stream and so destroyed before it, which lets the compressor
        // write out its remaining data while the file is still open.
        juce::GZIPCompressorOutputStream zipped (out, 9);
        return zipped.write (raw.getData(), raw.getDataSize());
    }
} // namespace

TEST (RenderReferences, EverySoundMatchesTheReferenceOfTheEarlierBuild)
{
    const auto references = readReferences();
    ASSERT_FALSE (references.empty()) << "no references at " << referenceFile().getFullPathName()
                                      << "; write them with scripts/write-render-references.sh";

    for (const auto& c : referenceCases())
    {
        SCOPED_TRACE (c.name);
        const auto found = references.find (c.name);
        // An ASSERT leaves the whole test, so a missing case hides the results of those after it.
        // The EXPECT checks further down let the loop go on and report every case that differs.
        ASSERT_NE (found, references.end()) << "no reference for this case; write the references anew";
        // The loops below run over the stored length and index the new render with it, so the two
        // lengths must agree first.
        ASSERT_EQ (found->second.frames, c.frames);

        const auto streams = renderCase (c);
        // Both sums run over all ten streams, so the bound is relative to the energy of the whole
        // case. A small error on a quiet bus is weighed against the loudest streams, not against
        // that bus.
        double signal = 0.0, difference = 0.0;
        bool identical = true;
        for (int s = 0; s < streamCount; ++s)
        {
            const auto& want = found->second.streams[(size_t) s];
            const auto& got = streams[(size_t) s];
            // This compares bits, not values, so even a zero whose sign has changed makes an exact
            // case fail.
            identical = identical && std::memcmp (want.data(), got.data(), want.size() * sizeof (float)) == 0;
            for (size_t n = 0; n < want.size(); ++n)
            {
                signal += (double) want[n] * want[n];
                difference += ((double) got[n] - want[n]) * ((double) got[n] - want[n]);
            }
        }
        // A silent reference would make the comparison meaningless, and the decibel figures below
        // divide by this sum.
        EXPECT_GT (signal, 1.0e-6) << "the case is silent";
        if (c.exact)
        {
            // The floor keeps the logarithm finite when the bits differ but the values do not, as
            // with zeros of opposite sign.
            EXPECT_TRUE (identical) << "differs by " << 10.0 * std::log10 (std::max (difference, 1.0e-300) / signal) << " dB";
        }
        // The factor 1e-9 is -90 dB in energy: a signal sum of 100 allows a difference of 1e-7.
        // The check applies to exact cases too, and it fails if the render holds a NaN, because a
        // comparison with NaN is false.
        EXPECT_LE (difference, signal * 1.0e-9) << "differs by " << 10.0 * std::log10 (difference / signal) << " dB";
    }
}

// Writes references/voice-renders.dat anew from this build (run by
// scripts/write-render-references.sh).
TEST (RenderReferences, DISABLED_WriteReferences)
{
    // GoogleTest skips names that begin with DISABLED_ unless told to run them, so an ordinary run
    // cannot overwrite the references it is checked against.
    ASSERT_TRUE (writeReferences (referenceCases()));
}
} // namespace brevalon::test
