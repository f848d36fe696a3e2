#!/bin/sh
# Renders the application icon's PNG sizes from pulsepanel.svg (the window
# uses the 128 px one, the hicolor theme gets both). Needs rsvg-convert
# (package librsvg2-bin). The build does not run this script: the PNGs are
# committed beside it. Run it again only after changing the SVG.
set -eu
cd "$(dirname "$0")"
for size in 48 128; do
    rsvg-convert -w "$size" -h "$size" pulsepanel.svg -o "pulsepanel-$size.png"
done
