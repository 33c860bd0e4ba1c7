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
    xvfb-run -a -s "-screen 0 1400x900x24" bash -s "$app" "$out" <<'EOF'
set -euo pipefail
app=$1
out=$2
"$app" >/dev/null 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true' EXIT

window=""
for _ in $(seq 1 100); do
    window=$(xwininfo -root -tree 2>/dev/null | awk '/"Wispel De-Esser"/ { print $1; exit }')
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "the Standalone window did not show" >&2; exit 1; }

# The backdrop renders in the background after the window shows.
sleep 3
import -window "$window" "$out"
echo "wrote $out"
EOF
