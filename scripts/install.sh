#!/usr/bin/env bash
# Builds the plug-in, installs the LV2 and VST3 into ~/.lv2 and ~/.vst3, and starts the Standalone
# app when there is a display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-release"
export CCACHE_BASEDIR="$root"

"$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DWISPEL_BUILD_TESTS=OFF -DWISPEL_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target WispelDeEsser_All

artefacts="$build/WispelDeEsser_artefacts/Release"
mkdir -p "$HOME/.lv2" "$HOME/.vst3"
rm -rf "$HOME/.lv2/WispelDeEsser.lv2" "$HOME/.vst3/WispelDeEsser.vst3"
cp -R "$artefacts/LV2/WispelDeEsser.lv2" "$HOME/.lv2/"
cp -R "$artefacts/VST3/WispelDeEsser.vst3" "$HOME/.vst3/"
echo "Installed into $HOME/.lv2 and $HOME/.vst3"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec "$artefacts/Standalone/WispelDeEsser"
else
    echo "No display: not starting the Standalone app ($artefacts/Standalone/WispelDeEsser)"
fi
