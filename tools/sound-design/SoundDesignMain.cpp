// The sound-design program.
//
//     brevalon_sound_design write <folder> [category...] writes the factory sounds into <folder>/<Category>/
//     brevalon_sound_design listen <folder> [name...]  renders the embedded bank: a WAV file and a
//                                                     spectrogram per sound, a contact sheet per category
//     brevalon_sound_design probe <name...> [id=value...] designs, renders and checks sounds (recipe tuning)
//     brevalon_sound_design cues [--detail] [name...]   checks the cues of the embedded sounds' names
//     brevalon_sound_design params [word...]           prints the texts of parameters across their range
//
// "write" designs each sound from its recipe, renders it, scales its level to
// its category's loudness, sets the processor to it and writes the
// processor's own patch XML in the patch document; it checks each sound as
// the render tests do (its cues, its macros, its distance from the others of
// its category, its structure and description) and exits with 1 when a check
// fails. scripts/sound-design.sh runs it on resources/factory.

#include "engine/processor/BrevalonProcessor.h"
#include "library/FactorySounds.h"
#include "library/PatchStorage.h"
#include "tools/sound-design/Analysis.h"
#include "tools/sound-design/Audition.h"
#include "tools/sound-design/Catalogue.h"
#include "tools/sound-design/Cues.h"
#include "tools/sound-design/Recipes.h"
#include "tools/sound-design/Structure.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <mutex>
#include <thread>

namespace
{
using namespace brevalon;
using namespace brevalon::sounddesign;

int jobCount()
{
    if (const char* jobs = std::getenv ("BREVALON_JOBS"))
        return std::max (1, std::atoi (jobs));
    return std::max (1, (int) std::thread::hardware_concurrency() / 2);
}

// Runs work(i) for i in [0, count) on several threads.
template <typename Work>
void parallelFor (int count, Work&& work)
{
    std::atomic<int> next { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < jobCount(); ++t)
        threads.emplace_back ([&]
        {
            for (int i = next++; i < count; i = next++)
                work (i);
        });
    for (auto& thread : threads)
        thread.join();
}

// A few measures of a render, for tuning a recipe by ear and eye.
juce::String renderDetail (const Audition& audition)
{
    const RenderAnalysis a (audition);
    juce::String text;
    text << "    loudest " << juce::String (a.loudestDb(), 1) << " dB at " << juce::String (a.loudestSeconds(), 2) << " s; onsets";
    for (auto t : a.onsets())
        text << " " << juce::String (t, 3);
    text << "\n    level (dB, every 0.1 s):";
    for (double t = 0.0; t < a.totalSeconds(); t += 0.1)
        text << " " << juce::String (a.meanLevelDb (t, t + 0.1) - a.loudestDb(), 0);
    text << "\n    centroid (Hz, every 0.1 s):";
    for (double t = 0.0; t < a.totalSeconds(); t += 0.1)
        text << " " << juce::String (a.centroidHz()[(size_t) a.frameAt (t + 0.05)], 0);
    text << "\n    pitch (Hz, every 0.1 s):";
    for (double t = 0.0; t < a.totalSeconds(); t += 0.1)
        text << " " << juce::String (a.pitchHz()[(size_t) a.frameAt (t + 0.05)], 1);
    text << "\n    side " << juce::String (a.sideDb(), 1) << " dB; band flatness "
         << juce::String (a.bandFlatness (300.0, 12000.0, 0.0, a.totalSeconds()), 3) << "; notes";
    for (int n : audition.notes)
        text << " " << n;
    return text;
}

// One designed sound, written and checked: its patch with the calibrated
// level, what its renders show, and what the checks found wrong.
struct Written
{
    Design design;
    juce::String patch, report, structure;
    std::vector<float> picture;
    juce::StringArray problems;
    MacroDeltas macros;
};

// The margin by which the writer asks a macro to pass the render tests' rule
// of audibility, so that a small change in the engine does not fail them.
constexpr float audibleMarginDb = 2.0f;

Written designAndCheck (const FactoryEntry& entry)
{
    Written w;
    w.design = designSound (entry.name, entry.category);
    const auto& design = w.design;

    float scale = 1.0f;
    Measures m;
    Audition last;
    // Loudness follows the gain nearly in proportion (drives and dynamics
    // bend it): measured steps until the loudness is within a quarter of a dB
    // (or the peak holds it back), at most four.
    for (int pass = 0; pass < 4; ++pass)
    {
        last = auditionDesign (design, scale);
        m = measure (last);
        const float step = calibratedScale (m, design.targetLoudnessDb);
        scale *= step;
        if (pass > 0 && std::abs (toDb (step)) < 0.25f)
            break;
    }
    if (std::abs (m.loudnessDb - design.targetLoudnessDb) > 1.5f)
        w.problems.add ("misses its loudness (" + juce::String (m.loudnessDb, 1) + " dB)");
    w.report = design.entry.category + "/" + design.entry.name + ": loudness " + juce::String (m.loudnessDb, 1) + " dB, peak "
               + juce::String (m.peakDb, 1) + " dB, tail " + juce::String (m.tailDb, 1) + " dB, sustain " + juce::String (m.sustainDb, 1)
               + " dB, scale " + juce::String (toDb (scale), 1) + " dB";
    for (const auto& miss : missedCues (entry.name, entry.category, last))
        w.problems.add ("cue " + miss);

    {
        BrevalonProcessor processor;
        applyDesign (processor, design, scale);
        w.patch = processor.capturePatchXml();
    }
    const auto full = auditionPatch (w.patch, entry.category);
    const auto fm = measure (full);
    if (! full.finite)
        w.problems.add ("a sample is not finite");
    if (fm.peakDb >= -0.5f)
        w.problems.add ("peaks at " + juce::String (fm.peakDb, 1) + " dB before the limiter");
    if ((entry.category == "Pluck" || entry.category == "Percussion") && fm.tailDb >= -40.0f)
        w.problems.add ("does not die away within 3 s (" + juce::String (fm.tailDb, 1) + " dB)");
    if ((entry.category == "Pad" || entry.category == "Texture") && fm.sustainDb <= -10.0f)
        w.problems.add ("does not hold (" + juce::String (fm.sustainDb, 1) + " dB)");
    if ((entry.category == "Arp" || entry.category == "Sequence") && full.notesStarted <= (int) full.plan.notes.size())
        w.problems.add ("its player does not play");

    const auto reference = auditionPatch (w.patch, entry.category, shortRenderSeconds);
    w.picture = fingerprint (reference);
    w.macros = macroDeltas (w.patch, entry.category, reference);
    int audible = 0;
    juce::StringArray deltas;
    for (const auto& macro : w.macros.macros)
    {
        audible += movesAudibly (macro, w.macros.floorDb, audibleMarginDb) ? 1 : 0;
        deltas.add (macro.name + " " + juce::String (macro.deltaDb, 1) + " dB / " + juce::String (macro.spectralDb, 1) + " dB");
    }
    w.report << "; macros " << deltas.joinIntoString (", ") << " (floor " << juce::String (w.macros.floorDb, 1) << " dB)";
    if (audible < 2)
        w.problems.add ("only " + juce::String (audible) + " macros move it audibly with a margin (" + deltas.joinIntoString (", ") + ")");
    w.structure = structureOf (w.patch);
    return w;
}

// The least spectral distance two sounds of a category keep when written:
// the render tests ask for 2 dB, the writer for a margin above it.
constexpr float distinctFloorDb = 2.5f;

// Writes the factory sounds (all, or those of the named categories) into the
// folder and reports every check that fails; the files are written even then,
// so that they can be heard.
int writeBank (const juce::File& folder, const juce::StringArray& only)
{
    std::vector<FactoryEntry> entries;
    for (const auto& entry : factoryCatalogue())
        if (only.isEmpty() || only.contains (entry.category))
            entries.push_back (entry);
    const int count = (int) entries.size();
    std::vector<Written> written ((size_t) count);
    std::atomic<int> failures { 0 };

    parallelFor (count, [&] (int i)
    {
        try
        {
            written[(size_t) i] = designAndCheck (entries[(size_t) i]);
        }
        catch (const std::exception& e)
        {
            written[(size_t) i].report = "FAILED " + entries[(size_t) i].name + ": " + e.what();
            ++failures;
        }
    });

    // Checks between the sounds.
    std::map<juce::String, juce::String> descriptions, settings;
    for (int i = 0; i < count; ++i)
    {
        auto& w = written[(size_t) i];
        if (w.patch.isEmpty())
            continue;
        const auto& entry = entries[(size_t) i];
        for (int j = 0; j < i; ++j)
        {
            const auto& other = written[(size_t) j];
            if (other.patch.isEmpty() || entries[(size_t) j].category != entry.category)
                continue;
            const auto d = spectralDistance (w.picture, other.picture);
            if (d < distinctFloorDb)
                w.problems.add ("renders like " + entries[(size_t) j].name + " (" + juce::String (d, 2) + " dB)");
            if (w.structure == other.structure)
                w.problems.add ("has the structure of " + entries[(size_t) j].name);
        }
        if (const auto [at, fresh] = descriptions.emplace (w.design.entry.description, entry.name); ! fresh)
            w.problems.add ("has the description of " + at->second);
        if (const auto [at, fresh] = settings.emplace (untouchedSettings (w.patch), entry.name); ! fresh)
            w.problems.add ("differs from " + at->second + " only in its touch");
    }

    // By category: the sounds, their distinct structures, the cue rows their
    // names carry and those met.
    struct Tally
    {
        int sounds = 0, rows = 0, missed = 0;
        std::set<juce::String> structures;
    };
    std::map<juce::String, Tally> tallies;
    for (int i = 0; i < count; ++i)
    {
        const auto& w = written[(size_t) i];
        auto& t = tallies[entries[(size_t) i].category];
        ++t.sounds;
        t.structures.insert (w.structure);
        t.rows += (int) cuesOf (entries[(size_t) i].name, entries[(size_t) i].category).size();
        for (const auto& problem : w.problems)
            t.missed += problem.startsWith ("cue ") ? 1 : 0;
    }

    int problems = 0;
    for (int i = 0; i < count; ++i)
    {
        auto& w = written[(size_t) i];
        std::printf ("%s\n", w.report.toRawUTF8());
        for (const auto& problem : w.problems)
            std::printf ("    PROBLEM: %s\n", problem.toRawUTF8());
        problems += w.problems.size();
        if (w.patch.isEmpty())
            continue;
        const auto& entry = entries[(size_t) i];
        const auto text = patchDocument (w.design.entry, w.patch);
        const auto file = folder.getChildFile (entry.category).getChildFile (entry.fileName());
        file.getParentDirectory().createDirectory();
        // The document's own line ends (CR LF), byte for byte.
        if (! file.replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8()))
        {
            std::fprintf (stderr, "could not write %s\n", file.getFullPathName().toRawUTF8());
            ++failures;
        }
    }

    // Files of sounds the bank no longer carries go.
    if (only.isEmpty())
    {
        std::set<juce::String> wanted;
        for (const auto& entry : factoryCatalogue())
            wanted.insert (folder.getChildFile (entry.category).getChildFile (entry.fileName()).getFullPathName());
        for (const auto& item : juce::RangedDirectoryIterator (folder, true, "*.brevalonpatch"))
            if (wanted.count (item.getFile().getFullPathName()) == 0)
                item.getFile().deleteFile();
    }

    for (const auto& [category, t] : tallies)
        std::printf ("%s: %d sounds, %d structures, %d cue rows, %d met\n", category.toRawUTF8(), t.sounds, (int) t.structures.size(),
                     t.rows, t.rows - t.missed);
    std::printf ("wrote %d factory sounds into %s; %d problems\n", count - failures.load(), folder.getFullPathName().toRawUTF8(), problems);
    return failures.load() == 0 && problems == 0 ? 0 : 1;
}

// Designs, renders and checks the named sounds and prints what it found,
// with parameters overridden ("id=value", normalised): for tuning a recipe.
int probe (const juce::StringArray& arguments)
{
    juce::StringArray names, overrides;
    for (const auto& a : arguments)
        (a.contains ("=") ? overrides : names).add (a);
    int found = 0;
    for (const auto& entry : factoryCatalogue())
    {
        if (! names.contains (entry.name) && ! names.contains (entry.category))
            continue;
        ++found;
        auto w = designAndCheck (entry);
        if (! overrides.isEmpty())
        {
            for (const auto& o : overrides)
                w.design.values.emplace_back (o.upToFirstOccurrenceOf ("=", false, false), o.fromFirstOccurrenceOf ("=", false, false).getFloatValue());
            BrevalonProcessor processor;
            applyDesign (processor, w.design, 1.0f);
            w.patch = processor.capturePatchXml();
        }
        const auto full = auditionPatch (w.patch, entry.category);
        std::printf ("%s\n%s\n    %s\n    structure: %s\n", w.report.toRawUTF8(), renderDetail (full).toRawUTF8(),
                     w.design.entry.description.toRawUTF8(), w.structure.toRawUTF8());
        for (const auto& cue : cuesOf (entry.name, entry.category))
            std::printf ("    cue %s\n", cue->name.toRawUTF8());
        for (const auto& problem : w.problems)
            std::printf ("    PROBLEM: %s\n", problem.toRawUTF8());
    }
    if (found == 0)
        std::fprintf (stderr, "no factory sound %s\n", names.joinIntoString (", ").toRawUTF8());
    return found > 0 ? 0 : 1;
}

// The texts of parameters across their range (every parameter whose ID
// contains one of the given words), for writing recipes.
int describeParameters (const juce::StringArray& words)
{
    BrevalonProcessor processor;
    for (auto* p : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (ranged == nullptr)
            continue;
        bool wanted = words.isEmpty();
        for (const auto& w : words)
            wanted = wanted || ranged->paramID.contains (w);
        if (! wanted)
            continue;
        juce::String line = ranged->paramID + " (default " + ranged->getText (ranged->getDefaultValue(), 32) + "):";
        for (float v : { 0.0f, 0.1f, 0.25f, 0.5f, 0.75f, 0.9f, 1.0f })
            line << "  " << juce::String (v, 2) << "=" << ranged->getText (v, 32);
        std::printf ("%s\n", line.toRawUTF8());
    }
    return 0;
}

// Checks the cues of the embedded sounds (every one, or those named, or
// those of the named categories) and prints each verdict.
int checkCues (juce::StringArray only)
{
    const bool detail = only.contains ("--detail");
    only.removeString ("--detail");
    const auto sounds = patchstorage::bakedInFactorySounds();
    std::vector<juce::String> lines (sounds.size());
    std::atomic<int> misses { 0 }, checked { 0 };
    parallelFor ((int) sounds.size(), [&] (int i)
    {
        const auto& sound = sounds[(size_t) i];
        const auto category = sound.path.fromFirstOccurrenceOf ("/", false, false);
        if (! only.isEmpty() && ! only.contains (sound.name) && ! only.contains (category))
            return;
        if (cuesOf (sound.name, category).empty() && ! (detail && only.contains (sound.name)))
            return;
        const auto document = juce::parseXML (sound.text);
        const auto* patch = document != nullptr ? patchstorage::storedPatch (*document) : nullptr;
        if (patch == nullptr)
            return;
        const auto audition = auditionPatch (patch->toString(), category);
        const auto missed = missedCues (sound.name, category, audition);
        juce::StringArray names;
        for (const auto* cue : cuesOf (sound.name, category))
            names.add (cue->name);
        checked += names.size();
        misses += missed.size();
        lines[(size_t) i] = category + "/" + sound.name + " [" + names.joinIntoString (", ") + "]"
                            + (missed.isEmpty() ? juce::String (": met") : ": MISSES " + missed.joinIntoString ("; "))
                            + (detail ? "\n" + renderDetail (audition) : juce::String());
    });
    for (const auto& line : lines)
        if (line.isNotEmpty())
            std::printf ("%s\n", line.toRawUTF8());
    std::printf ("%d cue rows checked, %d missed\n", checked.load(), misses.load());
    return 0;
}

//==== Listening ===============================================================
juce::Colour heat (float level) // 0..1
{
    level = juce::jlimit (0.0f, 1.0f, level);
    return juce::Colour::fromHSV (0.7f - 0.7f * level, 0.9f, std::sqrt (level), 1.0f);
}

// A spectrogram: time across, log frequency up (40 Hz to 16 kHz), 80 dB of range.
juce::Image spectrogram (const Audition& a, int width, int height)
{
    juce::Image image (juce::Image::RGB, width, height, true);
    constexpr int order = 11, size = 1 << order;
    juce::dsp::FFT fft (order);
    juce::dsp::WindowingFunction<float> window (size, juce::dsp::WindowingFunction<float>::hann);
    std::vector<float> frame (2 * size);
    const int samples = a.audio.getNumSamples();
    for (int x = 0; x < width; ++x)
    {
        const int start = (int) ((double) x / width * std::max (1, samples - size));
        std::fill (frame.begin(), frame.end(), 0.0f);
        for (int i = 0; i < size && start + i < samples; ++i)
            frame[(size_t) i] = 0.5f * (a.audio.getSample (0, start + i) + a.audio.getSample (1, start + i));
        window.multiplyWithWindowingTable (frame.data(), size);
        fft.performFrequencyOnlyForwardTransform (frame.data());
        for (int y = 0; y < height; ++y)
        {
            const double hz = 40.0 * std::pow (400.0, (double) (height - 1 - y) / (height - 1));
            const int bin = std::clamp ((int) (hz / Audition::sampleRate * size), 1, size / 2 - 1);
            const float db = toDb (frame[(size_t) bin] / (size / 4.0));
            image.setPixelAt (x, y, heat ((db + 90.0f) / 80.0f));
        }
    }
    return image;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}

bool writeWav (const Audition& a, const juce::File& file)
{
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (! stream->openedOk())
        return false;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), Audition::sampleRate, 2, 24, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release();
    return writer->writeFromAudioSampleBuffer (a.audio, 0, a.audio.getNumSamples());
}

juce::String categoryOf (const juce::String& path) { return path.fromFirstOccurrenceOf ("/", false, false); }

juce::String categorySummary (const Audition& a, const juce::String& name)
{
    const auto m = measure (a);
    return name + "  " + juce::String (m.loudnessDb, 1) + " dB";
}

int listen (const juce::File& folder, const juce::StringArray& only)
{
    const auto sounds = patchstorage::bakedInFactorySounds();
    struct Sheet
    {
        juce::String name, caption;
        juce::Image picture;
    };
    std::map<juce::String, std::vector<Sheet>> sheets;
    std::mutex guard;

    parallelFor ((int) sounds.size(), [&] (int i)
    {
        const auto& sound = sounds[(size_t) i];
        if (! only.isEmpty() && ! only.contains (sound.name) && ! only.contains (categoryOf (sound.path)))
            return;
        const auto document = juce::parseXML (sound.text);
        const auto* patch = document != nullptr ? patchstorage::storedPatch (*document) : nullptr;
        if (patch == nullptr)
            return;
        const auto category = categoryOf (sound.path);
        const auto audition = auditionPatch (patch->toString(), category);
        const auto dir = folder.getChildFile (category);
        dir.createDirectory();
        const auto stem = juce::File::createLegalFileName (sound.name);
        writeWav (audition, dir.getChildFile (stem + ".wav"));
        const auto picture = spectrogram (audition, 320, 160);
        writePng (picture, dir.getChildFile (stem + ".png"));

        const std::lock_guard<std::mutex> hold (guard);
        sheets[category].push_back ({ sound.name, categorySummary (audition, sound.name), picture });
        std::printf ("%s\n", sound.name.toRawUTF8());
    });

    // One contact sheet per category: every spectrogram with its name and loudness.
    for (auto& [category, list] : sheets)
    {
        std::sort (list.begin(), list.end(), [] (const Sheet& a, const Sheet& b) { return a.name < b.name; });
        const int columns = 6, cellW = 320, cellH = 184;
        const int rows = ((int) list.size() + columns - 1) / columns;
        juce::Image sheet (juce::Image::RGB, columns * cellW, rows * cellH + 30, true);
        juce::Graphics g (sheet);
        g.fillAll (juce::Colours::black);
        g.setColour (juce::Colours::white);
        g.setFont (18.0f);
        g.drawText (category + " (" + juce::String (list.size()) + ")", 8, 4, columns * cellW - 16, 22, juce::Justification::left);
        g.setFont (13.0f);
        for (size_t k = 0; k < list.size(); ++k)
        {
            const int x = (int) (k % columns) * cellW, y = 30 + (int) (k / columns) * cellH;
            g.drawImageAt (list[k].picture, x, y);
            g.setColour (juce::Colours::white);
            g.drawText (list[k].caption, x + 4, y + 162, cellW - 8, 20, juce::Justification::left);
        }
        writePng (sheet, folder.getChildFile (category + ".png"));
    }
    std::printf ("listening files in %s\n", folder.getFullPathName().toRawUTF8());
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    const juce::String command (argc > 1 ? argv[1] : "");
    if (argc < 2 || (command != "write" && command != "listen" && command != "probe" && command != "cues" && command != "params")
        || (argc < 3 && command != "cues" && command != "params"))
    {
        std::fprintf (stderr, "usage: brevalon_sound_design write <folder> [category...]\n"
                              "       brevalon_sound_design listen <folder> [sound or category name...]\n"
                              "       brevalon_sound_design probe <sound or category name...> [parameter=value...]\n"
                              "       brevalon_sound_design cues [--detail] [sound or category name...]\n"
                              "       brevalon_sound_design params [part of a parameter ID...]\n");
        return 2;
    }

    // The program keeps its settings and logs out of the user's folders.
    const auto scratch = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getNonexistentChildFile ("brevalon-sound-design", "", false);
    scratch.createDirectory();
    setenv ("XDG_CONFIG_HOME", scratch.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_DATA_HOME", scratch.getFullPathName().toRawUTF8(), 1);

    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile (argc > 2 ? argv[2] : ".");
    int result = 0;
    if (command == "params")
    {
        juce::StringArray words;
        for (int i = 2; i < argc; ++i)
            words.add (argv[i]);
        result = describeParameters (words);
    }
    else if (command == "cues")
    {
        juce::StringArray only;
        for (int i = 2; i < argc; ++i)
            only.add (argv[i]);
        result = checkCues (only);
    }
    else if (juce::String (argv[1]) == "probe")
    {
        juce::StringArray arguments;
        for (int i = 2; i < argc; ++i)
            arguments.add (argv[i]);
        result = probe (arguments);
    }
    else if (juce::String (argv[1]) == "write")
    {
        juce::StringArray only;
        for (int i = 3; i < argc; ++i)
            only.add (argv[i]);
        folder.createDirectory();
        result = writeBank (folder, only);
    }
    else
    {
        juce::StringArray only;
        for (int i = 3; i < argc; ++i)
            only.add (argv[i]);
        folder.createDirectory();
        result = listen (folder, only);
    }
    scratch.deleteRecursively();
    return result;
}
