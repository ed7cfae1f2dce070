// The sound-design program.
//
//     brevalon_sound_design write <folder>            writes every factory sound into <folder>/<Category>/
//     brevalon_sound_design listen <folder> [name...]  renders the embedded bank: a WAV file and a
//                                                     spectrogram per sound, a contact sheet per category
//     brevalon_sound_design probe <name> [id=value...] measures one designed sound (recipe tuning)
//     brevalon_sound_design cues [name...]              checks the cues of the embedded sounds' names
//
// "write" designs each sound from its recipe, renders it, scales its level to
// its category's loudness, sets the processor to it and writes the
// processor's own patch XML in the patch document. scripts/sound-design.sh
// runs it on resources/factory.

#include "engine/processor/BrevalonProcessor.h"
#include "library/FactorySounds.h"
#include "library/PatchStorage.h"
#include "tools/sound-design/Analysis.h"
#include "tools/sound-design/Audition.h"
#include "tools/sound-design/Catalogue.h"
#include "tools/sound-design/Cues.h"
#include "tools/sound-design/Recipes.h"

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

// The patch text of a designed sound with its calibrated level.
juce::String designedPatch (const Design& design, juce::String& report)
{
    float scale = 1.0f;
    Measures m;
    // Loudness follows the gain nearly in proportion (drives and dynamics
    // bend it a little): one measured step, one check and a last correction.
    for (int pass = 0; pass < 2; ++pass)
    {
        m = measure (auditionDesign (design, scale));
        scale *= calibratedScale (m, design.targetLoudnessDb);
    }
    if (std::abs (m.loudnessDb - design.targetLoudnessDb) > 1.5f)
        report << "MISSES ITS LOUDNESS ";
    report += design.entry.category + "/" + design.entry.name + ": loudness " + juce::String (m.loudnessDb, 1) + " dB, peak "
             + juce::String (m.peakDb, 1) + " dB, scale " + juce::String (toDb (scale), 1) + " dB";

    BrevalonProcessor processor;
    applyDesign (processor, design, scale);
    return processor.capturePatchXml();
}

// The length of the renders that tell sounds apart, and the least spectral
// distance two sounds of a category keep (the render tests check the same).
constexpr double distinctSeconds = 0.75;
constexpr float distinctFloorDb = 1.0f;

int writeBank (const juce::File& folder)
{
    const auto& catalogue = factoryCatalogue();
    const int count = (int) catalogue.size();
    std::vector<Design> designs ((size_t) count);
    std::vector<juce::String> patches ((size_t) count), reports ((size_t) count);
    std::vector<std::vector<float>> pictures ((size_t) count);
    std::vector<int> variants ((size_t) count, 0);
    std::atomic<int> failures { 0 };

    const auto build = [&] (int i)
    {
        const auto& entry = catalogue[(size_t) i];
        try
        {
            designs[(size_t) i] = designSound (entry.name, entry.category, variants[(size_t) i]);
            patches[(size_t) i] = designedPatch (designs[(size_t) i], reports[(size_t) i]);
            pictures[(size_t) i] = fingerprint (auditionPatch (patches[(size_t) i], entry.category, distinctSeconds));
        }
        catch (const std::exception& e)
        {
            reports[(size_t) i] = "FAILED " + entry.name + ": " + e.what();
            ++failures;
        }
    };
    parallelFor (count, build);

    // A sound that renders too close to an earlier one of its category takes
    // its next variant, until every pair stands apart.
    for (int round = 0; round < 8; ++round)
    {
        std::vector<int> again;
        for (int i = 0; i < count; ++i)
            for (int j = 0; j < i; ++j)
                if (catalogue[(size_t) i].category == catalogue[(size_t) j].category
                    && spectralDistance (pictures[(size_t) i], pictures[(size_t) j]) < distinctFloorDb)
                {
                    std::printf ("%s renders like %s: variant %d\n", catalogue[(size_t) i].name.toRawUTF8(),
                                 catalogue[(size_t) j].name.toRawUTF8(), variants[(size_t) i] + 1);
                    ++variants[(size_t) i];
                    again.push_back (i);
                    break;
                }
        if (again.empty())
            break;
        parallelFor ((int) again.size(), [&] (int k) { build (again[(size_t) k]); });
    }

    for (int i = 0; i < count; ++i)
    {
        std::printf ("%s\n", reports[(size_t) i].toRawUTF8());
        if (patches[(size_t) i].isEmpty())
            continue;
        const auto& entry = catalogue[(size_t) i];
        const auto text = patchDocument (designs[(size_t) i].entry, patches[(size_t) i]);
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
    std::set<juce::String> wanted;
    for (const auto& entry : catalogue)
        wanted.insert (folder.getChildFile (entry.category).getChildFile (entry.fileName()).getFullPathName());
    for (const auto& item : juce::RangedDirectoryIterator (folder, true, "*.brevalonpatch"))
        if (wanted.count (item.getFile().getFullPathName()) == 0)
            item.getFile().deleteFile();

    std::printf ("wrote %d factory sounds into %s\n", count - failures.load(), folder.getFullPathName().toRawUTF8());
    return failures.load() == 0 ? 0 : 1;
}

// Prints the measures of one designed sound, with parameters overridden
// ("id=value", normalised): for tuning a recipe.
int probe (const juce::String& name, const juce::StringArray& overrides)
{
    for (const auto& entry : factoryCatalogue())
    {
        if (entry.name != name)
            continue;
        auto design = designSound (entry.name, entry.category);
        for (const auto& o : overrides)
            design.values.emplace_back (o.upToFirstOccurrenceOf ("=", false, false), o.fromFirstOccurrenceOf ("=", false, false).getFloatValue());
        const auto a = auditionDesign (design);
        const auto m = measure (a);
        std::printf ("%s: rms %.1f loudness %.1f peak %.1f tail %.1f sustain %.1f notes %d\n", name.toRawUTF8(), m.rmsDb, m.loudnessDb,
                     m.peakDb, m.tailDb, m.sustainDb, a.notesStarted);
        for (const auto& [id, value] : design.values)
            std::printf ("  %s %.4f\n", id.toRawUTF8(), value);
        return 0;
    }
    std::fprintf (stderr, "no factory sound %s\n", name.toRawUTF8());
    return 1;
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
    text << "\n    side " << juce::String (a.sideDb(), 1) << " dB; notes";
    for (int n : audition.notes)
        text << " " << n;
    return text;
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
    if (argc < 2 || (command != "write" && command != "listen" && command != "probe" && command != "cues")
        || (argc < 3 && command != "cues"))
    {
        std::fprintf (stderr, "usage: brevalon_sound_design write <folder>\n"
                              "       brevalon_sound_design listen <folder> [sound or category name...]\n"
                              "       brevalon_sound_design probe <sound name> [parameter=value...]\n"
                              "       brevalon_sound_design cues [sound or category name...]\n");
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
    if (command == "cues")
    {
        juce::StringArray only;
        for (int i = 2; i < argc; ++i)
            only.add (argv[i]);
        result = checkCues (only);
    }
    else if (juce::String (argv[1]) == "probe")
    {
        juce::StringArray overrides;
        for (int i = 3; i < argc; ++i)
            overrides.add (argv[i]);
        result = probe (argv[2], overrides);
    }
    else if (juce::String (argv[1]) == "write")
    {
        folder.createDirectory();
        result = writeBank (folder);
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
