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

# Each stage says how many seconds it took, and how many processor seconds its
# programs used (which a busy machine changes less); the run ends with the list.
times_file=$(mktemp)
trap 'rm -f "$times_file"' EXIT
# Sets cpu to the processor seconds of the programs run so far (times must run
# in this shell, not in a command substitution's).
read_cpu() {
    times > "$times_file"
    cpu=$(awk 'NR == 2 { s = 0; for (i = 1; i <= NF; i++) { split($i, t, "m"); s += t[1] * 60 + t[2] } printf "%d", s }' "$times_file")
}
read_cpu
stage_name=""
stage_start=$(date +%s)
stage_cpu=$cpu
run_start=$stage_start
stage_times=""
stage() {
    now=$(date +%s)
    read_cpu
    if [ -n "$stage_name" ]; then
        line=$(printf '%6d s %8d CPU s  %s' $((now - stage_start)) $((cpu - stage_cpu)) "$stage_name")
        echo "== $stage_name: $((now - stage_start)) s, $((cpu - stage_cpu)) CPU s"
        stage_times="$stage_times$line
"
    fi
    stage_name=$1
    stage_start=$now
    stage_cpu=$cpu
    if [ -n "$stage_name" ]; then
        echo "== $stage_name"
    fi
}

run_tests() {
    # Tests run under a virtual X server with a window manager (JUCE needs one to
    # put windows on the desktop), so that GUI tests need no display.
    xvfb-run -a -s "-screen 0 1920x1080x24" sh -c '
        openbox --sm-disable >/dev/null 2>&1 &
        sleep 1
        exec ctest --test-dir "$1" --output-on-failure --parallel "$2" --timeout 1800' sh "$1" "$jobs"
}

stage "Include layers"
"$root/scripts/check-includes.sh"

stage "Release build"
"$root/scripts/build.sh" "$root/build/release"
stage "Release tests"
run_tests "$root/build/release"

stage "Sanitizer build (address, undefined)"
BREVALON_BUILD_TARGET=brevalon_tests "$root/scripts/build.sh" "$root/build/sanitize" \
    -DBREVALON_SANITIZE=address,undefined -DBREVALON_BUILD_BENCH=OFF
stage "Sanitizer tests"
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0" \
    run_tests "$root/build/sanitize"

stage "ThreadSanitizer build (concurrency stress tests)"
BREVALON_BUILD_TARGET="brevalon_tests_modulation brevalon_tests_effects" "$root/scripts/build.sh" "$root/build/tsan" \
    -DBREVALON_SANITIZE=thread -DBREVALON_BUILD_BENCH=OFF
stage "ThreadSanitizer tests"
for suite in modulation effects; do
    TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" \
        "$root/build/tsan/tests/brevalon_tests_$suite" --gtest_filter='Concurrency*'
done

stage "Fuzzing (each target for 60 s)"
BREVALON_FUZZ_SECONDS=60 "$root/scripts/fuzz.sh"

stage ""
echo "== Seconds per stage"
printf '%s' "$stage_times"
printf '%6d s %8d CPU s  %s\n' $(( $(date +%s) - run_start )) "$cpu" "in all"
echo "== All tests passed"
