#!/bin/sh
# Configures and builds one build tree.
#   scripts/build.sh <build-dir> [extra cmake arguments...]
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1
shift

jobs=$(nproc 2>/dev/null || echo 4)

cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
cmake --build "$dir" --parallel "$jobs"
