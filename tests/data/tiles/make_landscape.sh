#!/bin/sh
# Writes landscape.pcx, the real tile picture of the editor's screenshot: eight 64x64 tiles made by
# ImageMagick from its own patterns and pictures, quantised to one 256-colour palette.
#   row 0: bricks, grass, water, stone;  row 1: the wizard drawing, the rose photograph, sand, the logo.
# Run from this directory.
set -eu
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
convert -size 64x64 pattern:bricks -fill '#a0522d' -opaque black -fill '#d2b48c' -opaque white "$tmp/bricks.png"
convert -seed 7 -size 64x64 plasma:green-darkgreen -blur 0x1 "$tmp/grass.png"
convert -seed 8 -size 64x64 plasma:blue-navy "$tmp/water.png"
convert -seed 9 -size 64x64 plasma:grey50-grey30 "$tmp/stone.png"
convert wizard: -resize '64x64!' "$tmp/wizard.png"
convert rose: -resize '64x64!' "$tmp/rose.png"
convert -seed 10 -size 64x64 plasma:sandybrown-peru "$tmp/sand.png"
convert logo: -resize '64x64!' "$tmp/logo.png"
convert \( "$tmp/bricks.png" "$tmp/grass.png" "$tmp/water.png" "$tmp/stone.png" +append \) \
        \( "$tmp/wizard.png" "$tmp/rose.png" "$tmp/sand.png" "$tmp/logo.png" +append \) -append \
        -dither None -colors 256 -type Palette landscape.pcx
