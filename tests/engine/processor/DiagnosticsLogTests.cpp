/*
 * Checks the diagnostics log from its switch to the bytes on disk: whether it starts, how the file
 * opens, how plain lines and JSON events are written, and how an overlong file is cut. The log is
 * reached through static calls and so is shared by all tests; the fixture resets it around each
 * one and points the application data folder at a temporary folder. A test sets the log variable,
 * calls install() and then reads the file back as text. Reports from the audio side take a longer
 * way: they are posted to a queue, and either flushAudioEvents() or the writer thread puts them in
 * the file.
 */
#include "engine/processor/CallbackStats.h"
#include "engine/processor/ClickDetector.h"
#include "engine/processor/DiagnosticsLog.h"
#include "platform/Platform.h"
#include "support/TestEnvironment.h"
#include "tests/engine/processor/ProcessorTestsSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <vector>

namespace
{
using namespace brevalon;
using test::setLogVariable;

class DiagnosticsLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The log's state is static and outlives a test, so anything an earlier test left on is
        // dropped before the folder changes.
        DiagnosticsLog::resetForTesting();
        platform::testing::setApplicationDataFolder (data.folder());
    }

    void TearDown() override
    {
        // The reset comes first, while the temporary folder is still in use as the data folder;
        // the member data is destroyed only after TearDown() has returned.
        DiagnosticsLog::resetForTesting();
        platform::testing::reset();
    }

    void turnOn()
    {
        // The variable must be set before install(), which acts on it. A failed ASSERT_TRUE leaves
        // only this helper, so the calling test still runs on.
        setLogVariable (juce::String ("1"));
        DiagnosticsLog::install();
        ASSERT_TRUE (DiagnosticsLog::isLogging());
    }

    juce::File logsFolder() const { return data.folder().getChildFile ("Brevalon/Logs"); }
    juce::File logFile() const { return logsFolder().getChildFile ("brevalon.log"); }

    // The log's lines; every line ends with CR LF.
    juce::StringArray lines() const
    {
        // The file is read afresh at each call. A missing or empty file gives an empty text, which
        // fails the check on the line ending.
        const auto text = logFile().loadFileAsString();
        EXPECT_TRUE (text.endsWith ("\r\n"));
        juce::StringArray result;
        // addTokens() splits at each of the characters CR and LF, so every pair leaves an empty
        // token, which removeEmptyStrings() drops together with blank lines. With false, a line of
        // spaces alone would be kept.
        result.addTokens (text.upToLastOccurrenceOf ("\r\n", false, false), "\r\n", "");
        result.removeEmptyStrings (false);
        return result;
    }

    juce::StringArray eventLines (const juce::String& name) const
    {
        juce::StringArray result;
        for (const auto& line : lines())
            if (line.startsWith ("{\"t\": ") && line.contains ("\"event\": \"" + name + "\""))
                result.add (line);
        return result;
    }

    test::ScopedTempFolder data;
};

TEST_F (DiagnosticsLogTest, UnsetEmptyOrZeroWritesNothingAnywhere)
{
    for (const auto& value : { std::optional<juce::String>(), std::optional<juce::String> (""), std::optional<juce::String> ("0") })
    {
        DiagnosticsLog::resetForTesting();
        setLogVariable (value);
        DiagnosticsLog::install();
        DiagnosticsLog::writeLine ("Test: a line");
        DiagnosticsLog::writeEvent ("test", juce::var (1));
        DropoutsReport report;
        DiagnosticsLog::audioEvents().post (report);
        {
            // A processor's own lines: construction, preparation, a failed restore.
            auto p = test::makeProcessor();
            p->prepareToPlay (48000.0, 512);
            p->setStateInformation ("junk", 4);
        }
        DiagnosticsLog::flushAudioEvents();

        EXPECT_FALSE (DiagnosticsLog::isLogging()) << value.value_or ("(unset)");
        EXPECT_FALSE (DiagnosticsLog::audioEvents().isActive());
        // Looking for the folder is stricter than looking for the file: not even the directory may
        // be created while the log is off.
        EXPECT_FALSE (logsFolder().exists()) << value.value_or ("(unset)");
    }
}

TEST_F (DiagnosticsLogTest, AnyOtherValueStartsTheLogWithItsWelcomeBlock)
{
    // Only the exact text "0" among the set values tried here means off: " 0 " is not trimmed and
    // "00" is not read as a number, so both start the log.
    for (const juce::String value : { "1", " 0 ", "00", "yes" })
    {
        DiagnosticsLog::resetForTesting();
        // The log is added to the end of an existing file, so the text of the previous round would
        // stand before the welcome block.
        logFile().deleteFile();
        setLogVariable (value);
        DiagnosticsLog::install();
        EXPECT_TRUE (DiagnosticsLog::isLogging()) << value;
        EXPECT_TRUE (DiagnosticsLog::audioEvents().isActive());
        ASSERT_TRUE (logFile().existsAsFile()) << value;
        EXPECT_TRUE (logFile().loadFileAsString().startsWith (
            "\r\n**********************************************************\r\nBrevalon\r\nLog started: "))
            << logFile().loadFileAsString();
    }
}

TEST_F (DiagnosticsLogTest, LinesAreWrittenAsGivenAndEventsAsOneJsonObjectALine)
{
    turnOn();
    DiagnosticsLog::writeLine ("Test: plain text, kept as it is");

    // The object is reference counted. The var made from it below takes it over and frees it, so
    // it is not deleted here.
    auto* data = new juce::DynamicObject();
    data->setProperty ("count", 3);
    // Five billion is more than 32 bits can hold, so this shows that a 64-bit value is written
    // whole.
    data->setProperty ("big", (juce::int64) 5'000'000'000);
    data->setProperty ("text", "x");
    data->setProperty ("on", true);
    // This value is text already, which is why "0.500" is quoted in the line below while 3 and
    // 5000000000 are not.
    data->setProperty ("fixed", juce::String (0.5, 3));
    data->setProperty ("list", juce::Array<juce::var> { 1, 2 });
    const auto before = juce::Time::currentTimeMillis();
    DiagnosticsLog::writeEvent ("sample", juce::var (data));

    const auto all = lines();
    ASSERT_GE (all.size(), 2);
    // Lines are counted from the end because the welcome block stands before them.
    EXPECT_EQ (all[all.size() - 2], "Test: plain text, kept as it is");

    const auto line = all[all.size() - 1];
    // The time changes from run to run, so the start and the end of the line are compared
    // separately and t is checked after parsing.
    EXPECT_TRUE (line.startsWith ("{\"t\": ")) << line;
    EXPECT_TRUE (line.endsWith (R"(, "event": "sample", "data": {"count": 3, "big": 5000000000, "text": "x", )"
                                R"("on": true, "fixed": "0.500", "list": [1, 2]}})")) << line;

    const auto parsed = juce::JSON::parse (line);
    auto* object = parsed.getDynamicObject();
    ASSERT_NE (object, nullptr);
    const auto& properties = object->getProperties();
    ASSERT_EQ (properties.size(), 3);
    EXPECT_EQ (properties.getName (0).toString(), "t");
    EXPECT_EQ (properties.getName (1).toString(), "event");
    EXPECT_EQ (properties.getName (2).toString(), "data");
    const auto t = (juce::int64) parsed["t"];
    EXPECT_GE (t, before);
    EXPECT_LE (t, juce::Time::currentTimeMillis());
}

TEST_F (DiagnosticsLogTest, TheLoggerIsInstalledOnceAndStaysOn)
{
    turnOn();
    DiagnosticsLog::install();
    setLogVariable (juce::String ("0"));
    DiagnosticsLog::install(); // a later "0" does not turn it off
    EXPECT_TRUE (DiagnosticsLog::isLogging());
    DiagnosticsLog::writeLine ("Test: still on");
    // A second welcome block would move the last index beyond the first.
    EXPECT_EQ (logFile().loadFileAsString().indexOf ("Log started"), logFile().loadFileAsString().lastIndexOf ("Log started"));
    EXPECT_EQ (lines()[lines().size() - 1], "Test: still on");
}

TEST_F (DiagnosticsLogTest, AudioThreadEventsAreWrittenWithTheirOwnTimeAndPayload)
{
    turnOn();

    DropoutsReport dropouts;
    // Times far in the past show that t is taken from the report and not from the moment of
    // writing.
    dropouts.timeMillis = 1'700'000'000'123;
    dropouts.callbacks = 25;
    dropouts.overruns = 2;
    dropouts.worstLoad = 1.25;
    dropouts.budgetMs = 10.0;
    dropouts.blockSize = 480;
    DiagnosticsLog::audioEvents().post (dropouts);

    ClicksReport clicks;
    clicks.timeMillis = 1'700'000'000'456;
    clicks.clicks = 1;
    clicks.sampleRate = 48000.0;
    DiagnosticsLog::audioEvents().post (clicks);
    DiagnosticsLog::flushAudioEvents();

    const auto dropoutLines = eventLines ("dropouts");
    ASSERT_EQ (dropoutLines.size(), 1);
    // Fields left alone above appear with their defaults, and measured values are text with fixed
    // decimals: 1.25 becomes "1.250".
    EXPECT_EQ (dropoutLines[0],
               R"({"t": 1700000000123, "event": "dropouts", "data": {"callbacks": 25, "overruns": 2, "lateArrivals": 0, )"
               R"("worstLoad": "1.250", "worstGapMs": "0.00", "budgetMs": "10.00", "blockSize": 480, "voices": 0}})");

    const auto clickLines = eventLines ("clicks");
    ASSERT_EQ (clickLines.size(), 1);
    EXPECT_EQ (clickLines[0],
               R"({"t": 1700000000456, "event": "clicks", "data": {"clicks": 1, "windowMs": 0, "peak": "0.0000", )"
               R"("rms": "0.0000", "clipping": false, "voices": 0, "blockSize": 0, "sampleRate": 48000.0, )"
               R"("patch": {"unisonCopies": 1, "unisonDetune": "0.180", "unisonWidth": "0.500", "mono": false, )"
               R"("legato": false, "retrigger": true, "filterEnv": "0.020/0.300/0.500/0.300"}, "worst": []}})");
}

TEST_F (DiagnosticsLogTest, TheWriterThreadWritesQueuedEventsOnItsOwn)
{
    turnOn();
    DropoutsReport report;
    report.timeMillis = 42;
    DiagnosticsLog::audioEvents().post (report);

    // No flush here: the writer thread picks the event up. The wait is generous;
    // it only bounds a broken writer.
    for (int tries = 0; tries < 1000 && eventLines ("dropouts").isEmpty(); ++tries)
        juce::Thread::sleep (10);
    // The loop gives up after 1000 sleeps of 10 ms, about ten seconds, and ends as soon as the
    // event is in the file.
    EXPECT_EQ (eventLines ("dropouts").size(), 1);
}

TEST_F (DiagnosticsLogTest, AFullQueueLosesEventsButSaysHowMany)
{
    turnOn();
    // This must be more than the queue holds plus what the writer thread takes out during the
    // loop, or nothing is lost and the last check fails.
    constexpr int posted = 1000;
    DropoutsReport report;
    for (int i = 0; i < posted; ++i)
        DiagnosticsLog::audioEvents().post (report); // never waits, even when full
    DiagnosticsLog::flushAudioEvents();

    // The writer thread may run while events are still being posted and report losses more than
    // once, so the numbers of all such lines are added up.
    int lost = 0;
    for (const auto& line : lines())
        if (line.startsWith ("DiagnosticsLog: "))
            lost += line.fromFirstOccurrenceOf ("DiagnosticsLog: ", false, false).getIntValue();
    EXPECT_EQ (eventLines ("dropouts").size() + lost, posted);
    EXPECT_GT (lost, 0);
}

TEST_F (DiagnosticsLogTest, LinesFromManyThreadsNeverMix)
{
    turnOn();
    // 300 characters a line; text from another thread inside a line or at its end would break the
    // check on the ending.
    const juce::String padding = juce::String::repeatedString ("abc", 100);
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back ([t, &padding]
        {
            for (int i = 0; i < 100; ++i)
                DiagnosticsLog::writeLine ("Writer " + juce::String (t) + ": line " + juce::String (i) + " " + padding);
        });
    for (auto& w : writers)
        w.join();

    int count = 0;
    for (const auto& line : lines())
    {
        if (! line.startsWith ("Writer "))
            continue;
        ++count;
        EXPECT_TRUE (line.endsWith (" " + padding)) << line;
    }
    EXPECT_EQ (count, 400);
}

TEST_F (DiagnosticsLogTest, ALogAboveFourMegabytesIsCutToItsLastFourFromALineBreak)
{
    // The log is still off, and a FileOutputStream does not create missing parent folders.
    logsFolder().createDirectory();
    {
        // The inner scope closes the stream, so that everything is on disk before the size is read
        // and the log opens the file.
        juce::FileOutputStream out (logFile());
        ASSERT_TRUE (out.openedOk());
        for (int i = 0; i < 100'000; ++i)
            out << "old line " << juce::String (i).paddedLeft ('0', 6) << " with some padding text here\n";
    }
    // Each line has 44 bytes, so the file has 4,400,000, about 200,000 above the limit of
    // 4,194,304.
    ASSERT_GT (logFile().getSize(), 4 * 1024 * 1024);

    turnOn();
    const auto text = logFile().loadFileAsString();
    // The 200 bytes leave room for the welcome block, which comes on top of the old text that is
    // kept.
    EXPECT_LE (logFile().getSize(), 4 * 1024 * 1024 + 200);
    // A cut in the middle of a line would leave a first line without its "old line " beginning.
    const auto firstLine = text.trimStart().upToFirstOccurrenceOf ("\n", false, false);
    EXPECT_TRUE (firstLine.startsWith ("old line ")) << firstLine;
    EXPECT_TRUE (firstLine.endsWith ("padding text here")) << firstLine;
    EXPECT_TRUE (text.contains ("old line 099999"));
    EXPECT_TRUE (text.contains ("Log started: "));
}
} // namespace
