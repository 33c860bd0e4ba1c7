#!/usr/bin/env bash
# Installs what a fresh Debian 12 needs to build and test the plug-in. Quiet and quick when all is there.
set -euo pipefail

packages=(
    build-essential cmake pkg-config ccache clang libclang-rt-14-dev
    juce-modules-source juce-tools
    libgtest-dev libgmock-dev libbenchmark-dev
    libfftw3-dev zlib1g-dev libpng-dev libjpeg-dev libcurl4-openssl-dev
    liblilv-dev libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxrandr-dev libxinerama-dev
    libxcursor-dev libxext-dev libxcomposite-dev libgl-dev lv2-dev
    xvfb xauth fonts-dejavu-core locales x11-utils imagemagick
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

# Node.js may come from outside Debian's packages (its npm then conflicts with Debian's): ask for
# the commands, not the packages.
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)

if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=""
    [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
    echo "Installing: ${missing[*]}"
    $sudo_cmd apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The Archivo typeface (OFL-1.1) that the art embeds, pinned and checked by resources/package-lock.json.
root=$(cd "$(dirname "$0")/.." && pwd)
if [ ! -f "$root/resources/node_modules/@expo-google-fonts/archivo/600SemiBold/Archivo_600SemiBold.ttf" ]; then
    npm ci --prefix "$root/resources" --ignore-scripts --no-audit --no-fund --loglevel=error
fi
