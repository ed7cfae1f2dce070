#pragma once

#include "ui/controls/Card.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <set>
#include <utility>
#include <vector>

// The developer's audit of the instrument's surface, written as
// "brevalon-audit-report.txt" when BREVALON_AUDIT asks for it:
//
// - REACHABILITY: the parameters no control of the open editor reaches, and
//   the controls that name a parameter the processor never registered;
// - AUDIO DELTA: how far the output moves when each parameter is taken to its
//   far end, in a few fixed patch states, against the difference between two
//   renders of the same state.
//
// The reachability is read from the editor's components on the message
// thread; the measurement renders with a private processor on a thread of its
// own, so the open editor and its processor are not disturbed. Every writer
// thread still running is stopped and joined when the program (or the plug-in
// module) shuts down.
namespace brevalon::audit
{
inline const juce::String reportFileName { "brevalon-audit-report.txt" };
inline const juce::String silentMarker { "<silent render>" };
inline const juce::String unreproducibleMarker { "<context not reproducible>" };

struct Context
{
    juce::String name;
    std::vector<std::pair<juce::String, float>> settings; // parameter id, normalised value
};

// "default", "unison 4" and "pre-filter 30%".
const std::vector<Context>& contexts();

struct DeltaRow
{
    juce::String id; // a parameter id or a marker
    juce::String context;
    float deltaDb = 0.0f;
    float floorDb = 0.0f;
};

using IdSet = std::set<juce::String>;

// The parameter ids of every parameter control and every audit::OwnsParameters
// component below root (not root itself); a control without a parameter gives
// "<missing>".
IdSet controlIds (juce::Component& root);
// The id of every parameter of the processor that has one.
IdSet registeredIds (juce::AudioProcessor& processor);

juce::String reachabilityText (const IdSet& controls, const IdSet& registered);
juce::String audioDeltaText (const std::vector<DeltaRow>& rows);

// RMS over every channel and sample (0 for an empty buffer).
float level (const juce::AudioBuffer<float>& buffer);
// 20 log10 (RMS (reference - other) / RMS (reference)), not below -144.
float differenceDb (const juce::AudioBuffer<float>& reference, const juce::AudioBuffer<float>& other);

// Renders the measurement with a private processor. Only the parameters named
// in measured are probed when it is not empty. Gives up, returning nothing,
// once stop becomes true.
std::vector<DeltaRow> measure (const juce::StringArray& measured, const std::atomic<bool>& stop);

// Where the report goes: the module's folder when it can be written, otherwise
// the logs folder in the application-data folder.
juce::File reportFolderFor (const juce::File& moduleFolder);
juce::File reportFile();

// Replaces the file with the text (CR LF line ends, UTF-8 without a byte-order
// mark) through a temporary file beside it. False when it cannot be written.
bool writeReportText (const juce::File& file, const juce::String& text);

// Takes the REACHABILITY section now and starts the thread that measures,
// appends AUDIO DELTA and writes the file; returns before the file exists.
void writeReport (juce::AudioProcessor& processor, juce::Component& root);

// The same, with the file and the probed parameters given (tests).
void writeReport (juce::AudioProcessor& processor, juce::Component& root, const juce::File& file,
                  const juce::StringArray& measured);

// Stops every report thread still measuring (it writes nothing) and waits for
// it; shut-down does this.
void stopReportThreads();
int runningReportThreads();
} // namespace brevalon::audit
