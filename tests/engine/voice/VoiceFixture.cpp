/*
 * Builds a small synth by hand for the voice tests: synthetic wave tables, a parameter tree, and a
 * context of raw pointers into the fixture through which the voices see everything. The
 * constructor binds those pointers and adds the voices. Tests then shape the patch with the
 * setters, publish a graph if they need one, start notes and render in blocks. The setters write
 * into storage that the context already points at, or repoint the context, so a change reaches the
 * voices at the next block.
 */
#include "VoiceFixture.h"

#include "engine/params/ParameterTables.h"
#include "engine/processor/NoteFxRings.h"
#include "engine/wavetables/WavetableBuilding.h"
#include "support/VoiceContextBinding.h"

#include <cmath>

namespace brevalon::test
{
namespace
{
    constexpr double twoPi = 6.283185307179586476925;

    // A table in the layout the 12-tap reader expects: per level all frames, each
    // the cycle of S samples with six guard copies on each side.
    struct SyntheticTable
    {
        // Owns the floats that table.data points into. A copied object would still point into the
        // original's samples, so the tables below stay in place as statics.
        std::vector<float> samples;
        WaveTable table;

        // Calls cycle with the frame, the level's harmonic count and the phase from 0 up to but
        // not including 1, and expects one sample back.
        template <typename CycleFunction>
        SyntheticTable (int frames, CycleFunction&& cycle)
        {
            const auto layout = computeLevelLayout (frames);
            const auto& offsets = layout.levelOffsets;
            samples.assign (layout.totalFloats, 0.0f);
            std::vector<float> one;
            for (int m = 0; m < mipLevelCount; ++m)
            {
                const int length = mipCycleLengths[(size_t) m];
                one.resize ((size_t) length);
                for (int f = 0; f < frames; ++f)
                {
                    for (int n = 0; n < length; ++n)
                        one[(size_t) n] = cycle (f, mipHarmonics[(size_t) m], static_cast<double> (n) / length);
                    // Frames of a level lie one after another, guards included: with a 64-sample
                    // cycle and six guards a frame takes 76 floats, so frame 3 starts 228 floats
                    // after the level's offset.
                    float* block = samples.data() + offsets[(size_t) m] + (size_t) f * (size_t) (length + 2 * guardSamples);
                    // Wraps the guards around the cycle. The remainder of a negative number is
                    // negative in C++, hence the added length: with 64 samples and six guards, j =
                    // 0 reads sample 58, j = 6 reads sample 0 and j = 70 reads sample 0 again.
                    for (int j = 0; j < length + 2 * guardSamples; ++j)
                        block[j] = one[(size_t) (((j - guardSamples) % length + length) % length)];
                }
            }
            table.frames = frames;
            // Taken only after samples has its final size, since a later resize could move the
            // storage and leave this pointer dangling.
            table.data = samples.data();
            table.levelOffsets = offsets;
            table.interpolateFrames = false;
        }
    };

    const SyntheticTable& sineTable()
    {
        // Built on first use and then shared by all fixtures. Both frames and every level hold the
        // same sine, so neither position nor pitch changes the waveform.
        static const SyntheticTable t (2, [] (int, int, double x) { return static_cast<float> (std::sin (twoPi * x)); });
        return t;
    }

    const SyntheticTable& sawTable()
    {
        static const SyntheticTable t (2, [] (int, int harmonics, double x)
                                       {
                                           double v = 0.0;
                                           // The cap at 200 harmonics bounds the build time, as
                                           // each sample of each frame sums the whole series.
                                           const int h = std::min (harmonics, 200);
                                           for (int k = 1; k <= h; ++k)
                                               v += std::sin (twoPi * k * x) / k;
                                           // The sum of sin(2 pi k x) / k tends to pi (1/2 - x)
                                           // within the cycle, so this factor gives a falling saw
                                           // from 1 to -1: about 0.5 at x = 0.25. The truncated
                                           // series overshoots a little beside the jump.
                                           return static_cast<float> (v * 2.0 / 3.14159265358979);
                                       });
        return t;
    }

    const SyntheticTable& harmonicFramesTable()
    {
        static const SyntheticTable t (4, [] (int frame, int harmonics, double x)
                                       {
                                           // Frame f holds harmonic f + 1 alone, so the spectrum
                                           // tells which frame was read. A level limited to two
                                           // harmonics keeps frames 0 and 1 and leaves frames 2
                                           // and 3 silent.
                                           const int h = frame + 1;
                                           return h <= harmonics ? static_cast<float> (std::sin (twoPi * h * x)) : 0.0f;
                                       });
        return t;
    }
} // namespace

const WaveTable* fixtureWaveTable (int slot)
{
    switch (slot)
    {
        case 1: return &sawTable().table;
        case 2: return &harmonicFramesTable().table;
        // Gives tests a slot without a table; other slots not listed here fall back to the sine.
        case 72: return nullptr;
        default: return &sineTable().table;
    }
}

//==============================================================================
VoiceFixture::VoiceFixture (int voiceCount, double rate) : sampleRate (rate)
{
    // Must be zero before refreshRouteBytes runs below, because it marks every destination with a
    // non-zero value as routed.
    for (auto& v : globalModulation)
        v.store (0.0f);
    for (auto& w : selectedWaves)
        w.store (0);
    for (auto& a : sourceActivity)
        a.store (0.0f);
    for (auto& a : filterActivity)
        a.store (0.0f);
    for (auto& c : trackerNodeCounts)
        c.store (0);

    bindVoiceParameters (context, [this] (ParameterPointer& field, const juce::String& id)
                         {
                             // Null for an id the layout lacks, until set supplies a value of its
                             // own.
                             field = parameters.tree.getRawParameterValue (id);
                             // Remembers where the pointer lives, so that set can repoint it
                             // later. One id may feed several fields, hence the list.
                             fields[id.toStdString()].push_back (&field);
                         });
    // The wave choice is read from these atomics, which soloOscillator writes, and not from a
    // parameter.
    for (size_t o = 0; o < selectedWaves.size(); ++o)
        context.oscillators[o].wave = &selectedWaves[o];

    // From here on the context holds addresses of the fixture's own members, so the fixture must
    // stay where it was constructed.
    context.globalModulation = globalModulation.data();
    context.parameterCache = &cache;
    context.largePool = &largePool;
    context.smallPool = &smallPool;
    context.sourceActivity = sourceActivity.data();
    context.filterActivity = filterActivity.data();
    context.tempo = &tempo;
    context.waveTableLookup = &fixtureWaveTable;
    // Fixed seeds, here and per voice below, let two fixtures driven by the same calls draw the
    // same random numbers; the bit-for-bit comparisons rely on it.
    context.slotRandom.setSeed (1234);
    for (size_t e = 0; e < envelopeNodes.size(); ++e)
        context.envelopeNodes[e] = &envelopeNodes[e];
    for (size_t t = 0; t < 4; ++t)
    {
        context.trackers[t].nodes = trackerNodes[t].data();
        context.trackers[t].nodeCount = &trackerNodeCounts[t];
    }
    refreshRouteBytes();

    synth.addSound (new BrevalonSound());
    for (int i = 0; i < voiceCount; ++i)
    {
        // The synth takes ownership in addVoice; the voices list only keeps plain pointers for the
        // tests to inspect.
        auto* v = new BrevalonVoice (&context);
        v->seedRandomGenerators (77 + i);
        voices.push_back (v);
        synth.addVoice (v);
    }
    synth.setCurrentPlaybackSampleRate (sampleRate);
    synth.voiceLimit = std::min (voiceCount, 128);

    // Effect slot parameters (all 0) and the processor's note-effect rings.
    for (size_t slot = 0; slot < fxValues.size(); ++slot)
    {
        for (size_t k = 0; k < fxValues[slot].size(); ++k)
        {
            fxValues[slot][k].store (0.0f);
            // The context sees each slot as a table of pointers to atomics, so a later
            // setFxParameter only stores a value and nothing has to be bound again.
            fxPointers[slot][k] = &fxValues[slot][k];
        }
        context.fxSlotParameters[slot] = fxPointers[slot].data();
    }
    noteFxRingLength = notefx::assignRings (noteFxRings, synth, sampleRate);
    synth.setNoteStealingEnabled (true);
}

// Publishes and acquires in one step, because the render methods here never acquire a graph
// themselves. The context points at the buffer, not at the argument, which may therefore be a
// temporary.
void VoiceFixture::publishGraph (const Graph& graph)
{
    graphBuffer.publish (graph);
    graphBuffer.acquire();
    context.graph = &graphBuffer;
}

// Builds from the tree as it stands at the call, so settings that shape the routing belong before
// it. Values that set keeps outside the tree are not seen.
void VoiceFixture::publishDefaultGraph()
{
    Graph graph;
    graph.buildDefault (parameters.tree);
    publishGraph (graph);
}

VoiceFixture::~VoiceFixture()
{
    // Deletes the voices while the context, pools and rings they point to still exist, whatever
    // order the members are destroyed in.
    synth.clearVoices();
}

// Lists each id requested during binding once, even if it feeds several fields, and includes ids
// the layout lacks, which isInLayout tells apart.
std::vector<juce::String> VoiceFixture::boundIds() const
{
    std::vector<juce::String> ids;
    for (const auto& entry : fields)
        ids.emplace_back (entry.first);
    return ids;
}

bool VoiceFixture::isInLayout (const juce::String& id) const
{
    return parameters.tree.getParameter (id) != nullptr;
}

// Takes a normalised value for a parameter of the layout. For any other id the value is stored as
// given in an atomic of the fixture's own, and the bound fields are pointed at it.
void VoiceFixture::set (const juce::String& id, float value)
{
    if (auto* parameter = parameters.tree.getParameter (id))
    {
        parameter->setValueNotifyingHost (value);
        return;
    }
    const auto key = id.toStdString();
    auto& own = ownValues[key];
    // Created once per id and reused afterwards, so pointers handed to the context by an earlier
    // call stay valid.
    if (own == nullptr)
        own = std::make_unique<std::atomic<float>> (value);
    own->store (value);
    // An id that no field was bound to is only remembered for get.
    if (auto found = fields.find (key); found != fields.end())
        for (auto* field : found->second)
            *field = own.get();
}

float VoiceFixture::get (const juce::String& id) const
{
    if (auto* parameter = parameters.tree.getParameter (id))
        return parameter->getValue();
    if (auto found = ownValues.find (id.toStdString()); found != ownValues.end())
        return found->second->load();
    // Outside the normalised range, so an id that is neither in the layout nor set before can be
    // told from a real value.
    return -1.0f;
}

// Call this first and add the patch's own settings after it, since it resets much more than the
// chosen oscillator: a filter switched on before the call is off again afterwards. The oscillator
// index counts from 0.
void VoiceFixture::soloOscillator (int oscillator, int wave)
{
    for (int o = 0; o < 3; ++o)
    {
        const juce::String p = "osc" + juce::String (o + 1);
        set (p + "-on", o == oscillator ? 1.0f : 0.0f);
        set (p + "-level", o == oscillator ? 1.0f : 0.0f);
        set (p + "-pitch", 0.5f);
        set (p + "-fixed", 0.0f);
        set (p + "-unison", 0.0f);
        set (p + "-unison-random", 0.0f);
        set (p + "-spread", 0.0f);
        set (p + "-width", 0.0f);
        set (p + "-jitter", 0.0f);
        set (p + "-phase", 0.0f);
        set (p + "-vel", 0.0f);
        set (p + "-position", 0.0f);
        set (p + "-pan", 0.5f);
        set (p + "-filter-mix", 0.0f);
        set (p + "-split", 0.0f);
        set (p + "-polarity", 0.0f);
        set (p + "-morph-amount", 0.0f);
        set (p + "-xmod-source", 0.0f);
        set (p + "-xmod-depth", 0.0f);
        set (p + "-pitch-env", 0.5f);
        setChoice (p + "-start", 1, 3); // Reset: every copy starts at the base phase
        set (p + "-key-low", 0.0f);
        set (p + "-key-high", 1.0f);
        set (p + "-vel-low", 0.0f);
        set (p + "-vel-high", 1.0f);
        set (p + "-amp-attack", 0.0f);
        set (p + "-amp-decay", 0.0f);
        set (p + "-amp-sustain", 1.0f);
        set (p + "-amp-release", 0.0f);
        set (p + "-amp-delay", 0.0f);
        set (p + "-amp-hold", 0.0f);
        set (p + "-amp-mode", 0.0f);
        set (p + "-amp-keytrack", 0.5f);
        // All three get the wave, so an oscillator that a test switches on later plays the same
        // table.
        selectedWaves[(size_t) o].store (wave);
    }
    set ("osc2-hard-sync", 0.0f);
    for (const char* n : { "noise", "noise2", "noise3" })
    {
        const juce::String p (n);
        // Attack, decay, sustain and release of the noise envelopes are left as they were, unlike
        // those of the oscillators and the sub.
        set (p + "-on", 0.0f);
        set (p + "-level", 0.0f);
        set (p + "-key-low", 0.0f);
        set (p + "-key-high", 1.0f);
        set (p + "-vel-low", 0.0f);
        set (p + "-vel-high", 1.0f);
        set (p + "-amp-delay", 0.0f);
        set (p + "-amp-hold", 0.0f);
        set (p + "-amp-mode", 0.0f);
        set (p + "-sync", 0.0f);
    }
    // Only the switches change; cutoff, resonance and the rest keep their values and apply again
    // once a slot is turned on.
    for (const char* f : { "filter", "filter2", "filter3" })
        set (juce::String (f) + "-on", 0.0f);
    for (int e = 1; e <= 8; ++e)
        set ("modenv" + juce::String (e) + "-delay", 0.0f);
    set ("sub-on", 0.0f);
    set ("sub-drift", 0.0f);
    set ("sub-spread", 0.0f);
    set ("sub-width", 0.0f);
    set ("sub-phase", 0.0f);
    set ("sub-unison", 0.0f);
    set ("sub-tune", 0.5f);
    set ("sub-keytrack", 1.0f);
    set ("sub-vel", 0.0f);
    set ("sub-key-low", 0.0f);
    set ("sub-key-high", 1.0f);
    set ("sub-vel-low", 0.0f);
    set ("sub-vel-high", 1.0f);
    set ("sub-amp-attack", 0.0f);
    set ("sub-amp-decay", 0.0f);
    set ("sub-amp-sustain", 1.0f);
    set ("sub-amp-release", 0.0f);
    set ("sub-amp-delay", 0.0f);
    set ("sub-amp-hold", 0.0f);
    set ("sub-amp-mode", 0.0f);
    set ("unison-voices", 0.0f);
    set ("unison-detune", 0.0f);
    set ("semitones", 0.5f);
    set ("pitch-bend-range", 0.0f);
    set ("porta-amount", 0.0f);
    set ("porta-always", 0.0f);
    set ("ring-level", 0.0f);
    set ("vel-fixed", 0.0f);
    set ("vel-floor", 0.0f);
    set ("velocity-curve", 0.5f);
    set ("master-env-attack", 0.5f);
    set ("master-env-decay", 0.5f);
    set ("master-env-sustain", 0.5f);
    set ("master-env-release", 0.5f);
    set ("voice-retrigger", 1.0f);
}

// Starts the note between renders, so it sounds from the first sample of the next one. Events
// inside a block go through pendingMidi instead.
void VoiceFixture::noteOn (int note, float velocity, int channel)
{
    synth.noteOn (channel, note, velocity);
}

void VoiceFixture::noteOff (int note, bool allowTailOff, int channel)
{
    synth.noteOff (channel, note, 1.0f, allowTailOff);
}

juce::AudioBuffer<float> VoiceFixture::render (int samples, int blockSize)
{
    juce::AudioBuffer<float> out (2, samples);
    // Voices add to the buffer they are given, and a new buffer's contents are undefined.
    out.clear();
    juce::MidiBuffer none;
    for (int start = 0; start < samples; start += blockSize)
    {
        // The last block takes what is left: 1000 samples in blocks of 256 give three full blocks
        // and one of 232. blockSize must be positive, or start would never advance.
        const int n = std::min (blockSize, samples - start);
        juce::AudioBuffer<float> block (out.getArrayOfWritePointers(), 2, start, n);
        // Pending events go with the first block only, their positions counted from its start;
        // none is carried over to a later block.
        synth.renderNextBlock (block, start == 0 ? pendingMidi : none, 0, n);
    }
    pendingMidi.clear();
    return out;
}

VoiceFixture::Rendered VoiceFixture::renderWithBuses (int samples, int blockSize, int busChannels, int outputChannels)
{
    Rendered result;
    result.output.setSize (outputChannels, samples);
    result.output.clear();
    for (auto& bus : result.buses)
    {
        bus.setSize (busChannels, samples);
        bus.clear();
    }
    juce::MidiBuffer none;
    // Declared outside the loop because the context keeps pointers to these views while the synth
    // renders; each block only re-aims them at the next stretch of samples.
    std::array<juce::AudioBuffer<float>, 4> busViews;
    std::array<juce::AudioBuffer<float>, 3> returnViews;
    for (int start = 0; start < samples; start += blockSize)
    {
        const int n = std::min (blockSize, samples - start);
        for (size_t b = 0; b < busViews.size(); ++b)
            busViews[b] = juce::AudioBuffer<float> (result.buses[b].getArrayOfWritePointers(), busChannels, start, n);
        // This order fixes what the indices of Rendered::buses mean to the tests.
        context.buses.masterFilter = &busViews[0];
        context.buses.directOut = &busViews[1];
        context.buses.laneA = &busViews[2];
        context.buses.laneB = &busViews[3];
        const juce::AudioBuffer<float>** returnFields[3] { &context.buses.seriesReturn, &context.buses.laneAReturn,
                                                           &context.buses.laneBReturn };
        for (size_t r = 0; r < returns.size(); ++r)
        {
            const auto& source = returns[r];
            // A return is offered only if it covers the whole block. With 256-sample blocks, one
            // of 500 samples serves the first block and is null from the second on.
            if (source.getNumChannels() == 0 || source.getNumSamples() < start + n)
            {
                *returnFields[r] = nullptr;
                continue;
            }
            // The view's constructor wants writable pointers, but the context field points to a
            // const buffer, so the voices can only read it.
            returnViews[r] = juce::AudioBuffer<float> (const_cast<float* const*> (source.getArrayOfReadPointers()),
                                                       source.getNumChannels(), start, n);
            *returnFields[r] = &returnViews[r];
        }
        juce::AudioBuffer<float> block (result.output.getArrayOfWritePointers(), outputChannels, start, n);
        synth.renderNextBlock (block, start == 0 ? pendingMidi : none, 0, n);
    }
    pendingMidi.clear();
    // The views die with this call, so the context must not keep pointers to them into the next
    // render.
    context.buses = VoiceBusBuffers {};
    return result;
}

void VoiceFixture::setFxParameter (int slot, int type, int k, float value)
{
    jassert (k >= 0 && k < fxrack::parameterCount (type));
    // The parameters of all types share one array per slot, each type from its own offset: with
    // offset 12, k = 2 lands at index 14. An index outside the array throws.
    fxValues.at ((size_t) slot).at ((size_t) (fxrack::parameterOffset (type) + k)).store (value);
}

// Replaces the whole list and keeps the given order. The pairs must fit the fixed arrays of
// NoteFxList.
void VoiceFixture::setNoteFxList (const std::vector<std::pair<int, int>>& slotsAndTypes)
{
    context.noteFx = NoteFxList {};
    for (const auto& [slot, type] : slotsAndTypes)
    {
        const auto i = (size_t) context.noteFx.count++;
        context.noteFx.slots[i] = slot;
        context.noteFx.types[i] = type;
    }
}

void VoiceFixture::setTrackerRoutes (std::vector<TrackerRoute> routes)
{
    // The fixture keeps the routes alive, since the context holds only a pointer and a count. Both
    // are renewed on each call because the move replaces the storage.
    trackerRoutes = std::move (routes);
    context.trackerRoutes = trackerRoutes.data();
    context.trackerRouteCount = static_cast<int32_t> (trackerRoutes.size());
    refreshRouteBytes();
}

void VoiceFixture::setRandomRoutes (std::vector<RandomRoute> routes)
{
    randomRoutes = std::move (routes);
    context.randomRoutes = randomRoutes.data();
    context.randomRouteCount = static_cast<int32_t> (randomRoutes.size());
    refreshRouteBytes();
}

void VoiceFixture::setEnvelopeRoutes (std::vector<EnvelopeRoute> routes)
{
    envelopeRoutes = std::move (routes);
    context.envelopeRoutes = envelopeRoutes.data();
    context.envelopeRouteCount = static_cast<int32_t> (envelopeRoutes.size());
    // Cleared first, so an envelope whose last route was dropped no longer counts as in use.
    for (auto& inUse : context.modEnvelopeInUse)
        inUse = 0;
    for (const auto& r : envelopeRoutes)
        if (r.source >= 0 && r.source < 8)
            context.modEnvelopeInUse[(size_t) r.source] = 1;
    refreshRouteBytes();
}

void VoiceFixture::refreshRouteBytes()
{
    // Rebuilt from nothing each time, so destinations of removed routes are cleared too.
    routeBytes.fill (0);
    // Depth plays no part: a route of depth 0 still marks its destination, which the fast-path
    // tests use to force the per-sample render without changing the sound. Destinations must be
    // valid indices into routeBytes.
    for (const auto& r : trackerRoutes)
        routeBytes[(size_t) r.destination] = 1;
    for (const auto& r : randomRoutes)
        routeBytes[(size_t) r.destination] = 1;
    for (const auto& r : envelopeRoutes)
        routeBytes[(size_t) r.destination] = 1;
    // Looks at the values as they are now; a test that changes globalModulation later needs
    // another refresh for the mark to follow.
    for (size_t d = 0; d < routeBytes.size(); ++d)
        if (globalModulation[d].load() != 0.0f)
            routeBytes[d] = 1;
    context.destinationRouted = routeBytes.data();
}
} // namespace brevalon::test
