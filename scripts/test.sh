#!/bin/sh
# Sets up the machine, checks that includes run down the layers, builds Brevalon
# and runs every test: once in the Release build and once in a build
# instrumented with AddressSanitizer and UndefinedBehaviorSanitizer, then the concurrency stress tests in a build
# instrumented with ThreadSanitizer, then each fuzz target for a minute (any
# sanitizer report or fuzzer finding fails the run).
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"

jobs=${BREVALON_JOBS:-$(nproc 2>/dev/null || echo 4)}

run_tests() {
    # Tests run under a virtual X server with a window manager (JUCE needs one to
    # put windows on the desktop), so that GUI tests need no display.
    xvfb-run -a -s "-screen 0 1920x1080x24" sh -c '
        openbox --sm-disable >/dev/null 2>&1 &
        sleep 1
        exec ctest --test-dir "$1" --output-on-failure --parallel "$2" --timeout 1800' sh "$1" "$jobs"
}

echo "== Include layers"
"$root/scripts/check-includes.sh"

echo "== Release build"
"$root/scripts/build.sh" "$root/build/release"
run_tests "$root/build/release"

echo "== Sanitizer build (address, undefined)"
"$root/scripts/build.sh" "$root/build/sanitize" \
    -DBREVALON_SANITIZE=address,undefined -DBREVALON_BUILD_BENCH=OFF
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0" \
    run_tests "$root/build/sanitize"

echo "== ThreadSanitizer build (concurrency stress tests)"
for suite in modulation effects; do
    BREVALON_BUILD_TARGET=brevalon_tests_$suite "$root/scripts/build.sh" "$root/build/tsan" \
        -DBREVALON_SANITIZE=thread -DBREVALON_BUILD_BENCH=OFF
    TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" \
        "$root/build/tsan/tests/brevalon_tests_$suite" --gtest_filter='Concurrency*'
done

echo "== Fuzzing (each target for 60 s)"
BREVALON_FUZZ_SECONDS=60 "$root/scripts/fuzz.sh"

echo "== All tests passed"
