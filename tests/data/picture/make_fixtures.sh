#!/usr/bin/env bash
# Regenerates the picture fixtures: a few real pictures (ImageMagick's built-in rose: and
# netscape:, a gradient) written in every format and depth the decoder reads, and beside each
# FILE a FILE.ref.png holding ImageMagick's own decoding of it (8-bit RGBA). The tests compare the
# decoder's pixels with those references. Run from anywhere; needs ImageMagick 6 and python3.
set -euo pipefail
cd "$(dirname "$0")"
C=/usr/bin/convert # the real ImageMagick, not a wrapper
craft="python3 craft.py"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Sources: an odd width exercises row padding everywhere.
$C rose: -crop 45x29+12+8 +repage "$tmp/rose.png"
$C netscape: -crop 45x29+40+30 +repage "$tmp/net.png"
$C "$tmp/rose.png" \( -size 45x29 gradient: \) -alpha off -compose CopyOpacity -composite "$tmp/rosea.png"
$C "$tmp/rose.png" -colorspace gray "$tmp/grey.png"
rose=$tmp/rose.png net=$tmp/net.png rosea=$tmp/rosea.png grey=$tmp/grey.png

# BMP
$C $rose -colors 2 -type palette -compress none BMP3:bmp_1bit.bmp
$C $rose -colors 16 -compress none BMP3:bmp_4bit.bmp
$C $net -compress none BMP3:bmp_8bit.bmp
$C $rose -colors 200 -compress RLE BMP3:bmp_rle8.bmp
$craft rle4 bmp_4bit.bmp bmp_rle4.bmp
$C $rose -define bmp:subtype=RGB565 BMP:bmp_16bit_565.bmp
$C $rose -type truecolor BMP3:bmp_24bit.bmp
$craft bmp555 bmp_24bit.bmp bmp_16bit_555.bmp
$craft bmp_topdown bmp_24bit.bmp bmp_24bit_topdown.bmp
$C $rosea BMP:bmp_32bit_alpha.bmp

# PCX
$C $net PCX:pcx_8bit.pcx
$C $rose PCX:pcx_24bit.pcx
$craft pcx bmp_1bit.bmp pcx_1bit.pcx 1 1
$craft pcx bmp_4bit.bmp pcx_4bit_planar.pcx 1 4
$craft pcx bmp_4bit.bmp pcx_4bit_packed.pcx 4 1

# TGA: types 1, 2, 3 and their run-length forms 9, 10, 11; both origins; 16 and 32 bits
$C $rose -colors 40 -type palette TGA:tga_type1.tga
$C $rose -colors 40 -type palette -compress RLE TGA:tga_type9.tga
$C $rose -type truecolor TGA:tga_type2.tga
$C $rose -type truecolor -compress RLE TGA:tga_type10.tga
$C $grey -type grayscale TGA:tga_type3.tga
$C $grey -type grayscale -compress RLE TGA:tga_type11.tga
$C $rosea TGA:tga_type2_alpha.tga
$craft tga_flip tga_type2.tga tga_type2_topleft.tga
$craft tga_flip tga_type1.tga tga_type1_topleft.tga
$craft tga16 bmp_24bit.bmp tga_16bit.tga

# PGM
$C $grey -compress none PGM:pgm_p2.pgm
$C $grey PGM:pgm_p5.pgm
$C $grey -depth 16 PGM:pgm_p5_16bit.pgm
$C $grey -colors 256 -type palette -compress none BMP3:"$tmp/grey8.bmp"
$craft pgm_odd "$tmp/grey8.bmp" pgm_p2_max1000.pgm 1000

# PNG: every colour type and bit depth, interlacing, transparency
for d in 1 2 4; do
  $C $grey -posterize $((1 << d)) -depth $d PNG:png_grey_$d.png
  $C $rose -colors $((1 << d)) -define png:bit-depth=$d PNG8:png_palette_$d.png
done
$C $grey -depth 8 -define png:color-type=0 PNG:png_grey_8.png
$C $grey -depth 16 -define png:color-type=0 -define png:bit-depth=16 PNG:png_grey_16.png
$C $rose -colors 200 PNG8:png_palette_8.png
$C $rose -define png:color-type=2 PNG24:png_rgb_8.png
$C $rose -depth 16 PNG48:png_rgb_16.png
$C $rosea -colorspace gray -define png:color-type=4 -define png:bit-depth=8 PNG:png_greyalpha_8.png
$C $rosea -colorspace gray -depth 16 -define png:color-type=4 -define png:bit-depth=16 PNG:png_greyalpha_16.png
$C $rosea PNG32:png_rgba_8.png
$C $rosea -depth 16 PNG64:png_rgba_16.png
$C $rose -interlace PNG PNG24:png_rgb_interlaced.png
$C $net -interlace PNG PNG8:png_palette_interlaced.png
$C $net -alpha set -region 10x10+0+0 -alpha transparent +region PNG8:png_palette_trns.png
$C $rose -fill "rgb(1,2,3)" -draw "rectangle 0,0 10,10" -transparent "rgb(1,2,3)" -define png:color-type=2 PNG:png_rgb_trns.png

# JPEG
$C $rose -quality 90 JPEG:jpeg_rgb.jpg
$C $grey -quality 90 JPEG:jpeg_grey.jpg
$C $rose -quality 90 -interlace JPEG JPEG:jpeg_progressive.jpg
$C $rose -quality 90 -colorspace CMYK JPEG:jpeg_cmyk.jpg

# TIFF: strips and tiles, several compressions, palette, grey, RGB, alpha, 16 bits, planar
$C $rose -compress none TIFF:tiff_rgb_strips.tif
$C $rose -compress lzw -define tiff:rows-per-strip=4 TIFF:tiff_rgb_lzw.tif
$C $rose -compress zip -define tiff:tile-geometry=16x16 TIFF:tiff_rgb_tiles.tif
$C $net -type palette -compress lzw TIFF:tiff_palette.tif
$C $rose -colors 200 -type palette -compress none TIFF:tiff_palette_8bit.tif
$C $net -type palette -compress none -define tiff:tile-geometry=16x16 TIFF:tiff_palette_tiles.tif
$C $grey -compress none TIFF:tiff_grey.tif
$C $rose -colors 2 -type bilevel -compress group4 TIFF:tiff_bilevel_g4.tif
$C $rosea -compress lzw TIFF:tiff_rgba.tif
$C $rose -depth 16 -compress none TIFF:tiff_rgb_16bit.tif
$C $rose -interlace plane -compress none TIFF:tiff_rgb_planar.tif

# GIF: the first image counts
$C $net GIF:gif_palette.gif
$C $rose -colors 64 -interlace GIF GIF:gif_interlaced.gif
$C $rose $net -loop 0 GIF:gif_animated.gif

# EPS with a TIFF preview (DOS EPS binary header); the reference is the TIFF part
$C $rose EPT2:eps_preview.eps

# References: ImageMagick's decoding of every fixture
for f in bmp_* pcx_* tga_* pgm_* png_* jpeg_* tiff_* gif_*; do
  case $f in *.ref.png) continue ;; esac
  # ImageMagick keeps the stored row order and only tags the orientation: -auto-orient applies it.
  $C "$f[0]" -auto-orient -depth 8 PNG32:"$f.ref.png"
done
python3 - "$tmp/eps_preview_part.tif" <<'PY'
import struct, sys
d = open('eps_preview.eps', 'rb').read()
off, length = struct.unpack_from('<II', d, 20)
open(sys.argv[1], 'wb').write(d[off:off + length])
PY
$C "$tmp/eps_preview_part.tif" -depth 8 PNG32:eps_preview.eps.ref.png
# ImageMagick shows a monochrome PCX with 0 as white; ZSoft's format (and other readers) make 0
# black and 1 white, which the decoder follows: the reference is turned round to match.
$C pcx_1bit.pcx -negate -depth 8 PNG32:pcx_1bit.pcx.ref.png
