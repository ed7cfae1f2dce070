// The recipes of the factory sounds. Each category has a voice (oscillators
// and waves, unison, filter, envelopes, effects, and the arpeggiator or a
// pattern where the category plays one); cues in the sound's name refine it
// ("Acid" a resonant filter envelope on a saw, "Bell" and "Glass" bell-like
// partials, "Choir" the vowel filter, "Kick" a swept sine, "Sub" a low sine,
// ...), and a generator seeded from the name makes the remaining choices, so
// that no two sounds come out alike. The tags and the description follow from
// the same cues and choices.

#include "tools/sound-design/Recipes.h"

#include "engine/modulation/Graph.h"
#include "engine/params/ChoiceLists.h"
#include "engine/processor/BrevalonProcessor.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

namespace brevalon::sounddesign
{
namespace
{
    // The words of a name in lower case ("Rave 92 Stab" gives rave, 92, stab).
    juce::StringArray wordsOf (const juce::String& name)
    {
        juce::StringArray words;
        words.addTokens (name.toLowerCase(), " ", "");
        words.removeEmptyStrings();
        return words;
    }

    // A stable 64-bit hash of the name (FNV-1a), the seed of its choices.
    juce::int64 seedOf (const juce::String& name)
    {
        std::uint64_t h = 1469598103934665603ull;
        for (auto c : name)
        {
            h ^= (std::uint64_t) c;
            h *= 1099511628211ull;
        }
        return (juce::int64) (h & 0x7fffffffffffffffull);
    }

    struct Cues
    {
        explicit Cues (const juce::String& name) : words (wordsOf (name)), lower (name.toLowerCase()) {}

        // True when any of the words is a word of the name, or, for a stem
        // ending in '*', the start of one.
        bool any (std::initializer_list<const char*> list) const
        {
            for (const auto* item : list)
            {
                const juce::String cue (item);
                for (const auto& w : words)
                    if (cue.endsWith ("*") ? w.startsWith (cue.dropLastCharacters (1)) : w == cue)
                        return true;
            }
            return false;
        }

        juce::StringArray words;
        juce::String lower;
    };

    float unit (float x) { return std::clamp (x, 0.0f, 1.0f); }

    // The recipe being built: values in setting order (a later value of the
    // same ID replaces an earlier one), numbers to be set through the
    // parameters' own texts, routes, and the phrases of the description.
    class Builder
    {
    public:
        Builder (const juce::String& n, const juce::String& c, int variant)
            : name (n), category (c), cues (n), random (seedOf (n) + variant * 7919)
        {
        }

        void set (const juce::String& id, float value)
        {
            for (auto& v : values)
                if (v.first == id)
                {
                    v.second = unit (value);
                    return;
                }
            values.emplace_back (id, unit (value));
        }

        void on (const juce::String& id, bool state = true) { set (id, state ? 1.0f : 0.0f); }

        void choose (const juce::String& id, const juce::String& choice)
        {
            const auto* names = choiceNamesFor (id);
            const int index = names != nullptr ? names->indexOf (choice) : -1;
            if (index < 0)
                throw std::runtime_error (("no choice " + choice + " for " + id).toStdString());
            set (id, ((float) index + 0.5f) / (float) names->size());
        }

        // A value given in the parameter's own unit (seconds, Hz), found from its text.
        void number (const juce::String& id, double value)
        {
            for (auto& n : numbers)
                if (n.first == id)
                {
                    n.second = value;
                    return;
                }
            numbers.emplace_back (id, value);
        }

        void cutoff (const juce::String& id, float hz) { set (id, std::log (std::clamp (hz, 20.0f, 18000.0f) / 20.0f) / std::log (900.0f)); }
        void semitones (int osc, float st) { set ("osc" + juce::String (osc) + "-pitch", 0.5f + st / 200.0f); }
        void envOctaves (const juce::String& id, float octaves) { set (id, 0.5f + octaves / 12.0f); }
        void milliseconds (const juce::String& id, float ms) { set (id, std::log10 (std::clamp (ms, 1.0f, 10000.0f)) / 4.0f); }

        void route (const juce::String& source, const juce::String& destination, float amount)
        {
            routes.push_back ({ source, destination, amount });
        }

        float between (float low, float high) { return low + (high - low) * random.nextFloat(); }
        int pick (int count) { return random.nextInt (count); }
        template <typename T>
        const T& pickFrom (std::initializer_list<T> list)
        {
            return *(list.begin() + random.nextInt ((int) list.size()));
        }
        bool chance (float p) { return random.nextFloat() < p; }

        // The amplitude envelope of every source.
        void ampEnvelope (float attack, float decay, float sustain, float release)
        {
            for (const char* p : { "osc1-amp", "osc2-amp", "osc3-amp", "sub-amp", "noise-amp", "noise2-amp", "noise3-amp" })
            {
                const juce::String prefix (p);
                number (prefix + "-attack", attack);
                number (prefix + "-decay", decay);
                set (prefix + "-sustain", sustain);
                number (prefix + "-release", release);
            }
        }

        void filterEnvelope (float attack, float decay, float sustain, float release)
        {
            number ("filter-attack", attack);
            number ("filter-decay", decay);
            set ("filter-sustain", sustain);
            number ("filter-release", release);
        }

        void modEnvelope (int n, float attack, float decay, float sustain, float release)
        {
            const auto p = "modenv" + juce::String (n);
            number (p + "-attack", attack);
            number (p + "-decay", decay);
            set (p + "-sustain", sustain);
            number (p + "-release", release);
        }

        void oscillator (int n, const juce::String& wave, float level, int unison = 1, float spreadCents = 0.0f)
        {
            const auto p = "osc" + juce::String (n);
            on (p + "-on");
            choose (p + "-wave", wave);
            set (p + "-level", level);
            choose (p + "-unison", juce::String (std::clamp (unison, 1, 8)));
            set (p + "-spread", std::clamp (spreadCents, 0.0f, 100.0f) / 100.0f * 0.5f + 0.5f);
        }

        void lfo (int n, double hz, const juce::String& shape = "Sine")
        {
            const auto p = "lfo" + juce::String (n);
            number (p + "-rate", hz);
            choose (p + "-wave", shape);
        }

        // Puts an effect into the next free slot (1 to 6) on a lane; returns
        // the prefix of its parameters ("fx-slot3-").
        juce::String effect (const juce::String& type, const juce::String& lane = "Series")
        {
            if (nextSlot > 6)
                throw std::runtime_error (("more than six effects in " + name).toStdString());
            const auto slot = "fx-slot" + juce::String (nextSlot++);
            choose (slot, type);
            on (slot + "-on");
            choose (slot + "-lane", lane);
            return slot + "-";
        }

        void reverb (float size, float mix, float damp = 0.5f)
        {
            const auto p = effect ("REVERB");
            set (p + "reverb-size", size);
            set (p + "reverb-mix", mix);
            set (p + "reverb-damp", damp);
            set (p + "reverb-width", 0.8f);
            features.add (size > 0.7f ? "a long hall reverb" : size > 0.4f ? "a room reverb" : "a small, close reverb");
        }

        void delay (float ms, float feedback, float mix, bool pingPong = false)
        {
            const auto p = effect ("DELAY");
            milliseconds (p + "delay-time", ms);
            set (p + "delay-feedback", feedback);
            set (p + "delay-mix", mix);
            set (p + "delay-width", 0.6f);
            set (p + "delay-hi-cut", 0.6f);
            if (pingPong)
                on (p + "ping-pong");
            features.add (pingPong ? "ping-pong echoes" : "a soft echo");
        }

        void chorus (float mix, float depth = 0.3f)
        {
            const auto p = effect ("CHORUS");
            set (p + "chorus-mix", mix);
            set (p + "chorus-depth", depth);
            set (p + "chorus-rate", between (0.1f, 0.3f));
            set (p + "chorus-width", 0.9f);
            features.add ("a chorus");
        }

        void drive (float amount, const juce::String& type = "Tube")
        {
            const auto p = effect ("DRIVE");
            set (p + "drive", amount);
            choose (p + "drive-type", type);
            set (p + "drive-mix", 1.0f);
            set (p + "drive-output", 0.5f - amount * 0.2f);
            features.add (amount > 0.5f ? "heavy " + type.toLowerCase() + " drive" : "a touch of " + type.toLowerCase() + " drive");
        }

        const juce::String name, category;
        const Cues cues;
        juce::Random random;
        std::vector<std::pair<juce::String, float>> values;
        std::vector<std::pair<juce::String, double>> numbers;
        std::vector<Route> routes;
        SequencerPattern pattern;
        int nextSlot = 1;

        // The description's parts: what the sound's core is, its features, how to play it.
        juce::String core;
        juce::StringArray features;
        juce::String howToPlay;
        juce::StringArray tags;
        float loudness = -18.0f;
    };

    //==== Shared pieces ======================================================
    void lowpass (Builder& b, float hz, float res, const juce::String& model = "LP", const juce::String& slope = "24 dB")
    {
        b.on ("filter-on");
        b.choose ("filter-type", model);
        b.choose ("filter-slope", slope);
        b.cutoff ("cutoff", hz);
        b.set ("res", res);
    }

    void sub (Builder& b, float level, const juce::String& wave = "Sine", const juce::String& octave = "-1 Oct")
    {
        b.on ("sub-on");
        b.set ("sub-level", level);
        b.choose ("sub-wave", wave);
        b.choose ("sub-octave", octave);
        b.features.add ("a " + wave.toLowerCase() + " sub underneath");
    }

    void noise (Builder& b, const juce::String& type, float level)
    {
        b.on ("noise-on");
        b.choose ("noise-type", type);
        b.set ("noise-level", level);
    }

    void monoGlide (Builder& b, float glideSeconds)
    {
        b.on ("voice-mono");
        b.on ("voice-legato");
        b.number ("porta-amount", glideSeconds);
    }

    void modWheelOpensFilter (Builder& b, float amount = 0.3f)
    {
        b.route ("modwheel", "filter1-cutoff", amount);
    }

    void vibratoOnWheel (Builder& b)
    {
        b.lfo (2, b.between (4.5f, 6.0f));
        b.route ("lfo2", "pitch", 0.012f);
        b.route ("modwheel", "filter1-cutoff", 0.2f);
    }

    // The main wave of a sound, chosen by the cues of its name, or from the
    // category's own list.
    juce::String cueWave (Builder& b, std::initializer_list<const char*> fallback)
    {
        const auto& c = b.cues;
        if (c.any ({ "bell", "bells", "peal", "chime*", "gong", "agogo", "ranch", "ride" }))
            return b.pickFrom<const char*> ({ "Tubular Bell", "FM Bell", "Bell Shift", "Fibonacci Bell" });
        if (c.any ({ "glass", "crystal", "ice", "icicle", "frost*", "glacier", "celesta", "glock*", "music", "tinsel" }))
            return b.pickFrom<const char*> ({ "Metallic Glass", "Crystal Chime", "Music Box" });
        if (c.any ({ "choir", "vowel", "vocal", "voice", "throat", "singer", "larynx", "talk", "mouth", "formant", "coro",
                     "angel*", "hymn*", "psalm", "vespers", "congregation", "ghost*", "breath*" }))
            return b.pickFrom<const char*> ({ "Formant Voice", "Formant Pair", "Vowel Path", "Formant Width" });
        if (c.any ({ "organ", "drawbar", "stops", "harmonium", "pipes", "chapel" }))
            return b.pickFrom<const char*> ({ "Organ Drawbars", "Organ Registration", "Organ Stops" });
        if (c.any ({ "piano", "grand", "upright", "tine", "tines", "ep", "footlights", "stage" }))
            return "Tine Piano";
        if (c.any ({ "wurli", "reed", "reeds" }))
            return "Reed Piano";
        if (c.any ({ "clav", "clavinet" }))
            return "Clavinet";
        if (c.any ({ "harpsi", "harpsichord", "quill", "jack" }))
            return "Harpsichord";
        if (c.any ({ "sync" }))
            return b.pickFrom<const char*> ({ "Sync Saw", "Sync Pulse", "Sync Window" });
        if (c.any ({ "fm", "ratio", "metal", "iron", "anvil", "rivet", "copper", "bronze", "tin", "steel", "wire" }))
            return b.pickFrom<const char*> ({ "FM Ratio Climb", "FM Clang", "FM Two Modulators", "FM Feedback" });
        if (c.any ({ "fold*", "fizz", "fried", "gnasher", "growl", "neuro" }))
            return b.pickFrom<const char*> ({ "Folded Saw", "Folded Sine", "Folded Triangle" });
        if (c.any ({ "chip", "bit*", "8", "data", "mainframe", "digital", "handheld", "droid" }))
            return b.pickFrom<const char*> ({ "Bit Crush", "Quantised Sine", "Double Pulse" });
        if (c.any ({ "supersaw", "stadium", "anthem", "rave", "hoover", "trance" }))
            return "Super Saw";
        if (c.any ({ "pluck*", "pizz*", "pizzicato", "harp", "kalimba", "mbira", "banjo", "mandolin", "zither", "sitar",
                     "nylon", "strings", "dulcimer", "uke", "strum", "six" }))
            return b.pickFrom<const char*> ({ "Pluck Position", "Stiff String" });
        if (c.any ({ "sine", "sines", "pure", "sub", "808", "round" }))
            return "Sine Warp";
        if (c.any ({ "square", "hollow", "pulse" }))
            return b.pickFrom<const char*> ({ "Square Width", "Phase Square", "Phase Pulse" });
        if (c.any ({ "saw", "acid", "squelch", "reese" }))
            return b.pickFrom<const char*> ({ "Saw Rolloff", "Saturated Saw", "Phase Saw" });
        auto list = std::vector<const char*> (fallback);
        return list[(size_t) b.pick ((int) list.size())];
    }

    // How a description names the sound of a wave.
    juce::String soundOf (const juce::String& wave)
    {
        static const std::map<juce::String, juce::String> words {
            { "Sine Warp", "sine" }, { "Saw Rolloff", "saw" }, { "Square Width", "square" }, { "Triangle Bright", "bright triangle" },
            { "FM Bell", "FM bell" }, { "Folded Sine", "folded sine" }, { "Sync Saw", "sync saw" }, { "Double Pulse", "double pulse" },
            { "Metallic Glass", "glassy" }, { "Saw Bend", "bent saw" }, { "Super Saw", "supersaw" }, { "Saw Stack", "stacked saw" },
            { "Partial Sweep", "sweeping partials" }, { "Noise Formant", "noisy formant" }, { "Crystal Chime", "crystal chime" },
            { "Tubular Bell", "tubular bell" }, { "Music Box", "music box" }, { "Bell Shift", "shifting bell" }, { "Fibonacci Bell", "bell" },
            { "Phase Weave", "woven phase" }, { "Saw Opening", "opening saw" }, { "Resonant Sweep", "resonant" }, { "Phase Saw", "phase-distorted saw" },
            { "Phase Square", "phase-distorted square" }, { "Phase Pulse", "pulse" }, { "FM Ratio Climb", "FM" }, { "FM Two Modulators", "two-operator FM" },
            { "FM Feedback", "feedback FM" }, { "FM Clang", "clanging FM" }, { "Formant Voice", "vocal formant" }, { "Formant Width", "formant" },
            { "Formant Pair", "paired formant" }, { "Formant Buzz", "buzzing formant" }, { "Folded Triangle", "folded triangle" },
            { "Saturated Saw", "saturated saw" }, { "Quantised Sine", "lo-fi sine" }, { "Sync Pulse", "sync pulse" }, { "Sync Window", "windowed sync" },
            { "Pluck Position", "string" }, { "Stiff String", "stiff string" }, { "Organ Drawbars", "drawbar organ" }, { "Detuned Stack", "detuned" },
            { "Resonant Edge", "resonant" }, { "Vowel Path", "vowel" }, { "Bit Crush", "bit-crushed" }, { "Folded Saw", "folded saw" },
            { "Phase Rip", "torn phase" }, { "Noise Ride", "noise" }, { "Grain Cloud", "grain cloud" }, { "Hiss Band", "hiss" },
            { "Organ Registration", "organ" }, { "Organ Stops", "organ" }, { "Tine Piano", "tine piano" }, { "Reed Piano", "reed piano" },
            { "Clavinet", "clavinet" }, { "Harpsichord", "harpsichord" }, { "Valley Run", "valley" }, { "Tidal", "tidal" }, { "Bloom", "blooming" },
        };
        const auto found = words.find (wave);
        return found != words.end() ? found->second : wave.toLowerCase();
    }

    //==== Category voices ====================================================
    void bassVoice (Builder& b)
    {
        const auto& c = b.cues;
        const auto wave = cueWave (b, { "Saw Rolloff", "Square Width", "Saturated Saw", "Phase Saw", "Saw Bend", "Double Pulse",
                                        "Resonant Edge", "Detuned Stack" });
        b.oscillator (1, wave, 0.8f);
        b.core = soundOf (wave) + " bass";
        lowpass (b, b.between (250.0f, 900.0f), b.between (0.1f, 0.35f));
        b.envOctaves ("filter-env", b.between (1.5f, 3.5f));
        b.filterEnvelope (0.002f, b.between (0.12f, 0.45f), b.between (0.1f, 0.4f), 0.12f);
        b.ampEnvelope (0.002f, 0.6f, 0.85f, 0.12f);
        sub (b, b.between (0.45f, 0.75f), b.chance (0.7f) ? "Sine" : "Fat Sine");
        b.howToPlay = "Play single notes in the lowest two octaves";
        b.tags.add ("Mono");
        monoGlide (b, 0.03f);
        modWheelOpensFilter (b);

        if (c.any ({ "reese", "cancelling", "brick", "obsidian" }))
        {
            b.oscillator (1, "Saw Rolloff", 0.7f, 3, 18.0f);
            b.oscillator (2, "Saw Rolloff", 0.6f, 3, 24.0f);
            b.semitones (2, 0.12f);
            b.set ("route-osc2-f1", 1.0f);
            lowpass (b, b.between (500.0f, 1100.0f), 0.15f);
            b.envOctaves ("filter-env", 0.5f);
            b.lfo (1, b.between (0.15f, 0.4f));
            b.route ("lfo1", "filter1-cutoff", 0.12f);
            b.core = "detuned reese bass";
            b.features.add ("a slow phasing between two saw stacks");
            b.tags.addArray ({ "Detuned", "Dark" });
        }
        if (c.any ({ "acid", "squelch", "swamp", "303" }))
        {
            b.oscillator (1, b.pickFrom<const char*> ({ "Saw Rolloff", "Square Width" }), 0.8f);
            lowpass (b, b.between (180.0f, 350.0f), b.between (0.72f, 0.85f), "LP", "24 dB");
            b.envOctaves ("filter-env", b.between (3.5f, 5.0f));
            b.filterEnvelope (0.001f, b.between (0.12f, 0.25f), 0.0f, 0.1f);
            b.set ("sub-level", 0.3f);
            b.core = "acid bass";
            b.features.add ("a resonant filter envelope that squelches on every note");
            b.tags.addArray ({ "Analog", "Aggressive" });
        }
        if (c.any ({ "sub", "808", "boom", "subterranean", "fathom", "bedrock", "below", "underneath", "under", "low" }))
        {
            b.oscillator (1, "Sine Warp", 0.75f);
            b.set ("osc1-position", 0.1f);
            b.set ("sub-level", 0.8f);
            lowpass (b, 400.0f, 0.05f);
            b.envOctaves ("filter-env", 1.0f);
            b.core = "deep sine bass";
            b.tags.add ("Dark");
            if (c.any ({ "808", "boom", "slide" }))
            {
                b.ampEnvelope (0.001f, 1.6f, 0.0f, 0.3f);
                b.modEnvelope (1, 0.0f, 0.05f, 0.0f, 0.05f);
                b.route ("modenv1", "osc1-pitch", 0.12f);
                b.core = "808 bass";
                b.features.add ("a short pitch drop at the start of each note");
            }
        }
        if (c.any ({ "wob", "wobble", "talking", "vowel" }))
        {
            b.lfo (1, b.between (2.0f, 4.0f), "Sine");
            b.route ("lfo1", "filter1-cutoff", 0.35f);
            b.set ("res", 0.5f);
            b.features.add ("a wobbling filter LFO");
            b.tags.add ("Rhythmic");
        }
        if (c.any ({ "growl", "gnasher", "neuro", "hollow", "shift", "belcher", "hoover", "vacuum", "rave" }))
        {
            b.oscillator (2, b.pickFrom<const char*> ({ "FM Feedback", "Folded Saw", "Formant Buzz" }), 0.6f);
            b.set ("route-osc2-f1", 1.0f);
            b.lfo (1, b.between (1.0f, 3.0f), "Tri");
            b.route ("lfo1", "osc2-position", 0.5f);
            b.drive (b.between (0.4f, 0.7f), "Hard");
            b.core = "growling bass";
            b.tags.addArray ({ "Aggressive", "Dirty" });
        }
        if (c.any ({ "pick*", "picked", "fretwire", "fretless", "finger*", "thumb*", "slap", "chopper", "funk", "velvet", "walk" }))
        {
            b.oscillator (1, b.pickFrom<const char*> ({ "Pluck Position", "Stiff String", "Triangle Bright" }), 0.8f);
            b.ampEnvelope (0.001f, 1.2f, 0.25f, 0.15f);
            b.filterEnvelope (0.001f, 0.15f, 0.2f, 0.1f);
            b.core = "plucked electric bass";
            b.tags.add ("Acoustic");
        }
        if (c.any ({ "warm", "tube", "valve", "velvet", "moleskin", "pillow", "soft", "smoked", "tallow", "treacle", "brisket" }))
        {
            lowpass (b, b.between (300.0f, 500.0f), 0.1f);
            b.drive (0.25f, "Tube");
            b.tags.add ("Warm");
        }
        if (c.any ({ "anvil", "iron", "copper", "fists", "hammer", "metal", "slam", "kiln" }))
        {
            b.oscillator (2, b.pickFrom<const char*> ({ "FM Clang", "FM Ratio Climb" }), 0.35f);
            b.set ("route-osc2-f1", 1.0f);
            b.tags.add ("Metallic");
        }
        b.loudness = -17.0f;
    }

    void leadVoice (Builder& b)
    {
        const auto& c = b.cues;
        const auto wave = cueWave (b, { "Saw Rolloff", "Square Width", "Super Saw", "Sync Saw", "Saturated Saw", "Phase Pulse",
                                        "Saw Stack", "Triangle Bright" });
        const int unison = c.any ({ "wide", "stadium", "anthem", "wall", "supersaw" }) ? 7 : b.pickFrom ({ 1, 3, 3, 5 });
        b.oscillator (1, wave, 0.7f, unison, b.between (8.0f, 22.0f));
        b.core = soundOf (wave) + " lead";
        if (b.chance (0.5f))
        {
            b.oscillator (2, b.pickFrom<const char*> ({ "Square Width", "Saw Rolloff", "Triangle Bright" }), 0.45f);
            b.semitones (2, b.pickFrom ({ 12.0f, -12.0f, 7.0f, 0.1f }));
            b.set ("route-osc2-f1", 1.0f);
        }
        lowpass (b, b.between (1800.0f, 5000.0f), b.between (0.1f, 0.35f));
        b.envOctaves ("filter-env", b.between (0.5f, 2.0f));
        b.filterEnvelope (0.005f, b.between (0.3f, 0.8f), 0.6f, 0.3f);
        b.ampEnvelope (0.004f, 0.8f, 0.85f, b.between (0.15f, 0.35f));
        monoGlide (b, b.between (0.03f, 0.09f));
        vibratoOnWheel (b);
        b.delay (b.pickFrom ({ 250.0f, 375.0f, 300.0f }), 0.3f, 0.18f, b.chance (0.5f));
        b.reverb (0.45f, 0.12f);
        b.howToPlay = "Play melodies one note at a time; overlapping notes glide, and the mod wheel adds vibrato";
        b.tags.add ("Mono");

        if (c.any ({ "flute", "pipe", "whistle", "breath", "yoru", "icewind", "wind", "rice", "tape", "pan" }))
        {
            b.oscillator (1, "Triangle Bright", 0.7f);
            b.set ("osc1-position", 0.2f);
            noise (b, "White", 0.08f);
            lowpass (b, 2500.0f, 0.1f);
            b.ampEnvelope (0.06f, 0.5f, 0.9f, 0.25f);
            b.core = "breathy flute";
            b.features.add ("air in the attack");
            b.tags.addArray ({ "Soft", "Acoustic" });
        }
        if (c.any ({ "brass", "trumpet", "herald", "muted", "flare", "call" }))
        {
            b.oscillator (1, "Saw Rolloff", 0.75f, 3, 8.0f);
            lowpass (b, 900.0f, 0.15f);
            b.envOctaves ("filter-env", 2.5f);
            b.filterEnvelope (0.06f, 0.4f, 0.5f, 0.2f);
            b.core = "brass lead";
            b.features.add ("a filter that swells open like a brass attack");
            b.tags.add ("Warm");
        }
        if (c.any ({ "sync", "lasso", "arc", "tear", "scream" }))
        {
            b.oscillator (1, "Sync Saw", 0.7f, 1);
            b.choose ("osc1-morph-type", "Sync");
            b.set ("osc1-morph-amount", 0.5f);
            b.modEnvelope (1, 0.001f, 0.6f, 0.3f, 0.3f);
            b.route ("modenv1", "osc1-position", 0.6f);
            b.core = "hard-sync lead";
            b.features.add ("a sync sweep on every note");
            b.tags.add ("Aggressive");
        }
        if (c.any ({ "acid", "orchid" }))
        {
            b.set ("res", 0.75f);
            b.envOctaves ("filter-env", 4.0f);
            b.filterEnvelope (0.001f, 0.2f, 0.1f, 0.1f);
            b.tags.add ("Analog");
        }
        if (c.any ({ "reed", "double", "petite", "caravan", "sitar", "bazaar" }))
        {
            b.oscillator (1, b.pickFrom<const char*> ({ "Formant Buzz", "Reed Piano", "Phase Pulse" }), 0.7f);
            b.choose ("filter-type", "BP");
            b.core = "reedy lead";
            b.tags.add ("Acoustic");
        }
        if (c.any ({ "siren", "waver", "wavering", "pitch", "swanee", "slide", "corkscrew", "rotor" }))
        {
            b.lfo (3, b.between (0.3f, 1.5f), "Tri");
            b.route ("lfo3", "pitch", 0.04f);
            b.features.add ("a pitch that wavers");
            b.tags.add ("Evolving");
        }
        if (c.any ({ "octave", "octaves", "fifths", "twin", "split", "beating" }))
        {
            b.oscillator (2, wave, 0.55f);
            b.semitones (2, c.any ({ "fifths" }) ? 7.0f : 12.0f);
            b.set ("route-osc2-f1", 1.0f);
            b.features.add (c.any ({ "fifths" }) ? "a second oscillator a fifth above" : "a second oscillator an octave above");
        }
        if (c.any ({ "hoover", "rave", "plasma", "fizz", "folded", "rust", "hot" }))
        {
            b.drive (0.5f, "Hard");
            b.tags.add ("Dirty");
        }
        if (c.any ({ "talk", "box", "formant", "larynx", "singer", "choir" }))
        {
            const auto p = b.effect ("VOWEL");
            b.set (p + "vowel-mix", 0.8f);
            b.lfo (4, 0.7f, "Tri");
            b.route ("lfo4", p + "vowel-vowel", 0.5f);
            b.features.add ("a talking vowel filter");
            b.tags.add ("Vocal");
        }
        b.loudness = -18.0f;
    }

    void padVoice (Builder& b)
    {
        const auto& c = b.cues;
        const auto wave = cueWave (b, { "Saw Rolloff", "Super Saw", "Partial Sweep", "Phase Weave", "Saw Opening", "Bloom", "Tidal",
                                        "Valley Run", "Detuned Stack", "Triangle Bright" });
        b.oscillator (1, wave, 0.6f, b.pickFrom ({ 3, 5, 7 }), b.between (10.0f, 25.0f));
        b.oscillator (2, b.pickFrom<const char*> ({ "Saw Rolloff", "Triangle Bright", "Square Width", "Phase Weave", "Sine Warp" }),
                      0.45f, b.pickFrom ({ 1, 3 }), b.between (6.0f, 15.0f));
        b.semitones (2, b.pickFrom ({ 12.0f, 0.0f, 7.0f, -12.0f }));
        b.set ("route-osc2-f1", 1.0f);
        b.core = soundOf (wave) + " pad";
        lowpass (b, b.between (1200.0f, 4000.0f), b.between (0.05f, 0.3f), "LP", "12 dB");
        b.envOctaves ("filter-env", b.between (0.5f, 1.5f));
        b.filterEnvelope (b.between (0.8f, 2.0f), 1.5f, 0.7f, 2.0f);
        b.ampEnvelope (b.between (0.4f, 1.2f), 1.0f, 0.9f, b.between (1.5f, 3.0f));
        b.lfo (1, b.between (0.08f, 0.3f));
        b.route ("lfo1", "osc1-position", b.between (0.2f, 0.4f));
        b.lfo (2, b.between (0.05f, 0.2f), "Tri");
        b.route ("lfo2", "filter1-cutoff", b.between (0.05f, 0.12f));
        modWheelOpensFilter (b, 0.25f);
        b.chorus (0.35f);
        b.reverb (b.between (0.65f, 0.9f), b.between (0.3f, 0.45f));
        b.features.insert (0, "a slow attack");
        b.howToPlay = "Hold chords and let them bloom; the mod wheel opens the filter";
        b.tags.addArray ({ "Ambient", "Wide" });

        if (c.any ({ "choir", "vespers", "angel*", "hymn*", "nave", "space", "breathing", "hoarse", "loft", "congregation", "vaulted",
                     "throat", "lungs", "exhale", "cathedral" }))
        {
            b.oscillator (1, b.pickFrom<const char*> ({ "Formant Voice", "Formant Pair", "Vowel Path" }), 0.65f, 5, 12.0f);
            const auto p = b.effect ("VOWEL");
            b.set (p + "vowel-mix", 0.6f);
            b.set (p + "vowel-vowel", b.between (0.1f, 0.9f));
            b.core = "choir pad";
            b.features.add ("a vowel filter that makes it sing");
            b.tags.add ("Vocal");
        }
        if (c.any ({ "strings", "bows", "quartet", "section", "solina", "velour", "gallery", "leaning", "ensemble", "old", "tremolo" }))
        {
            b.oscillator (1, "Saw Rolloff", 0.6f, 5, 14.0f);
            b.oscillator (2, "Saw Rolloff", 0.45f, 3, 9.0f);
            b.semitones (2, 12.0f);
            lowpass (b, 3000.0f, 0.1f, "LP", "12 dB");
            b.ampEnvelope (0.35f, 1.0f, 0.9f, 1.2f);
            b.core = "string ensemble";
            b.tags.add ("Vintage");
            if (c.any ({ "tremolo", "suspense" }))
            {
                b.lfo (3, 7.0f, "Tri");
                b.route ("lfo3", "level", 0.3f);
                b.features.add ("a fast tremolo");
            }
        }
        if (c.any ({ "brass" }))
        {
            b.oscillator (1, "Saw Rolloff", 0.65f, 3, 8.0f);
            b.filterEnvelope (0.9f, 1.0f, 0.6f, 1.0f);
            b.envOctaves ("filter-env", 2.5f);
            b.core = "slow brass pad";
        }
        if (c.any ({ "glass", "crystal", "ring", "rings", "halo", "tinsel", "prism", "light", "sun", "solar", "bright" }))
        {
            b.cutoff ("cutoff", 6000.0f);
            b.tags.addArray ({ "Bright", "Glassy" });
        }
        if (c.any ({ "sine", "sines", "polar", "drifting", "swarm" }))
        {
            b.oscillator (1, "Sine Warp", 0.6f, 7, 30.0f);
            b.oscillator (2, "Sine Warp", 0.5f, 3, 12.0f);
            b.core = "drifting sine pad";
            b.tags.add ("Soft");
        }
        if (c.any ({ "warm", "velvet", "satin", "amber", "citrus", "velour", "contrail" }))
        {
            b.cutoff ("cutoff", 1300.0f);
            b.tags.add ("Warm");
        }
        if (c.any ({ "dark", "nacht", "night", "brown", "abyss", "undertow", "low", "under", "fog", "kalt", "paralysis" }))
        {
            b.cutoff ("cutoff", 900.0f);
            b.tags.add ("Dark");
        }
        if (c.any ({ "sweep", "scan", "shift", "phase", "evolving", "bloom", "timelapse", "tide", "swings", "drift" }))
        {
            b.lfo (1, b.between (0.04f, 0.1f), "Tri");
            b.route ("lfo1", "filter1-cutoff", 0.25f);
            b.features.add ("a slow filter sweep");
            b.tags.add ("Evolving");
        }
        if (c.any ({ "tape", "old", "solina", "hymn" }))
        {
            const auto p = b.effect ("DRIFT");
            b.set (p + "drift-depth", 0.4f);
            b.tags.add ("Vintage");
        }
        if (c.any ({ "shimmer", "ascension", "updraft", "rising" }))
        {
            const auto p = b.effect ("PITCH");
            b.set (p + "pitch-shift", 0.5f + 12.0f / 48.0f);
            b.set (p + "pitch-mix", 0.25f);
            b.features.add ("an octave shimmer");
        }
        b.loudness = -19.0f;
    }

    void keysVoice (Builder& b)
    {
        const auto& c = b.cues;
        const auto wave = cueWave (b, { "Tine Piano", "Reed Piano", "Triangle Bright", "Organ Drawbars", "Clavinet", "Reed Piano" });
        b.oscillator (1, wave, 0.75f);
        b.core = soundOf (wave) + " keys";
        lowpass (b, b.between (2500.0f, 7000.0f), 0.05f, "LP", "12 dB");
        b.envOctaves ("filter-env", b.between (1.0f, 2.0f));
        b.filterEnvelope (0.001f, b.between (0.4f, 1.2f), 0.3f, 0.4f);
        b.ampEnvelope (0.002f, b.between (1.5f, 3.0f), b.between (0.15f, 0.4f), b.between (0.3f, 0.6f));
        b.set ("vel-filter", 0.7f);
        b.reverb (b.between (0.3f, 0.6f), 0.15f);
        b.howToPlay = "Play it like a keyboard instrument: velocity brightens the tone";

        if (c.any ({ "organ", "drawbar", "drawbars", "stops", "pipes", "harmonium", "smoke", "chapel", "house", "mould", "spin" }))
        {
            b.ampEnvelope (0.005f, 0.5f, 1.0f, 0.08f);
            b.envOctaves ("filter-env", 0.0f);
            if (c.any ({ "spin", "drawbar", "smoke", "house", "rings" }))
            {
                const auto p = b.effect ("ROTARY");
                b.set (p + "rotary-mix", 0.7f);
                b.set (p + "rotary-speed", c.any ({ "spin" }) ? 0.8f : 0.3f);
                b.features.add ("a rotary speaker");
            }
            b.core = "organ";
            b.howToPlay = "Hold chords; the organ sustains as long as the keys are down";
            b.tags.add ("Vintage");
        }
        if (c.any ({ "clav", "funk", "rocking", "strut" }))
        {
            b.oscillator (1, "Clavinet", 0.8f);
            b.ampEnvelope (0.001f, 0.8f, 0.2f, 0.1f);
            b.set ("res", 0.35f);
            b.core = "clavinet";
            b.howToPlay = "Play short, funky rhythm parts; velocity opens the filter";
            b.tags.add ("Vintage");
        }
        if (c.any ({ "bell", "bells", "glass", "celesta", "gamelan", "tower", "temple", "peal", "tin", "toy", "frost", "glacier", "comb" }))
        {
            b.oscillator (2, b.pickFrom<const char*> ({ "FM Bell", "Crystal Chime", "Tubular Bell" }), 0.5f);
            b.semitones (2, 12.0f);
            b.set ("route-osc2-f1", 1.0f);
            b.ampEnvelope (0.001f, 2.5f, 0.0f, 1.2f);
            b.features.add ("bell partials an octave up");
            b.tags.addArray ({ "Bright", "Metallic" });
        }
        if (c.any ({ "mallet", "marimba", "vibes", "pebble", "wood", "ratio", "dulcimer" }))
        {
            b.oscillator (1, b.pickFrom<const char*> ({ "Triangle Bright", "Reed Piano", "Stiff String" }), 0.8f);
            b.ampEnvelope (0.001f, 0.9f, 0.0f, 0.4f);
            b.core = "mallet";
            b.tags.add ("Acoustic");
            if (c.any ({ "vibes", "motor" }))
            {
                b.lfo (3, 5.0f);
                b.route ("lfo3", "level", 0.2f);
                b.features.add ("a motor tremolo");
            }
        }
        if (c.any ({ "piano", "grand", "upright", "parlour", "clearwater", "felt", "hush", "warehouse", "footlights" }))
        {
            b.oscillator (1, b.pickFrom<const char*> ({ "Tine Piano", "Reed Piano", "Stiff String" }), 0.8f);
            b.ampEnvelope (0.001f, 3.0f, 0.1f, 0.5f);
            b.core = "piano";
            b.tags.add ("Acoustic");
            if (c.any ({ "felt", "hush" }))
            {
                b.cutoff ("cutoff", 1500.0f);
                b.tags.add ("Soft");
            }
        }
        if (c.any ({ "harpsi", "harpsichord", "quill", "jack", "mirror" }))
        {
            b.oscillator (1, "Harpsichord", 0.8f);
            b.ampEnvelope (0.001f, 1.5f, 0.0f, 0.3f);
            b.core = "harpsichord";
            b.tags.add ("Bright");
        }
        if (c.any ({ "wurli", "tine", "tines", "ep", "reel", "stage", "jardin", "reed", "reeds", "rust", "67" }))
        {
            b.chorus (0.3f);
            b.tags.add ("Vintage");
        }
        b.loudness = -18.0f;
    }

    void pluckVoice (Builder& b)
    {
        const auto& c = b.cues;
        const auto wave = cueWave (b, { "Pluck Position", "Stiff String", "Triangle Bright", "Saw Rolloff", "Square Width",
                                        "Reed Piano", "Crystal Chime" });
        b.oscillator (1, wave, 0.8f, b.pickFrom ({ 1, 1, 3 }), 8.0f);
        b.core = "plucked " + soundOf (wave);
        // Waves whose energy lies high (formants) need the filter further open.
        const float opening = wave.startsWith ("Formant") || wave == "Vowel Path" ? 3.0f : 1.0f;
        lowpass (b, opening * b.between (600.0f, 1800.0f), b.between (0.1f, 0.4f));
        b.envOctaves ("filter-env", b.between (2.5f, 4.0f));
        b.filterEnvelope (0.001f, b.between (0.12f, 0.35f), 0.0f, 0.2f);
        b.ampEnvelope (0.001f, b.between (0.35f, 0.9f), 0.0f, b.between (0.2f, 0.4f));
        b.delay (b.pickFrom ({ 187.5f, 250.0f, 375.0f }), 0.25f, 0.12f, b.chance (0.5f));
        b.reverb (b.between (0.25f, 0.45f), 0.1f, 0.7f);
        b.howToPlay = "Play short notes and fast lines; each note dies away by itself";
        b.tags.add ("Short");

        if (c.any ({ "harp", "kalimba", "mbira", "marimba", "zither", "banjo", "mandolin", "sitar", "nylon", "strings", "balafon",
                     "steel", "tongue", "six", "pizz", "pizzicato", "snapped", "muted", "palm", "slipping", "clawhammer" }))
        {
            const auto p = b.effect ("STRING");
            b.set (p + "string-mix", 0.6f);
            b.set (p + "string-decay", 0.5f);
            b.set (p + "string-excite", 0.3f);
            b.features.add ("a string resonator");
            b.tags.add ("Acoustic");
        }
        if (c.any ({ "bells", "chimes", "glock*", "icicle", "ice", "glass", "dew", "bead", "tower", "forge", "geiger" }))
        {
            b.oscillator (1, b.pickFrom<const char*> ({ "Crystal Chime", "FM Bell", "Metallic Glass", "Music Box" }), 0.8f);
            b.ampEnvelope (0.001f, 1.1f, 0.0f, 0.5f);
            b.core = "chime pluck";
            b.tags.addArray ({ "Glassy", "Bright" });
        }
        if (c.any ({ "dub", "echo" }))
        {
            b.delay (375.0f, 0.5f, 0.3f, true);
            b.features.add ("dub echoes");
        }
        if (c.any ({ "backwards", "up", "slingshot", "yow", "rubber", "twang", "pop", "plop", "water" }))
        {
            b.modEnvelope (1, 0.0f, 0.08f, 0.0f, 0.05f);
            b.route ("modenv1", "osc1-pitch", b.chance (0.5f) ? 0.08f : -0.08f);
            b.features.add ("a quick pitch bend on the attack");
        }
        if (c.any ({ "digital", "ping", "80", "spark" }))
            b.tags.add ("Digital");
        b.loudness = -18.0f;
    }

    void percussionVoice (Builder& b)
    {
        const auto& c = b.cues;
        b.howToPlay = "Play single hits; velocity sets the strength";
        b.tags.add ("Short");
        b.set ("res", 0.0f);
        b.on ("sub-on", false);
        b.set ("sub-level", 0.0f);
        b.loudness = -20.0f;

        if (c.any ({ "kick", "boom", "808", "round", "engine", "sledge", "monolith", "push" }))
        {
            b.oscillator (1, "Sine Warp", 0.9f);
            b.set ("osc1-position", 0.0f);
            b.semitones (1, -12.0f);
            b.modEnvelope (1, 0.0f, b.between (0.04f, 0.08f), 0.0f, 0.05f);
            b.route ("modenv1", "osc1-pitch", b.between (0.18f, 0.26f));
            b.ampEnvelope (0.001f, b.between (0.3f, 0.7f), 0.0f, 0.1f);
            lowpass (b, 2000.0f, 0.0f);
            b.core = "kick drum";
            b.features.add ("a pitch-swept sine body");
            if (c.any ({ "engine", "sledge", "push" }))
                b.drive (0.5f, "Hard");
            return;
        }
        if (c.any ({ "snare", "clap", "snap", "crack", "static", "scream" }))
        {
            b.oscillator (1, "Triangle Bright", 0.4f);
            b.semitones (1, 5.0f);
            noise (b, c.any ({ "clap" }) ? "Pink" : "Snare Wire", 0.8f);
            b.ampEnvelope (0.001f, b.between (0.15f, 0.3f), 0.0f, 0.1f);
            b.modEnvelope (1, 0.0f, 0.03f, 0.0f, 0.03f);
            b.route ("modenv1", "osc1-pitch", 0.1f);
            b.on ("filter-on");
            b.choose ("filter-type", "HP");
            b.cutoff ("cutoff", 300.0f);
            b.core = c.any ({ "clap" }) ? "hand clap" : "snare";
            b.features.add ("a noise burst over a short tone");
            b.tags.add ("Noisy");
            if (c.any ({ "hall" }))
                b.reverb (0.6f, 0.25f);
            return;
        }
        if (c.any ({ "hat", "hats", "shaker", "chirp", "ride", "wash", "rack" }) && ! c.any ({ "bell" }))
        {
            noise (b, c.any ({ "shaker" }) ? "Blue" : "White", 0.9f);
            b.set ("osc1-level", 0.0f);
            b.on ("osc1-on", false);
            b.ampEnvelope (0.001f, c.any ({ "ride", "wash" }) ? 0.9f : 0.09f, 0.0f, 0.05f);
            b.on ("filter-on");
            b.choose ("filter-type", "HP");
            b.cutoff ("cutoff", 7000.0f);
            b.core = c.any ({ "ride", "wash" }) ? "ride cymbal" : "hi-hat";
            b.tags.add ("Noisy");
            return;
        }
        if (c.any ({ "bell", "agogo", "gong", "iron", "ranch", "rivet", "metal", "impact" }))
        {
            b.oscillator (1, b.pickFrom<const char*> ({ "FM Clang", "Tubular Bell", "Bell Shift", "FM Bell" }), 0.8f);
            b.oscillator (2, "FM Ratio Climb", 0.35f);
            b.semitones (2, 19.0f);
            b.set ("route-osc2-f1", 1.0f);
            b.ampEnvelope (0.001f, c.any ({ "gong", "impact" }) ? 1.2f : 0.5f, 0.0f, 0.3f);
            lowpass (b, 9000.0f, 0.0f);
            b.core = c.any ({ "gong" }) ? "gong" : "metal bell";
            b.tags.add ("Metallic");
            if (c.any ({ "gong", "descent" }))
            {
                b.modEnvelope (1, 0.0f, 1.0f, 0.0f, 0.5f);
                b.route ("modenv1", "osc1-pitch", 0.03f);
            }
            return;
        }
        // Toms, congas, bongos, wood blocks, timpani: a tuned, damped body.
        b.oscillator (1, b.pickFrom<const char*> ({ "Sine Warp", "Triangle Bright", "Triangle Bright" }), 0.85f);
        b.semitones (1, c.any ({ "block", "tick", "clave", "rim", "knock", "log", "wood" }) ? 12.0f : -5.0f);
        b.modEnvelope (1, 0.0f, 0.06f, 0.0f, 0.05f);
        b.route ("modenv1", "osc1-pitch", b.between (0.04f, 0.1f));
        noise (b, "Pink", 0.15f);
        b.ampEnvelope (0.001f, c.any ({ "timpani", "thunder", "taiko", "kettle" }) ? 0.9f : b.between (0.15f, 0.4f), 0.0f, 0.1f);
        lowpass (b, 3000.0f, 0.1f);
        b.core = c.any ({ "block", "tick", "clave", "rim", "knock", "log", "wood" }) ? "wood block" : "tuned drum";
        b.tags.add ("Acoustic");
        if (c.any ({ "talking" }))
        {
            b.route ("modenv1", "osc1-pitch", 0.15f);
            b.features.add ("a talking pitch bend");
        }
    }

    void textureVoice (Builder& b)
    {
        const auto& c = b.cues;
        const auto wave = cueWave (b, { "Noise Ride", "Grain Cloud", "Hiss Band", "Phase Rip", "Partial Sweep", "Noise Formant",
                                        "Bloom", "Tidal" });
        b.oscillator (1, wave, 0.6f, 3, 20.0f);
        b.core = soundOf (wave) + " texture";
        lowpass (b, b.between (1500.0f, 5000.0f), b.between (0.1f, 0.4f), "LP", "12 dB");
        b.ampEnvelope (b.between (0.3f, 1.0f), 1.0f, 0.9f, b.between (1.5f, 3.0f));
        b.lfo (1, b.between (0.05f, 0.25f), "Tri");
        b.route ("lfo1", "osc1-position", 0.4f);
        b.lfo (2, b.between (0.1f, 0.5f));
        b.route ("lfo2", "filter1-cutoff", 0.15f);
        b.reverb (b.between (0.7f, 0.95f), b.between (0.35f, 0.5f));
        b.features.add ("a slowly moving wavetable");
        b.howToPlay = "Hold a note or a cluster and let it move";
        b.tags.addArray ({ "Evolving", "Ambient" });

        if (c.any ({ "rain", "downpour", "wind", "storm", "crackle*", "vinyl", "dust", "tape", "static", "shortwave", "radio", "signal",
                     "sand", "brush", "hornet", "racetrack", "data", "tunnel", "tundra", "updraft", "chewed", "cassette" }))
        {
            noise (b, c.any ({ "rain", "downpour" }) ? "Rain Close" : c.any ({ "wind", "storm", "tunnel", "tundra", "updraft" }) ? "Wind Low"
                     : c.any ({ "vinyl", "dust", "crackle*" }) ? "Vinyl Crackle" : c.any ({ "static", "shortwave", "radio", "signal" }) ? "Static AM"
                     : b.pickFrom<const char*> ({ "Pink", "Tape Hiss", "Brown" }), 0.5f);
            b.features.add ("a bed of noise");
            b.tags.add ("Noisy");
        }
        if (c.any ({ "choir", "ghosts", "psalm", "hymnal", "party", "dust" }))
        {
            const auto p = b.effect ("VOWEL");
            b.set (p + "vowel-mix", 0.6f);
            b.tags.add ("Vocal");
        }
        if (c.any ({ "chimes", "tines", "glass", "metal", "garden", "billiard", "popcorn", "firefly", "cicada", "cricket", "crickets" }))
        {
            b.oscillator (2, b.pickFrom<const char*> ({ "Crystal Chime", "Metallic Glass", "FM Bell" }), 0.4f);
            b.semitones (2, 24.0f);
            b.set ("route-osc2-f1", 1.0f);
            b.lfo (3, b.between (3.0f, 9.0f), "Square");
            b.route ("lfo3", "osc2-level", 0.5f);
            b.features.add ("flickering high partials");
            b.tags.add ("Glassy");
        }
        if (c.any ({ "abyss", "abyssal", "trench", "leviathan", "black", "monolith", "substation", "limestone", "red", "far" }))
        {
            b.cutoff ("cutoff", 700.0f);
            sub (b, 0.4f);
            b.tags.addArray ({ "Dark", "Cinematic" });
        }
        if (c.any ({ "shimmer", "wake", "mist", "water", "vine", "aviary" }))
        {
            b.chorus (0.4f, 0.5f);
            b.tags.add ("Wide");
        }
        b.loudness = -20.0f;
    }

    void chordVoice (Builder& b)
    {
        const auto& c = b.cues;
        const auto wave = cueWave (b, { "Saw Rolloff", "Square Width", "Super Saw", "Organ Drawbars", "Saw Stack", "Detuned Stack" });
        b.oscillator (1, wave, 0.65f, 3, 12.0f);
        b.core = soundOf (wave) + " chord";
        b.on ("chord-on");
        b.choose ("chord-type", c.any ({ "seventh" }) ? "7th" : c.any ({ "sus" }) ? "Sus 4" : c.any ({ "braam", "titan" }) ? "Power"
                                                            : b.pickFrom<const char*> ({ "Triad", "Add9", "Octave" }));
        lowpass (b, b.between (1500.0f, 3500.0f), 0.2f);
        b.envOctaves ("filter-env", 2.0f);
        b.filterEnvelope (0.002f, 0.3f, 0.3f, 0.3f);
        b.ampEnvelope (0.003f, b.between (0.4f, 0.9f), b.between (0.0f, 0.3f), 0.35f);
        b.reverb (0.5f, 0.18f);
        b.howToPlay = "One key plays the whole chord: play stabs and rhythms with single notes";
        b.tags.add ("Short");

        if (c.any ({ "brass", "horn", "horns", "fanfare", "orchestral", "staccato", "bows", "titan", "braam" }))
        {
            b.oscillator (1, "Saw Rolloff", 0.7f, 5, 10.0f);
            b.filterEnvelope (0.04f, 0.4f, 0.4f, 0.3f);
            b.tags.add ("Cinematic");
            if (c.any ({ "titan", "braam" }))
            {
                sub (b, 0.5f);
                b.ampEnvelope (0.02f, 2.0f, 0.6f, 1.0f);
                b.drive (0.35f, "Tape");
            }
        }
        if (c.any ({ "organ", "skip" }))
        {
            b.oscillator (1, "Organ Drawbars", 0.7f);
            b.ampEnvelope (0.004f, 0.3f, 0.8f, 0.1f);
        }
        if (c.any ({ "pump", "heart", "clave", "pulse", "palm" }))
        {
            b.lfo (1, 2.0f, "Saw Dn");
            b.route ("lfo1", "level", 0.4f);
            b.features.add ("a pumping level");
            b.tags.add ("Rhythmic");
        }
        if (c.any ({ "bells", "cluster" }))
        {
            b.oscillator (1, "FM Bell", 0.7f);
            b.choose ("chord-type", "Add9");
            b.ampEnvelope (0.001f, 1.5f, 0.0f, 0.8f);
            b.tags.add ("Glassy");
        }
        if (c.any ({ "dub", "tidal", "liquid", "wobbly" }))
        {
            b.delay (375.0f, 0.45f, 0.25f, true);
        }
        b.loudness = -18.0f;
    }

    void arpVoice (Builder& b)
    {
        const auto& c = b.cues;
        pluckVoice (b);
        b.tags.removeString ("Short");
        b.on ("arp-on");
        b.choose ("arp-mode", c.any ({ "diverge" }) ? "Diverge" : c.any ({ "pinky" }) ? "Pinky" : c.any ({ "thumb" }) ? "Thumb"
                             : c.any ({ "rand" }) ? "Rand x2" : c.any ({ "cascade", "shatterfall", "snow" }) ? "Down"
                             : c.any ({ "hopscotch", "walk" }) ? "Up/Down" : b.pickFrom<const char*> ({ "Up", "Up/Down", "Random", "Converge" }));
        b.choose ("note-rate", c.any ({ "triplets" }) ? "1/8T" : b.pickFrom<const char*> ({ "1/16", "1/16", "1/8", "1/16T" }));
        b.choose ("arp-octaves", juce::String (b.pickFrom ({ 2, 2, 3 })));
        b.set ("arp-gate", b.between (0.4f, 0.8f));
        if (b.chance (0.4f))
        {
            b.choose ("arp-shift", "+7 st");
            b.choose ("arp-shift-cycles", "2 passes");
        }
        b.core = "arpeggiated " + b.core;
        b.howToPlay = "Hold a note or a chord: the arpeggiator plays it across the octaves in time";
        b.tags.add ("Rhythmic");
        if (c.any ({ "chip", "handheld", "royale" }))
        {
            b.oscillator (1, "Square Width", 0.7f);
            const auto p = b.effect ("CRUSH");
            b.set (p + "crush-mix", 0.6f);
            b.tags.add ("Digital");
        }
        if (c.any ({ "disco", "neon" }))
        {
            b.lfo (3, 0.25f, "Sine");
            b.route ("lfo3", "filter1-cutoff", 0.3f);
            b.features.add ("a filter that sweeps over the bars");
        }
        b.loudness = -18.0f;
    }

    // A one-bar pattern of sixteenth notes drawn from a scale, seeded from the name.
    void sequencePattern (Builder& b, int root, int steps)
    {
        static const int minorScale[] = { 0, 3, 5, 7, 10, 12 };
        const int tick = 1260;
        for (int s = 0; s < steps; ++s)
        {
            if (s % 4 != 0 && b.chance (0.3f))
                continue;
            PatternNote note;
            note.start = s * tick;
            note.len = b.chance (0.25f) ? tick * 2 : (int) (tick * b.between (0.4f, 0.9f));
            note.pitch = std::clamp (root + minorScale[b.pick (6)] + (b.chance (0.2f) ? 12 : 0), 24, 84);
            note.level = s % 4 == 0 ? 1.0f : b.between (0.5f, 0.85f);
            b.pattern.notes.push_back (note);
        }
    }

    void sequenceVoice (Builder& b)
    {
        const auto& c = b.cues;
        const bool bassLine = c.any ({ "acid", "bass", "low", "submarine", "concrete", "line", "eurodance", "psy", "rush", "wobble" });
        if (bassLine)
            bassVoice (b);
        else
            pluckVoice (b);
        b.tags.removeString ("Short");
        b.tags.removeString ("Mono");
        b.on ("voice-mono", false);
        b.on ("voice-legato", false);
        sequencePattern (b, bassLine ? 36 : 48, c.any ({ "seven", "7" }) ? 14 : c.any ({ "five" }) ? 10 : c.any ({ "waltz" }) ? 12 : 16);
        b.choose ("seq-trigger", "Key");
        b.set ("seq-length", 0.125f);
        b.set ("seq-gate", b.between (0.5f, 0.9f));
        if (c.any ({ "waltz" }))
            b.choose ("seq-signature", "3/4");
        if (c.any ({ "seven", "7" }))
            b.choose ("seq-signature", "7/4");
        if (c.any ({ "five" }))
            b.choose ("seq-signature", "5/4");
        if (c.any ({ "shuffle", "skanking", "swing", "groove", "jitterbug", "offbeat", "broken" }))
        {
            b.choose ("groove-template", "Swing");
            b.set ("groove-amount", 0.5f);
        }
        if (c.any ({ "acid" }))
        {
            b.set ("res", 0.78f);
            b.envOctaves ("filter-env", 4.0f);
        }
        if (c.any ({ "gate", "trance", "choir", "vocal" }))
        {
            const auto p = b.effect ("VOWEL");
            b.set (p + "vowel-mix", 0.5f);
            b.tags.add ("Vocal");
        }
        b.core = "sequenced " + b.core;
        b.howToPlay = "Hold one key: the pattern plays from it in time with the tempo";
        b.tags.add ("Rhythmic");
        b.loudness = -18.0f;
    }

    void fxVoice (Builder& b)
    {
        const auto& c = b.cues;
        const auto wave = cueWave (b, { "Phase Rip", "FM Feedback", "Noise Ride", "Resonant Sweep", "Sync Saw", "Bit Crush" });
        b.oscillator (1, wave, 0.6f);
        b.core = "sound effect";
        lowpass (b, 2500.0f, 0.4f);
        b.ampEnvelope (0.01f, 2.0f, 0.8f, 1.0f);
        b.reverb (0.7f, 0.3f);
        b.howToPlay = "Play one note and hold it; the sound unfolds by itself";
        b.tags.add ("Cinematic");

        if (c.any ({ "riser", "lift", "build", "turnaround", "updraft", "eight" }))
        {
            noise (b, "White", 0.5f);
            b.modEnvelope (1, 3.0f, 0.1f, 1.0f, 0.5f);
            b.route ("modenv1", "filter1-cutoff", 0.5f);
            b.route ("modenv1", "pitch", 0.6f);
            b.cutoff ("cutoff", 300.0f);
            b.core = "noise riser";
            b.features.add ("a filter and pitch that climb for three seconds");
            b.tags.add ("Noisy");
        }
        else if (c.any ({ "downlifter", "halt", "descent", "impact", "crater", "whoosh", "barberfall" }))
        {
            noise (b, "Pink", 0.4f);
            b.modEnvelope (1, 0.0f, 2.5f, 0.0f, 0.5f);
            b.route ("modenv1", "pitch", 0.8f);
            b.route ("modenv1", "filter1-cutoff", 0.4f);
            b.ampEnvelope (0.005f, 2.5f, 0.0f, 0.8f);
            b.core = c.any ({ "impact", "crater" }) ? "impact" : "falling sweep";
            b.features.add ("a pitch and filter that fall away");
        }
        else if (c.any ({ "siren", "raid", "sonar", "ping", "morse", "signal", "contact", "chirp", "songbird", "droid", "laser*", "volley" }))
        {
            b.oscillator (1, c.any ({ "morse", "sonar", "ping" }) ? "Sine Warp"
                                 : b.pickFrom<const char*> ({ "Square Width", "FM Feedback", "Sync Pulse", "Phase Rip" }), 0.6f);
            b.semitones (1, (float) b.pickFrom ({ -12, -7, -5, 3, 5, 7, 12, 19 }));
            b.lfo (1, c.any ({ "siren", "raid" }) ? b.between (0.2f, 0.4f) : c.any ({ "morse" }) ? 6.0f : b.between (3.0f, 12.0f),
                   c.any ({ "morse" }) ? "Square" : b.pickFrom<const char*> ({ "Tri", "Saw", "S&H", "Bounce" }));
            b.route ("lfo1", c.any ({ "morse" }) ? "level" : "pitch", c.any ({ "siren", "raid" }) ? 0.5f : 0.3f);
            b.delay (300.0f, 0.4f, 0.25f, true);
            b.core = c.any ({ "siren", "raid" }) ? "siren" : "signal";
            b.features.add ("a pitch that moves on an LFO");
        }
        else
        {
            noise (b, "Crackle Coarse", 0.3f);
            b.lfo (1, b.between (0.5f, 4.0f), "S&H");
            b.route ("lfo1", "filter1-cutoff", 0.4f);
            b.route ("lfo1", "osc1-position", 0.5f);
            b.core = "glitching effect";
            b.features.add ("a random modulation of the filter and wave");
            b.tags.add ("Digital");
        }
        if (c.any ({ "stutter", "edit", "loose", "jack" }))
        {
            b.lfo (2, 8.0f, "Square");
            b.route ("lfo2", "level", 0.6f);
            b.tags.add ("Rhythmic");
        }
        b.loudness = -19.0f;
    }

    //==== Tags and description ===============================================
    // Tags that the cues of a name give every category.
    void cueTags (Builder& b)
    {
        const auto& c = b.cues;
        struct Rule
        {
            std::initializer_list<const char*> words;
            const char* tag;
        };
        const Rule rules[] = {
            { { "warm", "tube", "valve", "amber", "velvet", "satin", "glow", "copper", "velour" }, "Warm" },
            { { "bright", "sun", "solar", "light", "daily", "neon", "diamond", "ultraviolet", "citrus" }, "Bright" },
            { { "dark", "night", "nacht", "abyss", "black", "shadow", "deep", "midnight", "moon" }, "Dark" },
            { { "soft", "felt", "hush", "pillow", "lullaby", "gentle", "silk" }, "Soft" },
            { { "vintage", "tape", "67", "old", "worn", "reel", "solina", "vinyl", "cassette" }, "Vintage" },
            { { "wide", "stadium", "dome", "supersaw" }, "Wide" },
            { { "fm", "ratio" }, "FM" },
            { { "digital", "data", "mainframe", "bit*", "chip", "glitch*", "droid" }, "Digital" },
            { { "cinematic", "braam", "titan", "impact", "monolith", "leviathan", "orchestral" }, "Cinematic" },
            { { "dirty", "fried", "rust", "grit", "fuzz", "crush" }, "Dirty" },
        };
        for (const auto& rule : rules)
            if (c.any (rule.words))
                b.tags.add (rule.tag);
    }

    juce::String sentence (juce::String text)
    {
        text = text.trim();
        if (text.isEmpty())
            return {};
        return text.substring (0, 1).toUpperCase() + text.substring (1) + ".";
    }

    juce::String article (const juce::String& phrase)
    {
        // "FM" is read letter by letter: an FM bass.
        return juce::String ("aeiou").containsChar (phrase.toLowerCase()[0]) || phrase.startsWith ("FM") ? "An " : "A ";
    }

    juce::String describe (Builder& b)
    {
        juce::StringArray features;
        bool echoes = false;
        for (const auto& f : b.features)
        {
            // One echo is enough to name.
            const bool echo = f.contains ("echo");
            if (echo && echoes)
                continue;
            echoes = echoes || echo;
            features.addIfNotAlreadyThere (f);
        }
        // The description names at most three features, the most telling first.
        while (features.size() > 3)
            features.remove (features.size() - 1);

        auto what = article (b.core) + b.core;
        if (! features.isEmpty())
        {
            what << " with ";
            for (int i = 0; i < features.size(); ++i)
                what << (i == 0 ? "" : i == features.size() - 1 ? " and " : ", ") << features[i];
        }
        return sentence (what) + " " + sentence (b.howToPlay);
    }

    void finishTags (Builder& b)
    {
        juce::StringArray tags;
        for (const auto& t : b.tags)
            if (! tags.contains (t, true))
                tags.add (t);
        // At most four tags, the most specific (the cue tags, added last) kept.
        while (tags.size() > 4)
            tags.remove (0);
        tags.sort (false);
        b.tags = tags;
    }

    Design plan (const juce::String& name, const juce::String& category, int variant)
    {
        Builder b (name, category, variant);
        if (category == "Bass") bassVoice (b);
        else if (category == "Lead") leadVoice (b);
        else if (category == "Pad") padVoice (b);
        else if (category == "Keys") keysVoice (b);
        else if (category == "Pluck") pluckVoice (b);
        else if (category == "Percussion") percussionVoice (b);
        else if (category == "Texture") textureVoice (b);
        else if (category == "Chord") chordVoice (b);
        else if (category == "Arp") arpVoice (b);
        else if (category == "Sequence") sequenceVoice (b);
        else if (category == "FX") fxVoice (b);
        else throw std::runtime_error (("no voice for the category " + category).toStdString());

        // A last seeded touch so that sounds built from the same cues differ:
        // the first oscillator's wavetable position and the filter's character.
        if (! b.cues.any ({ "kick", "boom", "808" }))
            b.set ("osc1-position", b.between (0.15f, 0.85f));
        b.set ("filter-character", b.between (0.0f, 0.3f));
        for (auto& [id, value] : b.values)
            if (id == "cutoff")
                value = unit (value + b.between (-0.05f, 0.05f)); // about a third of an octave either way

        cueTags (b);
        finishTags (b);

        Design d;
        d.entry.name = name;
        d.entry.category = category;
        d.entry.tags = b.tags;
        d.entry.rating = name == "Cluster Of Little Bells" ? 1 : 0;
        d.entry.description = describe (b);
        d.values = b.values;
        for (const auto& [id, number] : b.numbers)
            d.values.emplace_back ("=" + id, (float) number); // resolved through the texts when applied
        d.routes = b.routes;
        d.pattern = b.pattern;
        d.targetLoudnessDb = b.loudness;
        d.variant = variant;
        return d;
    }

    // The normalised value whose text reads as the wanted number (seconds for
    // times, Hz for frequencies), by bisection over the parameter's own text.
    float valueForNumber (const juce::RangedAudioParameter& parameter, double wanted)
    {
        const auto numberOf = [&parameter] (float v)
        {
            const auto text = parameter.getText (v, 64).trim();
            double x = text.getDoubleValue();
            if (text.endsWith ("kHz"))
                x *= 1000.0;
            else if (text.endsWith ("ms"))
                x *= 0.001;
            return x;
        };
        float low = 0.0f, high = 1.0f;
        if (wanted <= numberOf (low))
            return low;
        if (wanted >= numberOf (high))
            return high;
        for (int i = 0; i < 40; ++i)
        {
            const float mid = 0.5f * (low + high);
            (numberOf (mid) < wanted ? low : high) = mid;
        }
        return 0.5f * (low + high);
    }
} // namespace

FactoryEntry describeEntry (const juce::String& name, const juce::String& category)
{
    return plan (name, category, 0).entry;
}

Design designSound (const juce::String& name, const juce::String& category, int variant)
{
    return plan (name, category, variant);
}

void applyDesign (BrevalonProcessor& processor, const Design& design, float levelScale)
{
    processor.loadInitPatch();
    const auto setValue = [&processor, &design] (const juce::String& id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id);
        if (parameter == nullptr)
            throw std::runtime_error (("the recipe of " + design.entry.name + " names no parameter " + id).toStdString());
        parameter->setValueNotifyingHost (value);
    };

    for (const auto& [id, value] : design.values)
    {
        if (id.startsWith ("="))
        {
            const auto realId = id.substring (1);
            auto* parameter = processor.parameters.getParameter (realId);
            if (parameter == nullptr)
                throw std::runtime_error (("the recipe of " + design.entry.name + " names no parameter " + realId).toStdString());
            parameter->setValueNotifyingHost (valueForNumber (*parameter, value));
        }
        else
        {
            setValue (id, value);
        }
    }

    // The calibration's gain: a boost goes into the voice gain (0 to +24 dB)
    // first; a cut, or what is left of a boost, into the master level (a gain
    // of level squared).
    {
        float db = levelScale > 0.0f ? 20.0f * std::log10 (levelScale) : -120.0f;
        if (db > 0.0f)
        {
            const float boost = std::min (db, 24.0f);
            setValue ("voice-gain", boost / 24.0f);
            db -= boost;
        }
        const float level = processor.parameters.getParameter ("level")->getValue();
        setValue ("level", unit (level * std::pow (10.0f, db / 40.0f)));
    }

    for (const auto& route : design.routes)
        if (! processor.matrix.setRouteAmount (route.source, route.destination, route.amount))
            throw std::runtime_error (("the recipe of " + design.entry.name + " routes " + route.source + " to "
                                       + route.destination + ", which the matrix refuses")
                                          .toStdString());

    processor.setSequencerPattern (design.pattern, false);
}

juce::String patchDocument (const FactoryEntry& entry, const juce::String& patchXml)
{
    juce::XmlElement document ("BREVALONPATCH");
    document.setAttribute ("version", "1");
    document.setAttribute ("name", entry.name);
    document.setAttribute ("path", entry.shelfPath());
    document.setAttribute ("category", entry.category);
    document.setAttribute ("author", factoryAuthor);
    document.setAttribute ("description", entry.description);
    document.setAttribute ("notes", juce::String());
    document.setAttribute ("rating", juce::String (entry.rating));
    document.setAttribute ("favourite", "0");
    document.setAttribute ("tags", entry.tags.joinIntoString ("|"));

    auto patch = juce::parseXML (patchXml);
    if (patch == nullptr)
        throw std::runtime_error (("the processor's patch of " + entry.name + " is not XML").toStdString());
    document.createNewChildElement ("STATE")->addChildElement (patch.release());
    return document.toString();
}
} // namespace brevalon::sounddesign
