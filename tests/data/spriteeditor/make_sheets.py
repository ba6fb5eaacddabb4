#!/usr/bin/env python3
"""Writes the sprite sheets the sprite editor tests import. Run from this directory.

Two real pictures that ImageMagick carries (its "rose:" photograph and its "wizard:" drawing) are
quantised by ImageMagick to 60 colours each and framed the way sprite sheets are: every frame has a
top row and a left column of colour index 16 (the corner marker, transparent in a sprite) and is
surrounded by index 0. The pictures' own colours get the other palette entries, so neither 0 nor
16 appears inside a picture.

heroes.png (8-bit paletted PNG) and heroes.bmp (8-bit BMP) hold the same 106 x 99 sheet:
  frame 1: the rose (70 x 46) with its marker row and column, corner at (1, 1), 71 x 47;
  frame 2: the wizard scaled to 30 x 40, corner at (73, 1), 31 x 41;
  frame 3: the rose upside down, corner at (4, 50) - further left than frame 2 on a lower row.
wizard_bob.png (8-bit paletted PNG, 401 x 67) holds eight frames of an animation: the wizard, 48 x 64,
tilted from -12 to 12 degrees and back and bobbing up and down, quantised together to 120 colours; its
white background is colour index 16, so the frames are transparent around the wizard.
rose.ref.png and wizard.ref.png are the quantised pictures as 24-bit RGB PNGs, the colours the
sprites must show; rose.ref.png also serves as a sheet that is not 8-bit.
"""
import struct
import subprocess
import zlib


def quantised(source, options):
    """(width, height, rows of (r, g, b)) of an ImageMagick picture after 60-colour quantisation."""
    text = subprocess.run(['convert', source] + options + ['-dither', 'None', '-colors', '60', '-depth', '8',
                           '-compress', 'none', 'ppm:-'], check=True, capture_output=True).stdout.decode()
    numbers = [int(t) for t in text.split()[1:]]
    width, height, values = numbers[0], numbers[1], numbers[3:]
    pixels = [tuple(values[i:i + 3]) for i in range(0, len(values), 3)]
    return width, height, [pixels[y * width:(y + 1) * width] for y in range(height)]


def png(path, width, height, rows, palette=None):
    """rows: bytes per row (indices with a palette, else r, g, b triples)."""
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)
    colour_type = 3 if palette else 2
    out = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, colour_type, 0, 0, 0))
    if palette:
        out += chunk(b'PLTE', b''.join(bytes(c) for c in palette))
    out += chunk(b'IDAT', zlib.compress(b''.join(b'\0' + bytes(r) for r in rows), 9)) + chunk(b'IEND', b'')
    with open(path, 'wb') as f:
        f.write(out)


def bmp(path, width, height, rows, palette):
    stride = (width + 3) & ~3
    pixels = b''.join(bytes(r).ljust(stride, b'\0') for r in reversed(rows))
    offset = 14 + 40 + 1024
    header = b'BM' + struct.pack('<IHHI', offset + len(pixels), 0, 0, offset)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 8, 0, len(pixels), 2835, 2835, 256, 0)
    colours = b''.join(bytes((b, g, r, 0)) for r, g, b in palette)
    with open(path, 'wb') as f:
        f.write(header + info + colours + pixels)


rose = quantised('rose:', [])
wizard = quantised('wizard:', ['-resize', '30x40!'])

palette = [(0, 0, 0)] * 256
palette[16] = (255, 0, 255)
free = [i for i in range(1, 256) if i != 16]
index_of = {}
for _, _, rows in (rose, wizard):
    for row in rows:
        for colour in row:
            if colour not in index_of:
                index_of[colour] = free.pop(0)
                palette[index_of[colour]] = colour

WIDTH, HEIGHT = 106, 99
sheet = [[0] * WIDTH for _ in range(HEIGHT)]


def frame(left, top, picture, flip=False):
    width, height, rows = picture
    if flip:
        rows = rows[::-1]
    for x in range(width + 1):
        sheet[top][left + x] = 16
    for y in range(height):
        sheet[top + 1 + y][left] = 16
        for x in range(width):
            sheet[top + 1 + y][left + 1 + x] = index_of[rows[y][x]]


frame(1, 1, rose)
frame(73, 1, wizard)
frame(4, 50, rose, flip=True)

png('heroes.png', WIDTH, HEIGHT, sheet, palette)
bmp('heroes.bmp', WIDTH, HEIGHT, sheet, palette)
for name, (width, height, rows) in (('rose', rose), ('wizard', wizard)):
    png(name + '.ref.png', width, height, [b''.join(bytes(c) for c in row) for row in rows])


# The animation sheet: eight poses side by side, each framed as above, one column of 0 between them.
POSES = [(-12, 0), (-6, -2), (0, -3), (6, -2), (12, 0), (6, 2), (0, 3), (-6, 2)]
strip = subprocess.run(['convert'] + [part for angle, shift in POSES for part in
                        ['(', 'wizard:', '-resize', '48x64!', '-background', 'white', '-virtual-pixel', 'background',
                         '-distort', 'SRT', '24,32 1 %d 24,%d' % (angle, 32 + shift), ')']] +
                       ['+append', '-dither', 'None', '-colors', '120', '-depth', '8', '-compress', 'none', 'ppm:-'],
                       check=True, capture_output=True).stdout.decode()
numbers = [int(t) for t in strip.split()[1:]]
strip_width, values = numbers[0], numbers[3:]
strip_pixels = [tuple(values[i:i + 3]) for i in range(0, len(values), 3)]
bob_palette = [(0, 0, 0)] * 256
bob_palette[16] = (255, 255, 255)
bob_free = [i for i in range(1, 256) if i != 16]
bob_index = {}
for colour in strip_pixels:
    if min(colour) >= 232:
        continue
    if colour not in bob_index:
        bob_index[colour] = bob_free.pop(0)
        bob_palette[bob_index[colour]] = colour
BOB_W, BOB_H = 1 + len(POSES) * 50, 67
bob = [[0] * BOB_W for _ in range(BOB_H)]
for n in range(len(POSES)):
    left = 1 + n * 50
    for x in range(49):
        bob[1][left + x] = 16
    for y in range(64):
        bob[2 + y][left] = 16
        for x in range(48):
            colour = strip_pixels[y * strip_width + n * 48 + x]
            bob[2 + y][left + 1 + x] = 16 if min(colour) >= 232 else bob_index[colour]
png('wizard_bob.png', BOB_W, BOB_H, bob, bob_palette)
