#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test.
# Shared by the README's two commands and by CI; apt-get only.
set -euo pipefail

PACKAGES=(
    build-essential cmake pkg-config ccache clang libclang-rt-dev clang-format
    juce-modules-source
    libasound2-dev libfreetype-dev libx11-dev libxext-dev libxinerama-dev
    libxrandr-dev libxcursor-dev libgl-dev
    libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev
    libexpat1-dev
    libgtest-dev googletest libbenchmark-dev
    xvfb xauth fonts-dejavu-core xdotool imagemagick jq
    lilv-utils liblilv-dev lv2-dev
    jalv jackd2
)

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi

echo "Installing: ${missing[*]}"
# jackd2 asks whether JACK may run with realtime priority; the tests run it
# without.
echo "jackd2 jackd/tweak_rt_limits boolean false" | $SUDO debconf-set-selections
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
