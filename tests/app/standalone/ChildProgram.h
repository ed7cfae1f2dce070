#pragma once

// A program the tests start and watch: its own environment (the test's, with
// changes), its output into one file, its exit status. A program still running
// when the object goes is killed.

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace brevalon::test
{
class ChildProgram
{
public:
    struct Options
    {
        std::vector<std::string> arguments;                          // the program first
        std::map<std::string, std::optional<std::string>> environment; // nullopt: removed
        std::string outputFile;                                      // stdout and stderr; empty: /dev/null
        std::vector<std::pair<int, int>> passFds;                    // (parent's fd, child's fd)
    };

    explicit ChildProgram (const Options& options);
    ~ChildProgram();

    ChildProgram (const ChildProgram&) = delete;
    ChildProgram& operator= (const ChildProgram&) = delete;

    bool started() const { return pid > 0; }
    pid_t processId() const { return pid; }

    // The raw wait status once the program has ended within the time, else nothing.
    std::optional<int> waitForExit (int timeoutMs);
    bool hasExited();

    // Asks the program to end (SIGTERM), then kills it if it does not within the time.
    void stop (int timeoutMs = 5000);

private:
    pid_t pid = -1;
    std::optional<int> status;
};

// "exited with 0", "exited with 3", "killed by signal 11".
std::string describeWaitStatus (int status);
} // namespace brevalon::test
