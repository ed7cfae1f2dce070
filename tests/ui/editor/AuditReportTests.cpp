/*
 * Checks a report in two halves: which registered parameters some control in the editor reaches,
 * and how far a parameter moves the rendered sound. The first half compares the ids found in the
 * component tree with those the processor registers; the second renders in several contexts and
 * sets each change against the difference between two identical renders. The text functions are
 * tested with ids and rows made by hand, the rest with a real editor and real renders. The report
 * is finished on a background thread that can outlive its editor, so tests wait for that thread or
 * stop it.
 */
#include "EditorTestSupport.h"

#include "engine/processor/DiagnosticsLog.h"
#include "platform/Platform.h"
#include "support/TestEnvironment.h"
#include "ui/controls/ControlSpec.h"
#include "ui/controls/ParameterControl.h"
#include "ui/editor/AuditReport.h"

namespace brevalon
{
namespace
{
    // A component that shows parameters without being a parameter control.
    struct Owner : juce::Component, audit::OwnsParameters
    {
        // Set by the test and handed out unchanged, empty ids included.
        juce::StringArray ids;
        juce::StringArray ownedParameterIds() const override { return ids; }
    };

    juce::StringArray linesOf (const juce::String& text)
    {
        // addTokens keeps empty tokens, so blank lines survive, and a line break at the very end
        // gives one last empty line.
        juce::StringArray lines;
        lines.addTokens (text, "\n", {});
        return lines;
    }
} // namespace

class AuditReport : public test::EditorTest
{
protected:
    ~AuditReport() override
    {
        // The threads are joined before the lookup is reset, so that no measurement of this test
        // runs on into the next one.
        audit::stopReportThreads();
        platform::testing::setEnvironmentLookup ({});
    }
};

TEST_F (AuditReport, TheModulatorPanelsReachTheirSwitchesGridsAndSnaps)
{
    open();
    const auto controls = audit::controlIds (editor->getContent());
    // Checked one id at a time, so that a failure names the switch, grid or snap that no control
    // reaches.
    for (const char* id : { "env-snap", "env-grid", "env-grid-down", "modenv1-sync", "filter-sync", "modenv1-curve-attack",
                            "sub-amp-curve-release", "lfo1-snap", "lfo1-sync", "lfo1-unipolar", "lfo6-rise-sync", "lfo6-voice",
                            "lfo6-grid", "lfo6-grid-down" })
        EXPECT_EQ (controls.count (id), 1u) << id;
}

// The mod wheel's rest menu sets its rest parameter, and a tempo typed into the
// header's chip sets the synthesiser's own tempo and switches it on.
TEST_F (AuditReport, TheModWheelsRestAndTheTypedTempoAreReached)
{
    open();
    const auto controls = audit::controlIds (editor->getContent());
    for (const char* id : { "modwheel-rest", "synth-tempo", "synth-tempo-on" })
        EXPECT_EQ (controls.count (id), 1u) << id;
}

TEST_F (AuditReport, ReachabilityNamesEveryParameterNoControlReachesAndEveryStrayControl)
{
    open();
    const auto registered = audit::registeredIds (*processor);
    // Keeps the loop below from passing on an empty or nearly empty layout.
    ASSERT_GT (registered.size(), 100u);

    // The current editor: its controls and owners against the layout.
    const auto controls = audit::controlIds (editor->getContent());
    const auto text = audit::reachabilityText (controls, registered);
    ASSERT_TRUE (text.startsWith ("REACHABILITY\r\n"));
    // Once the CR LF pairs are gone, any line feed left over had no CR before it.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n')) << "every line ends with CR LF";
    std::size_t unreached = 0;
    for (const auto& id : registered)
    {
        // The indent and both line breaks belong to the search: "env-grid" alone would also be
        // found inside "env-grid-down".
        const bool listed = text.contains ("\r\n    " + id + "\r\n");
        // Holds in both directions: a reached id must not be listed, and an unreached one must be.
        EXPECT_EQ (listed, controls.count (id) == 0) << id;
        unreached += listed ? 1 : 0;
    }
    EXPECT_GT (unreached, 0u) << "the pages still to come leave parameters unreached";
    EXPECT_TRUE (text.contains ("\r\n  registered with no control anywhere - the engine has these and the instrument does not offer them:\r\n"));

    // A stray id and a control without a parameter; the root itself is not examined.
    Owner root, owner;
    // "level" is given to the owner as well, because the root's own ids are not collected and only
    // the owner's can bring it into the result.
    root.ids = { "level" };
    owner.ids = { "no-such-parameter", "", "level" };
    root.addAndMakeVisible (owner);
    ControlSpec spec;
    spec.parameterId = "not-registered-either";
    ParameterControl missing (processor->parameters, spec);
    owner.addAndMakeVisible (missing);
    const auto found = audit::controlIds (root);
    specs::clearUnboundControlIds(); // the control above reported its unknown id
    // Neither the empty id nor "not-registered-either" appears under its own name.
    EXPECT_EQ (found, (audit::IdSet { "<missing>", "level", "no-such-parameter" }));

    // "level" is both registered and reached, so the section on unreached parameters is left out
    // together with its heading.
    const auto stray = audit::reachabilityText (found, { "level" });
    EXPECT_EQ (stray, "REACHABILITY\r\n"
                      "  controls naming a parameter that was never registered - these cannot move anything:\r\n"
                      "    <missing>\r\n"
                      "    no-such-parameter\r\n");
    // With nothing to list on either side, one sentence takes the place of both sections.
    EXPECT_EQ (audit::reachabilityText ({ "level" }, { "level" }),
               "REACHABILITY\r\n  every registered parameter has a control, and every control names a real parameter.\r\n");
}

TEST (AuditText, DeltasLineUpAndQuietParametersAreFlagged)
{
    // Each row is an id, a context, the change and the noise floor, both in dB. "cutoff" is quiet
    // in one context only and gets no flag on its heading; "drift" is quiet in both and does. Its
    // -86.0 is 4 dB above its floor of -90.0 and still counts as quiet, so the limit lies somewhat
    // above the floor itself.
    const std::vector<audit::DeltaRow> rows {
        { "cutoff", "default", -3.26f, -90.0f },
        { "cutoff", "unison 4", -90.0f, -90.0f },
        { "drift", "default", -86.0f, -90.0f },
        { "drift", "pre-filter 30%", -144.0f, -144.0f },
    };
    // Line ends are reduced to LF first, or each line would keep a CR and match nothing in the
    // list.
    const auto lines = linesOf (audit::audioDeltaText (rows).replace ("\r\n", "\n"));
    // Context names are padded to 24 characters so that the figures start in one column, and -3.26
    // is rounded to -3.3.
    const juce::StringArray expected {
        "",
        "AUDIO DELTA",
        "  how far the output moved when the control was taken to its far end,",
        "  against the engine's own per-note randomness. A control at or under",
        "  its noise figure has not been shown to do anything in that state.",
        "",
        "  cutoff",
        "      default                 -3.3 dB",
        "      unison 4                -90.0 dB   (noise floor -90.0 dB)",
        "",
        "  drift   <- moved nothing, in any context",
        "      default                 -86.0 dB   (noise floor -90.0 dB)",
        "      pre-filter 30%          -144.0 dB   (noise floor -144.0 dB)",
        "",
    };
    EXPECT_EQ (lines.joinIntoString ("\n"), expected.joinIntoString ("\n"));

    // One context whose repeat differs by -35 dB withholds every figure.
    const std::vector<audit::DeltaRow> noisy {
        { "cutoff", "default", -3.0f, -90.0f },
        { audit::unreproducibleMarker, "unison 4", -35.0f, -35.0f },
        { "cutoff", "unison 4", -3.0f, -35.0f },
    };
    // The marker stands where an id would, and its row supplies the context and the -35.0 dB that
    // are printed. The good "default" row is withheld with the others.
    EXPECT_EQ (audit::audioDeltaText (noisy),
               "\r\nAUDIO DELTA - WITHHELD\r\n"
               "  Rendering the same patch twice does not produce the same audio, so\r\n"
               "  nothing can be measured against it and no per-parameter figures are\r\n"
               "  given for these states:\r\n"
               "    unison 4  (two identical renders differ by -35.0 dB)\r\n");
}

TEST (AuditText, LevelsAndDifferences)
{
    juce::AudioBuffer<float> a (2, 100), b (2, 100), silent (2, 100);
    // A new AudioBuffer holds undefined samples, so silence has to be written; the other two are
    // filled in full below.
    silent.clear();
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 100; ++i)
        {
            a.setSample (ch, i, 0.5f);
            b.setSample (ch, i, 0.45f);
        }
    // A constant signal has the same peak and RMS, so this value holds for either way of
    // measuring.
    EXPECT_FLOAT_EQ (audit::level (a), 0.5f);
    EXPECT_FLOAT_EQ (audit::level (juce::AudioBuffer<float>()), 0.0f);
    // The buffers differ by 0.05 against a level of 0.5 in the first: a ratio of 0.1, which is -20
    // dB.
    EXPECT_NEAR (audit::differenceDb (a, b), -20.0f, 1e-3f);
    EXPECT_FLOAT_EQ (audit::differenceDb (a, a), -144.0f);
    // A silent first buffer gives no level to divide by, so the result is the floor of -144 dB,
    // the same as for no difference.
    EXPECT_FLOAT_EQ (audit::differenceDb (silent, a), -144.0f);
}

TEST_F (AuditReport, TheMeasurementProbesEachParameterInEveryContext)
{
    const std::atomic<bool> stop { false };
    const auto rows = audit::measure ({ "level", "osc1-unison" }, stop);
    juce::StringArray seen;
    for (const auto& row : rows)
    {
        EXPECT_TRUE (std::isfinite (row.deltaDb) && std::isfinite (row.floorDb)) << row.id;
        seen.add (row.id + "@" + row.context);
    }
    // The contexts form the outer loop and the ids the inner one. The exact match also shows that
    // no marker row for an unrepeatable render was added.
    EXPECT_EQ (seen.joinIntoString ("|"), "level@default|osc1-unison@default|level@unison 4|osc1-unison@unison 4"
                                          "|level@pre-filter 30%|osc1-unison@pre-filter 30%");
    for (const auto& row : rows)
    {
        EXPECT_LT (row.floorDb, -40.0f) << "two renders of one state agree in " << row.context;
        if (row.id == "level")
        {
            // Six dB above the floor leaves a margin, so that a change no larger than the noise
            // does not pass as an effect.
            EXPECT_GT (row.deltaDb, row.floorDb + 6.0f) << "the output level moves the sound in " << row.context;
        }
    }

    // The flag is set before the start, so not even the first context may give a row.
    const std::atomic<bool> stopped { true };
    EXPECT_TRUE (audit::measure ({ "level" }, stopped).empty());
}

TEST_F (AuditReport, TheReportIsWrittenWholeWithCrLfAndFallsBackToTheLogsFolder)
{
    open();
    const test::ScopedTempFolder folder;
    const auto file = folder.folder().getChildFile (audit::reportFileName);
    // An existing file shows that the report replaces the old text instead of being added to it.
    ASSERT_TRUE (file.replaceWithText ("an older report that is much longer than nothing"));
    audit::writeReport (*processor, editor->getContent(), file, { "level" });
    // writeReport returns before the file is complete. The loop keeps the message thread running
    // meanwhile and gives up after 6000 turns of 10 ms, about a minute.
    for (int i = 0; i < 6000 && audit::runningReportThreads() > 0; ++i)
        test::pumpMessages (10);
    ASSERT_EQ (audit::runningReportThreads(), 0);

    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("REACHABILITY\r\n"));
    // A blank line separates the halves, which shows that both reached the same file.
    EXPECT_TRUE (text.contains ("\r\n\r\nAUDIO DELTA\r\n"));
    EXPECT_TRUE (text.contains ("\r\n  level\r\n      default                 "));
    EXPECT_FALSE (text.contains ("older"));
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
    EXPECT_EQ (folder.folder().getNumberOfChildFiles (juce::File::findFiles), 1) << "no temporary file is left";

    EXPECT_EQ (audit::reportFolderFor (folder.folder()), folder.folder());
    // Nothing can be created below a plain file, so this folder is unusable for any user, root
    // included, and the logs folder takes its place.
    EXPECT_EQ (audit::reportFolderFor (file.getChildFile ("below a file")), DiagnosticsLog::logFolder());
    EXPECT_EQ (audit::reportFile().getParentDirectory(), platform::moduleFile().getParentDirectory());
    EXPECT_FALSE (audit::writeReportText (file.getChildFile ("below a file").getChildFile ("report.txt"), "x"));
}

TEST_F (AuditReport, TheAuditVariableStartsOneReportPerEditorAndShutDownJoinsIt)
{
    // The lookup holds this by reference, so assigning to it changes what the next editor finds.
    std::optional<juce::String> value;
    platform::testing::setEnvironmentLookup ([&value] (const juce::String& name) -> std::optional<juce::String>
                                             { return name == "BREVALON_AUDIT" ? value : std::nullopt; });
    // With either value in place, opening an editor starts no thread.
    for (const char* off : { "", "0" })
    {
        value = off;
        open();
        test::pumpMessages (20);
        EXPECT_EQ (audit::runningReportThreads(), 0) << "\"" << off << "\"";
        close();
    }

    value = "1";
    // Opening only posts the start of the report. Closed before any message is handled, the editor
    // is gone when the posted call runs.
    open();
    close();
    test::pumpMessages (20);
    EXPECT_EQ (audit::runningReportThreads(), 0) << "an editor closed before the posted call writes nothing";

    open();
    // Lets the posted call run and start the thread, while the measurement itself takes far longer
    // than these 20 ms.
    test::pumpMessages (20);
    EXPECT_EQ (audit::runningReportThreads(), 1);
    close();
    EXPECT_EQ (audit::runningReportThreads(), 1) << "the measurement outlives the editor";
    // Does not return before the thread has ended, so the count can be checked at once.
    audit::stopReportThreads();
    EXPECT_EQ (audit::runningReportThreads(), 0);
}
} // namespace brevalon
