#!/usr/bin/env bash
# Regenerates the PICT fixtures: real pictures (ImageMagick's built-in rose:, logo:, wizard: and
# netscape:) written by ImageMagick as PICT, and variants ImageMagick does not write, assembled by
# craft_pict.py from the same pictures; beside each FILE a FILE.ref.png holding ImageMagick's own
# decoding of it (8-bit RGBA). The tests compare the decoder's pixels with those references.
# Colour tables are made from pictures already cut to 8-bit colours, so that every stored 16-bit
# component is an 8-bit one repeated (ImageMagick and QuickDraw then agree on its 8-bit value).
# Run from anywhere; needs ImageMagick 6 and python3.
set -euo pipefail
cd "$(dirname "$0")"
C=/usr/bin/convert # the real ImageMagick, not a wrapper
craft="python3 craft_pict.py"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Sources: odd widths; 70 pixels make 1-, 2- and 4-bit rows long enough to be packed; 300 make
# rows of more than 250 bytes, whose byte counts take two bytes.
$C rose: -crop 45x29+12+8 +repage "$tmp/rose.png"
$C netscape: -crop 70x29+40+30 +repage "$tmp/net.png"
$C logo: -resize 300x -crop 300x40+0+90 +repage "$tmp/logo.png"
$C wizard: -crop 131x40+60+80 +repage "$tmp/wizard.png"
ppm() { $C "$1" "${@:3}" -depth 8 PPM:"$tmp/$2.ppm"; }

# Written by ImageMagick: 8-bit PackBitsRect with a colour table, 32-bit DirectBitsRect (packing
# type 4, three planes), rows packed with one- and two-byte counts. (ImageMagick also packs rows
# shorter than 8 bytes, which QuickDraw stores unpacked; such files are not among the fixtures.)
$C "$tmp/rose.png" PICT:pict_rose_direct32.pict
$C "$tmp/logo.png" PICT:pict_logo_direct32.pict
$C "$tmp/rose.png" -colors 16 PNG8:"$tmp/rose16.png"
$C "$tmp/rose16.png" PICT:pict_rose_indexed8.pict
$C "$tmp/net.png" PNG8:"$tmp/net8.png"
$C "$tmp/net8.png" PICT:pict_netscape_indexed8.pict
$C "$tmp/logo.png" -colors 64 PNG8:"$tmp/logo64.png"
$C "$tmp/logo64.png" PICT:pict_logo_indexed8.pict

# Assembled from the same pictures
ppm "$tmp/rose.png" rose
ppm "$tmp/net.png" net2 -colors 2
ppm "$tmp/net.png" net4 -colors 4
ppm "$tmp/net.png" net16 -colors 16
ppm "$tmp/rose16.png" rose16
ppm "$tmp/logo64.png" logo64
ppm "$tmp/wizard.png" wizard
ppm "$tmp/wizard.png" wizard_narrow -crop 1x12+60+10 +repage
ppm "$tmp/net8.png" net8
# QuickDraw writes unpacked BitsRect records only for rows shorter than 8 bytes (longer rows go to
# PackBitsRect), and ImageMagick reads them only so: these sources are narrow enough.
ppm "$tmp/rose.png" rose2 -colors 2
ppm "$tmp/rose16.png" rose16_narrow -crop 6x29+20+0 +repage
ppm "$tmp/net.png" net16_narrow -crop 12x29+30+0 +repage -colors 16
$craft v1_bitsrect "$tmp/rose2.ppm" pict_v1_bitsrect.pict
$craft v1_nop_packbits "$tmp/net2.ppm" pict_v1_nop_packbits.pict
$craft v1_drawing_before "$tmp/net2.ppm" pict_v1_drawing_before.pict
$craft packbits_1 "$tmp/net2.ppm" pict_packbits_1bit.pict
$craft packbits_2 "$tmp/net4.ppm" pict_packbits_2bit.pict
$craft packbits_4 "$tmp/net16.ppm" pict_packbits_4bit.pict
$craft packbits_8 "$tmp/logo64.ppm" pict_packbits_8bit_device_table.pict
$craft bitsrect_8 "$tmp/rose16_narrow.ppm" pict_bitsrect_8bit.pict
$craft bitsrgn_4 "$tmp/net16_narrow.ppm" pict_bitsrgn_4bit.pict
$craft packbitsrgn_8 "$tmp/net8.ppm" pict_packbitsrgn_8bit.pict
$craft direct16_runs "$tmp/wizard.ppm" pict_direct16_runs.pict
$craft direct16_raw "$tmp/rose.ppm" pict_direct16_raw.pict
$craft direct32_raw "$tmp/rose.ppm" pict_direct32_raw.pict
$craft direct32_nopad "$tmp/rose.ppm" pict_direct32_nopad.pict
$craft direct32_alpha_planes "$tmp/wizard.ppm" pict_direct32_alpha_planes.pict
$craft direct32_narrow "$tmp/wizard_narrow.ppm" pict_direct32_narrow.pict
$craft directrgn_32 "$tmp/rose.ppm" pict_directrgn_32.pict
$craft drawing_before "$tmp/rose16.ppm" pict_drawing_before.pict pict_rose_indexed8.pict
$craft placed "$tmp/rose16.ppm" pict_placed_in_frame.pict
$craft placed_direct "$tmp/rose.ppm" pict_placed_direct.pict
$craft two_bands "$tmp/net8.ppm" pict_two_bands.pict

# References: ImageMagick's decoding of every fixture, or for those it does not read, the picture
# craft_pict.py says the file holds.
for f in *.pict; do
  if [ -f "$f.expected.ppm" ]; then
    $C "$f.expected.ppm" -depth 8 -define png:exclude-chunks=date,time PNG32:"$f.ref.png"
    rm "$f.expected.ppm"
  else
    $C "$f" -depth 8 -define png:exclude-chunks=date,time PNG32:"$f.ref.png"
  fi
done
# The drawing opcodes hide nothing: the bitmap after them is ImageMagick's own, whose decoding
# without them is the reference. (ImageMagick loses its way at several of them: the font name, text with one or two offsets,
# the pixel pattern, reserved opcodes with a length, QuickTime data.)
cp pict_rose_indexed8.pict.ref.png pict_drawing_before.pict.ref.png
# ImageMagick widens a 5-bit component by a shift (31 becomes 248); QuickDraw repeats its top bits
# in the new low bits (31 becomes 255, so white stays white). The reference is widened the same way.
$C pict_direct16_runs.pict -depth 8 -fx "(floor(u*255+0.5) + floor(floor(u*255+0.5)/32))/255" -define png:exclude-chunks=date,time PNG32:pict_direct16_runs.pict.ref.png
