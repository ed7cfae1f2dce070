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
    clang-14 libclang-rt-14-dev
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

# The interface's typefaces (SIL Open Font Licence) come from two npm packages,
# installed outside the sources into build/fonts; the build embeds them. npm is
# taken from Debian when the machine has none.
root=$(cd "$(dirname "$0")/.." && pwd)
fonts="$root/build/fonts"
fonts_stamp="$fonts/installed-outfit-0.4.3-orbitron-0.4.2"
if [ ! -f "$fonts_stamp" ]; then
    if ! command -v npm >/dev/null 2>&1; then
        apt-get -o DPkg::Lock::Timeout=900 update
        apt-get -o DPkg::Lock::Timeout=900 install -y --no-install-recommends nodejs npm
    fi
    mkdir -p "$fonts"
    npm install --prefix "$fonts" --no-save --no-package-lock --no-audit --no-fund \
        @expo-google-fonts/outfit@0.4.3 @expo-google-fonts/orbitron@0.4.2
    for f in outfit/400Regular/Outfit_400Regular.ttf outfit/500Medium/Outfit_500Medium.ttf \
             orbitron/800ExtraBold/Orbitron_800ExtraBold.ttf; do
        [ -s "$fonts/node_modules/@expo-google-fonts/$f" ] || { echo "setup: font $f is missing after npm install" >&2; exit 1; }
    done
    touch "$fonts_stamp"
fi
