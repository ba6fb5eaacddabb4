#!/usr/bin/env python3
"""Writes the small PCX pictures the map editor tests use. Run from this directory.

rgb24.pcx (three planes of 8 bits, no palette) comes from ImageMagick:
    convert -size 16x16 gradient:red-blue -type TrueColor PCX:rgb24.pcx
"""
import struct


def rle(line):
    out = bytearray()
    i = 0
    while i < len(line):
        value = line[i]
        run = 1
        while i + run < len(line) and line[i + run] == value and run < 63:
            run += 1
        if run > 1 or value >= 0xC0:
            out += bytes([0xC0 | run, value])
        else:
            out.append(value)
        i += run
    return bytes(out)


def pcx(path, width, height, rows, bits=8, palette=None):
    """rows: height byte strings of width * bits / 8 bytes; palette: 256 (r, g, b) for 8 bits."""
    line_bytes = width * bits // 8
    line_bytes += line_bytes % 2
    header = struct.pack('<BBBBhhhhhh', 10, 5, 1, bits, 0, 0, width - 1, height - 1, 72, 72)
    header += bytes(48) + bytes([0, 1]) + struct.pack('<hh', line_bytes, 1) + bytes(58)
    assert len(header) == 128
    data = b''.join(rle(row.ljust(line_bytes, b'\0')) for row in rows)
    tail = b''
    if bits == 8:
        tail = bytes([12]) + b''.join(bytes(c) for c in palette)
    with open(path, 'wb') as f:
        f.write(header + data + tail)


def black_palette():
    return [(0, 0, 0)] * 256


# Two 8x8 blocks. Block 0 uses only entries 5 and 9; block 1 uses entry 7 (white).
def two_entry_blocks(path, entry9):
    palette = black_palette()
    palette[7] = (255, 255, 255)
    palette[9] = entry9
    rows = []
    for y in range(8):
        rows.append(bytes([5 if (x + y) % 2 else 9 for x in range(8)] + [7] * 8))
    pcx(path, 16, 8, rows, palette=palette)


two_entry_blocks('entries_5_9_black.pcx', (0, 0, 0))
two_entry_blocks('entry_9_nearly_black.pcx', (0, 0, 1))


# A 32 x 16 tile picture of eight blocks, each pixel a different colour except where black:
# block (1, 0) is all black (an empty block), every other block has a black pixel at its own
# offset (to show transparency) and no symmetry (to show mirroring).
def colourful(path, width, height, seed):
    palette = [(0, 0, 0)] + [((k * 37 + seed) % 256, (k * 91 + 3 * seed) % 256, (k * 53 + 128) % 256 | 1)
                             for k in range(1, 256)]
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            bx, by = x // 8, y // 8
            if (bx, by) == (1, 0):
                row.append(0)
            elif (x % 8, y % 8) == ((bx + 2 * by) % 8, (3 * bx + by) % 8):
                row.append(0)
            else:
                row.append(1 + (x * 7 + y * 13 + seed) % 255)
        rows.append(bytes(row))
    pcx(path, width, height, rows, palette=palette)


colourful('blocks32x16.pcx', 32, 16, 0)
colourful('blocks16x8_other.pcx', 16, 8, 40)
colourful('blocks32x16_other.pcx', 32, 16, 40)  # the same size, other pixels

# A picture of 32 bits per pixel in one plane: it loads, but is not a paletted picture.
pcx('deep32.pcx', 8, 8, [b''.join(bytes([x * 30, y * 30, 200, 0]) for x in range(8)) for y in range(8)], bits=32)
