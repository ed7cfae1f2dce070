#!/bin/sh
# Installs everything a fresh Debian 12 machine needs to build, test and run
# Brevalon. Run as root; safe to run again.
set -eu

export DEBIAN_FRONTEND=noninteractive

packages="
    build-essential cmake ninja-build pkg-config git ccache
    juce-modules-source
    libasound2-dev libfreetype-dev libfontconfig1-dev
    libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev libxcomposite-dev
    libgl-dev libgtk-3-dev
    libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    xvfb xauth openbox
"

missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done

if [ -n "$missing" ]; then
    apt-get -o DPkg::Lock::Timeout=900 update
    # shellcheck disable=SC2086
    apt-get -o DPkg::Lock::Timeout=900 install -y --no-install-recommends $missing
fi
