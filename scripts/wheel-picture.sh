#!/bin/sh
# Draws the performance wheel's picture again into resources/images, from its
# generator in tools/wheelpicture; the next build embeds it.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
BREVALON_BUILD_TARGET=brevalon_wheel_picture "$root/scripts/build.sh" "$root/build/release"
"$root/build/release/tools/wheelpicture/brevalon_wheel_picture" "$root/resources/images/performance-wheel.png"
