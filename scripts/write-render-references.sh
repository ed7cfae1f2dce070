#!/bin/sh
# Writes the voice render references (tests/engine/voice/references) from the
# current sources, after a deliberate change of the sound:
#   scripts/write-render-references.sh [build-dir]
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-"$root/build/release"}

BREVALON_BUILD_TARGET=brevalon_tests_voice "$root/scripts/build.sh" "$dir"
"$dir/tests/brevalon_tests_voice" --gtest_also_run_disabled_tests --gtest_filter='RenderReferences.DISABLED_WriteReferences'
