#!/bin/sh
# Draws the panel's artwork: the banner (JPEG, 524 x 67), the running
# indicator (animated GIF, 9 frames of 320 x 240 at 100 ms). The window icon
# is the application icon of packaging/icons/. Needs ImageMagick's `convert` and Wine's Tahoma
# (package fonts-wine). The build does not run this script: the generated
# files are committed beside it. Run it again only to change the artwork.
set -eu
cd "$(dirname "$0")"

FONT_BOLD=/usr/share/wine/fonts/tahomabd.ttf
FONT=/usr/share/wine/fonts/tahoma.ttf
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# Banner: a light-blue gradient, a small pulse-train mark and the name.
convert -size 67x524 gradient:'#8fc3ec'-'#f4f9ff' -rotate 90 \
    -stroke '#1d4f8c' -strokewidth 4 -fill none \
    -draw 'line 14,48 22,48 line 22,48 22,18 line 22,18 34,18 line 34,18 34,48 line 34,48 44,48' \
    -draw 'line 44,48 44,26 line 44,26 52,26 line 52,26 52,48 line 52,48 60,48' \
    -stroke none -fill '#1d4f8c' -font "$FONT_BOLD" -pointsize 34 -annotate +72+45 'pulsepanel' \
    -fill '#3a6ea8' -font "$FONT" -pointsize 12 -annotate +75+60 'delay and pulse generator control' \
    -quality 92 -sampling-factor 1x1 -strip banner.jpg

# Running indicator: a square pulse train that moves one ninth of its period
# per frame, on a transparent ground.
period=162
i=0
while [ "$i" -lt 9 ]; do
    shift=$((i * period / 9))
    # Drawn as single strokes: ImageMagick 6 closes an open polyline.
    x=$((shift - period))
    lines=""
    while [ "$x" -lt 330 ]; do
        high=$((x + period / 2))
        next=$((x + period))
        lines="$lines line $x,190 $x,50 line $x,50 $high,50 line $high,50 $high,190 line $high,190 $next,190"
        x=$next
    done
    convert -size 320x240 xc:none -stroke '#0a8a2a' -strokewidth 18 -draw "stroke-linecap square" -fill none \
        -draw "$lines" "$WORK/frame$i.png"
    i=$((i + 1))
done
convert -delay 10 -loop 0 -dispose Background "$WORK"/frame[0-8].png running.gif
