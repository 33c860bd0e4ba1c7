#!/usr/bin/env bash
# Starts the Standalone app on a virtual display with a fresh home, waits until its window shows
# and the backdrop has rendered, and writes a picture of the window as a user first sees it.
# Usage: scripts/capture-standalone.sh <build folder> [picture, default <build folder>/standalone.png]
set -euo pipefail
build=$(cd "$1" && pwd)
out=${2:-"$build/standalone.png"}
app=$(find "$build/WispelDeEsser_artefacts" -path "*/Standalone/WispelDeEsser" -type f | head -n 1)
[ -x "$app" ] || { echo "no Standalone app under $build" >&2; exit 1; }

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

HOME="$home" XDG_CONFIG_HOME="$home/config" TAMSIC_NO_UPDATE_CHECK=1 \
    xvfb-run -a -s "-screen 0 1400x900x24" bash -s "$app" "$out" "$(dirname "$0")/standalone-window.sh" <<'EOF'
set -euo pipefail
app=$1
out=$2
source "$3"
start_standalone "$app"

# The backdrop renders in the background after the window shows.
sleep 3
capture_window "$out"
echo "wrote $out"
EOF
