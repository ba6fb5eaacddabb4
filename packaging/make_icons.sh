#!/bin/sh
# Writes the program icon in the hicolor sizes the package installs (icons/quillmere-SIZE.png) from
# the 32x32 picture the editor shows in its windows (app/resources/quillmere.xpm; the scalable
# quillmere.svg draws the same blocks). The icon is pixel art: larger sizes repeat each pixel, smaller
# ones average them. Needs ImageMagick; run from anywhere.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
source="$here/../app/resources/quillmere.xpm"
for size in 16 24 32 48 64 128 256; do
  if [ "$size" -ge 32 ]; then filter=Point; else filter=Box; fi
  convert "$source" -filter "$filter" -resize "${size}x${size}" -strip "PNG32:$here/icons/quillmere-$size.png"
done
