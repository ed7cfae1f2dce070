#!/bin/sh
# The factory bank's sound design.
#   scripts/sound-design.sh                          writes every factory sound into resources/factory
#   scripts/sound-design.sh listen <folder> [name...] renders the embedded bank for listening: a WAV
#                                                     file and a spectrogram per sound, a contact
#                                                     sheet per category (names narrow it down)
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
BREVALON_BUILD_TARGET=brevalon_sound_design "$root/scripts/build.sh" "$root/build/release"
program="$root/build/release/tools/sound-design/brevalon_sound_design"

if [ "${1:-}" = "listen" ]; then
    shift
    [ $# -ge 1 ] || { echo "usage: scripts/sound-design.sh listen <folder> [name...]" >&2; exit 2; }
    folder=$(mkdir -p "$1" && cd "$1" && pwd)
    shift
    exec "$program" listen "$folder" "$@"
fi

"$program" write "$root/resources/factory"
# The new files are embedded at the next build.
BREVALON_BUILD_TARGET=brevalon_sound_design "$root/scripts/build.sh" "$root/build/release"
