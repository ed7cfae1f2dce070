#!/bin/sh
# Configures and builds one build tree.
#   scripts/build.sh <build-dir> [extra cmake arguments...]
#   BREVALON_BUILD_TARGET="<target>..." scripts/build.sh ...   builds these targets only
#   BREVALON_JOBS=<n> scripts/build.sh ...                    limits the parallel jobs (default: all cores)
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1
shift

jobs=${BREVALON_JOBS:-$(nproc 2>/dev/null || echo 4)}

launcher=""
if command -v ccache >/dev/null 2>&1; then
    # Build trees of the same sources share compiled objects.
    export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
    # Files compiled with a precompiled header are cached too.
    export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:+$CCACHE_SLOPPINESS,}pch_defines,time_macros"
    launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache"
fi

# shellcheck disable=SC2086
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release $launcher "$@"
# BREVALON_BUILD_TARGET limits the build to the targets it names (default: everything).
if [ -n "${BREVALON_BUILD_TARGET:-}" ]; then
    # shellcheck disable=SC2086
    cmake --build "$dir" --parallel "$jobs" --target $BREVALON_BUILD_TARGET
else
    cmake --build "$dir" --parallel "$jobs"
fi
