#!/bin/sh
# Writes the widget gallery: every widget sheet as PNG files at 100 % and 200 %
# for each theme, into the given folder (with an index.html).
#   scripts/gallery.sh <folder> [sheet name...]
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -lt 1 ]; then
    echo "usage: scripts/gallery.sh <folder> [sheet name...]" >&2
    exit 2
fi
folder=$(mkdir -p "$1" && cd "$1" && pwd)
shift

"$root/scripts/setup.sh"
BREVALON_BUILD_TARGET=brevalon_gallery "$root/scripts/build.sh" "$root/build/release"

program="$root/build/release/tools/gallery/brevalon_gallery"
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1920x1080x24" "$program" "$folder" "$@"
fi
exec "$program" "$folder" "$@"
