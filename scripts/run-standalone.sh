#!/bin/sh
# Sets up the machine, builds the Brevalon program and starts it. Arguments are
# handed to the program (for example --scale=1.5).
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
BREVALON_BUILD_TARGET=Brevalon_Standalone "$root/scripts/build.sh" "$root/build/release"

program="$root/build/release/Brevalon_artefacts/Release/Standalone/Brevalon"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display is set; starting Brevalon on a virtual X server." >&2
    exec xvfb-run -a "$program" "$@"
fi
exec "$program" "$@"
