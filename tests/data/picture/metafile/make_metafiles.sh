#!/usr/bin/env bash
# Regenerates the real metafiles and their references. scene.svg (shapes, a dashed line, text and
# an embedded bitmap) is written as WMF and EMF by two programs that know nothing of Quillmere:
# LibreOffice (lo_*) and Inkscape (ink_*). Each FILE gets FILE.ref.png, drawn by a renderer other
# than ours at the size our reader gives the picture (WIDTHxHEIGHT below, the header's frame at
# 96 dpi): Inkscape's importer. (ImageMagick's libwmf was tried first: it shifts LibreOffice's
# picture by about ten pixels, shrinks its bitmap, drops its text and fills Inkscape's polygons
# with holes wrongly, so it cannot serve as a reference.) The tests compare with a tolerance for
# anti-aliasing and font differences.
# Needs: libreoffice-draw, inkscape, imagemagick (apt-get install them; they are only needed to
# remake these files).
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

soffice --headless --convert-to wmf --outdir "$tmp" scene.svg >/dev/null
soffice --headless --convert-to emf --outdir "$tmp" scene.svg >/dev/null
cp "$tmp/scene.wmf" lo_scene.wmf
cp "$tmp/scene.emf" lo_scene.emf
inkscape scene.svg --export-type=wmf --export-filename=ink_scene.wmf 2>/dev/null
inkscape scene.svg --export-type=emf --export-filename=ink_scene.emf 2>/dev/null

# Sizes our reader gives (placeable bounds at their units per inch; EMF frame at 96 dpi).
render() { # FILE WIDTH HEIGHT
  inkscape "$1" --export-type=png --export-width="$2" --export-height="$3" --export-background=white \
    --export-background-opacity=1 --export-filename="$tmp/ref.png" 2>/dev/null
  /usr/bin/convert "$tmp/ref.png" -background white -alpha remove -depth 8 PNG24:"$1.ref.png"
}
render lo_scene.wmf 225 145
render lo_scene.emf 225 145
render ink_scene.wmf 240 160
render ink_scene.emf 242 162
