#!/usr/bin/env bash
# Opens the built Standalone app on a virtual 1280 x 800 screen with a fresh home whose settings
# remember a 1760 x 1088 editor, as a user who last had the largest window and now a small screen
# would. Within a second of the window showing it must lie whole on the screen. Writes a picture of
# the whole screen as it is then.
# Usage: small-screen.sh <Standalone app> <picture>
set -euo pipefail
app=$1
out=$2
[ -x "$app" ] || { echo "no Standalone app at $app" >&2; exit 1; }

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/config/Tamsic Audio"
cat >"$home/config/Tamsic Audio/TamsicUI.settings" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>

<PROPERTIES>
  <VALUE name="editor.Wispel.width" val="1760"/>
  <VALUE name="editor.Wispel.height" val="1088"/>
</PROPERTIES>
EOF

HOME="$home" XDG_CONFIG_HOME="$home/config" TAMSIC_NO_UPDATE_CHECK=1 \
    xvfb-run -a -s "-screen 0 1280x800x24" bash -s "$app" "$out" "$(dirname "$0")/../../scripts/standalone-window.sh" <<'EOF'
set -euo pipefail
app=$1
out=$2
source "$3"
start_standalone "$app"

# x y width height of the window on the screen, and whether that lies whole on 1280 x 800.
geometry() {
    timeout 5 xwininfo -id "$window" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
                                  /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }'
}
whole() {
    read -r x y w h <<<"$(geometry)"
    [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le 1280 ] && [ $((y + h)) -le 800 ]
}

placed=no
for _ in $(seq 1 10); do
    window=$(find_window)
    if [ -n "$window" ] && whole; then placed=yes; break; fi
    sleep 0.1
done

# The backdrop renders in the background after the window shows.
sleep 2
capture_window "$out" root
window=$(find_window)
echo "window at $(geometry) (x y width height); wrote $out"
[ "$placed" = yes ] || { echo "the window did not lie whole on the 1280 x 800 screen within a second" >&2; exit 1; }
EOF
