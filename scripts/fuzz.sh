#!/bin/sh
# Builds the libFuzzer targets with Clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in their own build tree (build/fuzz) and runs each
# one from its seed corpus (fuzz/corpus/<target>). Any crash, leak, sanitizer
# report, time-out or failed check stops the target and fails the script; the
# input that did it is left in the build tree's artifacts folder.
#
#   scripts/fuzz.sh                       every target for 60 s (at once, one process each)
#   BREVALON_FUZZ_SECONDS=<s>             for s seconds each
#   BREVALON_FUZZ_RUNS=<n>                for n inputs each instead, split over
#   BREVALON_FUZZ_WORKERS=<w>             w processes per target (default 1)
#   BREVALON_FUZZ_TARGETS="patch-file"    only these targets
#   BREVALON_FUZZ_BUILD=<folder>          another build tree (default build/fuzz)
#   BREVALON_JOBS=<n>                     parallel compile jobs
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
dir=${BREVALON_FUZZ_BUILD:-$root/build/fuzz}
seconds=${BREVALON_FUZZ_SECONDS:-60}
runs=${BREVALON_FUZZ_RUNS:-}
workers=${BREVALON_FUZZ_WORKERS:-1}
targets=${BREVALON_FUZZ_TARGETS:-$(cd "$root/fuzz/corpus" && ls)}

# Coverage counters only where the inputs steer the code (fuzz/coverage.txt).
# The list's checksum is part of the flags, so that a changed list rebuilds
# (the compiler cache does not look into the list).
coverage="-gline-tables-only -fsanitize-coverage-allowlist=$root/fuzz/coverage.txt -DBREVALON_COVERAGE_LIST=$(cksum < "$root/fuzz/coverage.txt" | cut -d' ' -f1)"

echo "== Fuzz build (clang, fuzzer, address, undefined)"
build_start=$(date +%s)
BREVALON_BUILD_TARGET=brevalon_fuzzers "$root/scripts/build.sh" "$dir" \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DCMAKE_C_FLAGS="$coverage" -DCMAKE_CXX_FLAGS="$coverage" \
    -DBREVALON_FUZZ=ON -DBREVALON_BUILD_TESTS=OFF -DBREVALON_BUILD_BENCH=OFF \
    -DBREVALON_SANITIZE=fuzzer-no-link,address,undefined
echo "== Fuzz build: $(( $(date +%s) - build_start )) s"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0"

rm -rf "$dir/artifacts" "$dir/logs"
mkdir -p "$dir/artifacts" "$dir/logs"
pids=""
for target in $targets; do
    binary="$dir/fuzz/brevalon_fuzz_$(echo "$target" | tr - _)"
    work="$dir/corpus/$target"
    mkdir -p "$work"
    # A target may have its own dictionary (fuzz/<target>.dict); XML otherwise.
    dict="$root/fuzz/xml.dict"
    if [ -f "$root/fuzz/$target.dict" ]; then
        dict="$root/fuzz/$target.dict"
    fi
    set -- -dict="$dict" -timeout=30 -rss_limit_mb=4096 -print_final_stats=1 \
           -artifact_prefix="$dir/artifacts/$target-"
    if [ -n "$runs" ]; then
        # Each of the workers runs its share of the inputs.
        set -- "$@" -jobs="$workers" -workers="$workers" -runs=$(( (runs + workers - 1) / workers ))
    else
        set -- "$@" -max_total_time="$seconds"
    fi
    echo "== Fuzzing $target"
    # New inputs go to the working corpus; the committed seeds are only read.
    # Workers write their own logs (fuzz-<n>.log) into the target's log folder.
    mkdir -p "$dir/logs/$target"
    ( cd "$dir/logs/$target" && "$binary" "$@" "$work" "$root/fuzz/corpus/$target" > "$dir/logs/$target.log" 2>&1 ) &
    pids="$pids $!:$target"
done

failed=""
for entry in $pids; do
    pid=${entry%%:*}
    target=${entry#*:}
    # A finding is a failure even when a worker process does not say so.
    if wait "$pid" && ! ls "$dir/artifacts/$target-"* > /dev/null 2>&1; then
        # With several workers the main log repeats theirs; count each once.
        logs="$dir/logs/$target.log"
        if ls "$dir/logs/$target"/fuzz-*.log > /dev/null 2>&1; then
            logs=$(ls "$dir/logs/$target"/fuzz-*.log)
        fi
        # shellcheck disable=SC2086
        total=$(cat $logs | sed -n 's/^stat::number_of_executed_units: *//p' | awk '{ n += $1 } END { print n + 0 }')
        echo "$target: $total inputs, no finding"
    else
        echo "== $target FAILED; the log follows"
        tail -n 60 "$dir/logs/$target.log" "$dir/logs/$target"/fuzz-*.log 2>/dev/null || true
        failed="$failed $target"
    fi
done

if [ -n "$failed" ]; then
    echo "== Fuzzing found faults in:$failed"
    exit 1
fi
echo "== Fuzzing found nothing"
