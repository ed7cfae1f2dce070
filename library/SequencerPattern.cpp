/*
 * Converts the sequencer's pattern to and from its JSON form and brings its contents into range
 * and order. Reading is lenient: missing or unusable fields take defaults, and fromVar then leaves
 * all range checks, sorting and caps to sanitise. Writing copies the pattern as it stands, so code
 * that edits notes or lanes directly must call sanitise first if the output has to be in range.
 * The number helpers on both sides are matched so that reading a document and writing it again
 * gives the same values.
 */
#include "library/SequencerPattern.h"

#include "engine/modulation/FiniteNumbers.h"
#include "engine/params/LiveValue.h"

#include <algorithm>
#include <cmath>

namespace brevalon
{
namespace
{
// Source of the fallbacks for both sanitise and fromVar, so they follow the defaults in
// PatternNote.
const PatternNote defaultNote {};

// Four decimals in single precision: the float times 10000, rounded half away
// from zero, divided by 10000, then widened exactly to double.
juce::var roundedNumber (float value)
{
    // Example: 0.8f gives 8000, then 0.8f again, widened to about 0.8000000119. Read back as a
    // float and written once more, it yields the same number.
    const float scaled = value * 10000.0f;
    const float rounded = std::round (scaled) / 10000.0f;
    return (double) rounded;
}

// A property of an object var; missing, null (or not an object): none. JSON
// writes a number that is not finite as null, so null must read as such a
// number does (the field's default), or writing a document again would change it.
const juce::var* findProperty (const juce::var& object, const juce::Identifier& name)
{
    // The returned pointer leads into the object's own property set, so it may be used only while
    // that object lives unchanged.
    if (auto* dynamic = object.getDynamicObject())
        if (const auto* value = dynamic->getProperties().getVarPointer (name); value != nullptr && ! value->isVoid())
            return value;

    return nullptr;
}

// The range is not checked here; sanitise does that once the whole pattern is read.
int readInt (const juce::var& object, const juce::Identifier& name, int fallback)
{
    if (const auto* value = findProperty (object, name))
        return intFromVar (*value, fallback);

    return fallback;
}

float readFloat (const juce::var& object, const juce::Identifier& name, float fallback)
{
    float result = fallback;

    // Resetting result makes the fallback hold whatever a failed conversion left in it.
    if (const auto* value = findProperty (object, name))
        if (! finiteFloatFromVar (*value, result))
            result = fallback;

    return result;
}
} // namespace

// Order counts: the same notes in another order compare unequal. A NaN level makes a pattern
// unequal even to itself.
bool SequencerPattern::operator== (const SequencerPattern& other) const
{
    return notes == other.notes && lanes == other.lanes;
}

void SequencerPattern::sanitise()
{
    sanitise (nullptr);
}

void SequencerPattern::sanitise (std::vector<char>* noteFlags)
{
    // Each kept note travels with its flag through the sort and the cap.
    struct Kept
    {
        PatternNote note;
        char flag;
    };
    std::vector<Kept> kept;
    kept.reserve (notes.size());

    for (size_t i = 0; i < notes.size(); ++i)
    {
        auto note = notes[i];
        // The last start allowed is spanTicks - 1, so the cut below always leaves a length of at
        // least 1: a start of 282239 gives exactly 1.
        if (note.pitch < 24 || note.pitch > 84 || note.start < 0 || note.start > spanTicks - 1 || note.len < 1)
            continue;

        // Comparing with the room left avoids adding start and len, which could overflow for a
        // huge len.
        note.len = std::min (note.len, spanTicks - note.start);
        // finiteOr must come first, since NaN fails both comparisons of a clamp and would pass
        // through. An infinite level becomes the default, not 1.
        note.level = juce::jlimit (0.0f, 1.0f, params::finiteOr (note.level, defaultNote.level));
        // Flags are matched by the note's original index, so they must be picked up before
        // dropping and sorting change the positions.
        const char flag = noteFlags != nullptr && i < noteFlags->size() ? (*noteFlags)[i] : 0;
        kept.push_back ({ note, flag });
    }

    // Notes with equal start and pitch are all kept, in their given order, so a second call
    // changes nothing.
    std::stable_sort (kept.begin(), kept.end(), [] (const Kept& a, const Kept& b)
    {
        return a.note.start != b.note.start ? a.note.start < b.note.start : a.note.pitch < b.note.pitch;
    });

    // Capping after the sort means the notes lost are the latest ones, not the last ones added.
    if ((int) kept.size() > maxNotes)
        kept.resize ((size_t) maxNotes);

    notes.clear();
    notes.reserve (kept.size());
    for (const auto& k : kept)
        notes.push_back (k.note);

    if (noteFlags != nullptr)
    {
        noteFlags->clear();
        noteFlags->reserve (kept.size());
        for (const auto& k : kept)
            noteFlags->push_back (k.flag);
    }

    for (auto& lane : lanes)
    {
        for (auto& point : lane)
        {
            // Unlike notes, points out of range are moved to the edge and kept, and a point may
            // sit on spanTicks itself.
            point.tick = juce::jlimit (0, spanTicks, point.tick);
            point.value = juce::jlimit (0.0f, 1.0f, params::finiteOr (point.value, 0.0f));
            point.shape = juce::jlimit (0, 2, point.shape);
            point.tension = juce::jlimit (-0.98f, 0.98f, params::finiteOr (point.tension, 0.0f));
        }

        // Sorting follows the clamp because clamping can create ties: ticks 300000 and 290000 both
        // become 282240 and stay in that order.
        std::stable_sort (lane.begin(), lane.end(), [] (const LanePoint& a, const LanePoint& b)
        {
            return a.tick < b.tick;
        });

        if ((int) lane.size() > maxLanePoints)
            lane.resize ((size_t) maxLanePoints);
    }
}

juce::var SequencerPattern::toVar() const
{
    juce::Array<juce::var> noteArray;
    noteArray.ensureStorageAllocated ((int) notes.size());

    for (const auto& note : notes)
    {
        // The object is reference counted; the var made from it below takes over its ownership, so
        // it is not deleted here.
        auto* object = new juce::DynamicObject();
        object->setProperty ("start", note.start);
        object->setProperty ("len", note.len);
        object->setProperty ("pitch", note.pitch);
        object->setProperty ("level", roundedNumber (note.level));
        noteArray.add (juce::var (object));
    }

    juce::Array<juce::var> laneArray;

    // Empty lanes are written as empty arrays, since a lane is known only by its position.
    for (const auto& lane : lanes)
    {
        juce::Array<juce::var> points;
        points.ensureStorageAllocated ((int) lane.size());

        for (const auto& point : lane)
        {
            auto* object = new juce::DynamicObject();
            object->setProperty ("tick", point.tick);
            object->setProperty ("value", roundedNumber (point.value));
            object->setProperty ("shape", point.shape);
            object->setProperty ("tension", roundedNumber (point.tension));
            points.add (juce::var (object));
        }

        laneArray.add (juce::var (points));
    }

    auto* result = new juce::DynamicObject();
    result->setProperty ("notes", juce::var (noteArray));
    result->setProperty ("lanes", juce::var (laneArray));
    return juce::var (result);
}

SequencerPattern SequencerPattern::fromVar (const juce::var& value)
{
    SequencerPattern pattern;

    if (const auto* noteList = findProperty (value, "notes"); noteList != nullptr && noteList->isArray())
    {
        for (const auto& element : *noteList->getArray())
        {
            // An element that is not an object still adds a note, at start 0 with length 1260,
            // pitch 48 and level 0.8. An object holding only "pitch" changes just that field.
            PatternNote note;

            if (element.isObject())
            {
                note.start = readInt (element, "start", defaultNote.start);
                note.len = readInt (element, "len", defaultNote.len);
                note.pitch = readInt (element, "pitch", defaultNote.pitch);
                note.level = readFloat (element, "level", defaultNote.level);
            }

            pattern.notes.push_back (note);
        }
    }

    if (const auto* laneList = findProperty (value, "lanes"); laneList != nullptr && laneList->isArray())
    {
        const auto& laneArrays = *laneList->getArray();

        // Surplus lanes are ignored and absent ones stay empty.
        for (int i = 0; i < std::min (laneCount, laneArrays.size()); ++i)
        {
            const auto& lane = laneArrays.getReference (i);

            // Skipping keeps the index, so a malformed lane stays empty and the later lanes do not
            // move up.
            if (! lane.isArray())
                continue;

            for (const auto& element : *lane.getArray())
            {
                LanePoint point;

                if (element.isObject())
                {
                    point.tick = readInt (element, "tick", 0);
                    point.value = readFloat (element, "value", 0.0f);
                    point.shape = readInt (element, "shape", 0);
                    point.tension = readFloat (element, "tension", 0.0f);
                }

                pattern.lanes[(size_t) i].push_back (point);
            }
        }
    }

    // Must stay last: until here the values are unchecked and the counts have no cap.
    pattern.sanitise();
    return pattern;
}
} // namespace brevalon
