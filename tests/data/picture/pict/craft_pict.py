#!/usr/bin/env python3
"""Writes PICT files of the kinds ImageMagick does not write itself (version 1, 1/2/4-bit and
unpacked bitmaps, region forms, 16-bit pixels, every packing type of 32-bit pixels, drawing
opcodes before the bitmap, bitmaps placed inside a larger frame, several bands) from pictures
ImageMagick made (binary PPM). ImageMagick then decodes each for the reference, so the reference
never comes from this script's own reading. For the kinds ImageMagick does not read (version 1
bitmaps, 16- and 32-bit pixels stored unpacked, bitmaps placed inside a larger frame) the script
also writes OUT.pict.expected.ppm: the picture the file must show, made from the source picture
and the rules of the format (set bits are black on white; 5-bit components widen by repeating
their top bits; what the bitmap leaves uncovered is white, or in 8 bits the colour nearest to
white), again without reading the file back.

Usage: craft_pict.py KIND SOURCE.ppm OUT.pict [lifted.pict]"""
import struct
import sys


# --- sources -----------------------------------------------------------------------------------

def read_ppm(path):
    """(width, height, rows of (r, g, b))."""
    d = open(path, 'rb').read()
    fields, pos = [], 0
    while len(fields) < 4:
        while d[pos:pos + 1].isspace():
            pos += 1
        if d[pos:pos + 1] == b'#':
            pos = d.index(b'\n', pos)
            continue
        end = pos
        while not d[end:end + 1].isspace():
            end += 1
        fields.append(d[pos:end])
        pos = end
    assert fields[0] == b'P6' and fields[3] == b'255', path
    w, h = int(fields[1]), int(fields[2])
    pos += 1
    rows = [[tuple(d[pos + 3 * (y * w + x): pos + 3 * (y * w + x) + 3]) for x in range(w)] for y in range(h)]
    return w, h, rows


def indexed(rows, bits):
    """(palette, index rows) with the colours in order of first appearance."""
    palette, where = [], {}
    out = []
    for row in rows:
        line = []
        for c in row:
            if c not in where:
                where[c] = len(palette)
                palette.append(c)
            line.append(where[c])
        out.append(line)
    assert len(palette) <= 1 << bits, (len(palette), bits)
    return palette, out


def write_ppm(path, rows):
    h, w = len(rows), len(rows[0])
    open(path, 'wb').write(b'P6 %d %d 255\n' % (w, h) + b''.join(bytes(c) for row in rows for c in row))


def black_on_white(idx):
    return [[(0, 0, 0) if v else (255, 255, 255) for v in line] for line in idx]


def widen5(rows):
    return [[tuple((c >> 3) << 3 | (c >> 3) >> 2 for c in px) for px in line] for line in rows]


def placed(rows, frame, dst, background):
    fh, fw = frame[2] - frame[0], frame[3] - frame[1]
    out = [[background] * fw for _ in range(fh)]
    for y, line in enumerate(rows):
        for x, px in enumerate(line):
            out[dst[0] - frame[0] + y][dst[1] - frame[1] + x] = px
    return out


def nearest_to_white(palette):
    """The first palette colour with the smallest distance to white, summed over the components."""
    return min(palette, key=lambda c: 3 * 255 - sum(c))


# --- packing -----------------------------------------------------------------------------------

def packbits(data, unit=1):
    """PackBits of bytes, in units of `unit` bytes: runs of 3 or more equal units, literals otherwise."""
    units = [data[k:k + unit] for k in range(0, len(data), unit)]
    out, i = bytearray(), 0
    while i < len(units):
        n = 1
        while i + n < len(units) and n < 128 and units[i + n] == units[i]:
            n += 1
        if n >= 3:
            out += bytes((257 - n,)) + units[i]
            i += n
            continue
        j = i
        while j < len(units) and j - i < 128:
            if j + 2 < len(units) and units[j] == units[j + 1] == units[j + 2]:
                break
            j += 1
        out += bytes((j - i - 1,)) + b''.join(units[i:j])
        i = j
    return bytes(out)


def pack_bits_row(values, bits):
    """Index values into bytes, the leftmost pixel in the high bits."""
    out, acc, n = bytearray(), 0, 0
    for v in values:
        acc = (acc << bits) | v
        n += bits
        if n == 8:
            out.append(acc)
            acc, n = 0, 0
    if n:
        out.append(acc << (8 - n))
    return bytes(out)


def rows_data(raw_rows, row_bytes, packed, unit=1):
    """Rows as stored: unpacked when not packed or row_bytes < 8, else a byte count and PackBits."""
    if not packed or row_bytes < 8:
        return b''.join(raw_rows)
    out = bytearray()
    for r in raw_rows:
        p = packbits(r, unit)
        out += (struct.pack('>H', len(p)) if row_bytes > 250 else bytes((len(p),))) + p
    return bytes(out)


# --- records -----------------------------------------------------------------------------------

def rect(t, l, b, r):
    return struct.pack('>hhhh', t, l, b, r)


def even(n):
    return n + (n & 1)


def pixmap(row_bytes, bounds, pack_type, pixel_size, cmp_count, cmp_size, pixel_type):
    return (struct.pack('>H', row_bytes | 0x8000) + rect(*bounds) +
            struct.pack('>hhiiihhhhiii', 0, pack_type, 0, 0x480000, 0x480000, pixel_type, pixel_size,
                        cmp_count, cmp_size, 0, 0, 0))


def colour_table(palette, device=False):
    out = struct.pack('>iHh', 0, 0x8000 if device else 0, len(palette) - 1)
    for k, (r, g, b) in enumerate(palette):
        # a stored value other than the index shows whether a device table is read by position
        out += struct.pack('>HHHH', 0x7777 if device else k, r * 257, g * 257, b * 257)
    return out


def region(r):
    return struct.pack('>H', 10) + rect(*r)


def indexed_record(opcode, palette, idx, bits, src, dst, at=(0, 0), v1=False, device=False):
    """BitsRect / PackBitsRect and their region forms; v1 pictures carry a plain 1-bit bitmap."""
    h, w = len(idx), len(idx[0])
    row_bytes = even((w * bits + 7) // 8)
    raw = [pack_bits_row(line, bits).ljust(row_bytes, b'\0') for line in idx]
    bounds = (at[0], at[1], at[0] + h, at[1] + w)
    if v1:
        head = struct.pack('>H', row_bytes) + rect(*bounds)
    else:
        head = pixmap(row_bytes, bounds, 0, bits, 1, bits, 0) + colour_table(palette, device)
    body = head + rect(*src) + rect(*dst) + struct.pack('>h', 0)
    if opcode & 1:
        body += region(dst)
    return body + rows_data(raw, row_bytes, opcode in (0x98, 0x99))


def direct_record(opcode, rows, pixel_size, pack_type, cmp_count=3, src=None, dst=None):
    h, w = len(rows), len(rows[0])
    row_bytes = w * pixel_size // 8
    bounds = (0, 0, h, w)
    src = src or bounds
    dst = dst or bounds
    if pixel_size == 16:
        raw = [b''.join(struct.pack('>H', (r >> 3) << 10 | (g >> 3) << 5 | b >> 3) for r, g, b in line) for line in rows]
        data = rows_data(raw, row_bytes, pack_type in (0, 3), unit=2)
    elif pack_type == 1 or row_bytes < 8:  # rows shorter than 8 bytes are never packed
        data = b''.join(b''.join(bytes((0, r, g, b)) for r, g, b in line) for line in rows)
    elif pack_type == 2:
        data = b''.join(b''.join(bytes((r, g, b)) for r, g, b in line) for line in rows)
    else:
        planes = []
        for line in rows:
            alpha = bytes([0x80] * w) if cmp_count == 4 else b''
            planes.append(alpha + bytes(c[0] for c in line) + bytes(c[1] for c in line) + bytes(c[2] for c in line))
        data = rows_data(planes, row_bytes, True)
    head = struct.pack('>I', 0xFF) + pixmap(row_bytes, bounds, pack_type, pixel_size, cmp_count,
                                             5 if pixel_size == 16 else 8, 16)
    body = head + rect(*src) + rect(*dst) + struct.pack('>h', 0)
    if opcode & 1:
        body += region(dst)
    return body + data


# --- pictures ----------------------------------------------------------------------------------

def op2(opcode, data=b''):
    """A version 2 opcode and its data, padded to an even length."""
    return struct.pack('>H', opcode) + data + (b'\0' if len(data) % 2 else b'')


def picture_v2(frame, ops, header_rect=None, resolution=72):
    src = header_rect or frame
    header = struct.pack('>hhii', -2, 0, resolution << 16, resolution << 16) + rect(*src) + struct.pack('>i', 0)
    body = rect(*frame) + op2(0x0011, b'\x02\xff') + op2(0x0C00, header) + b''.join(ops) + op2(0x00FF)
    return bytes(512) + struct.pack('>H', (len(body) + 2) & 0xFFFF) + body


def picture_v1(frame, ops, leading_nop=False):
    body = rect(*frame) + (b'\x00' if leading_nop else b'') + b'\x11\x01' + b''.join(ops) + b'\xff'
    return bytes(512) + struct.pack('>H', (len(body) + 2) & 0xFFFF) + body


def drawing_ops_v2(w, h):
    """Every kind of non-raster data a picture may carry before its bitmap, odd lengths included."""
    pattern_pixels = [pack_bits_row([k % 2, (k + 1) % 2] * 4, 2).ljust(2, b'\0') for k in range(8)]
    pixpat = (struct.pack('>H', 1) + bytes(8) + pixmap(2, (0, 0, 8, 8), 0, 2, 1, 2, 0) +
              colour_table([(255, 0, 0), (0, 0, 255)]) + b''.join(pattern_pixels))
    poly = struct.pack('>H', 10 + 3 * 4) + rect(0, 0, h, w) + struct.pack('>hhhhhh', 0, 0, h, w, 0, w)
    return [
        op2(0x0001, region((0, 0, h, w))),                       # clip region
        op2(0x001E),                                             # default hilite
        op2(0x0003, struct.pack('>h', 21)),                      # font
        op2(0x0004, b'\x01'),                                    # face: one byte, padded
        op2(0x000D, struct.pack('>h', 12)),                      # text size
        op2(0x002C, struct.pack('>Hh', 9, 21) + b'\x06Monaco'),  # font name, odd length
        op2(0x0028, struct.pack('>hh', 10, 4) + b'\x05Hello'),  # long text, odd length
        op2(0x0029, b'\x05\x03abc'),                             # horizontal-offset text
        op2(0x001A, struct.pack('>HHH', 0xFFFF, 0, 0)),          # foreground colour
        op2(0x001F, struct.pack('>HHH', 1, 2, 3)),               # op colour
        op2(0x0007, struct.pack('>hh', 2, 2)),                   # pen size
        op2(0x0020, struct.pack('>hhhh', 0, 0, h, w)),           # line
        op2(0x0022, struct.pack('>hhbb', 1, 1, 5, -3)),          # short line
        op2(0x0030, rect(1, 1, h - 1, w - 1)),                   # frame rectangle
        op2(0x0038),                                             # frame the same
        op2(0x0060, rect(0, 0, h, w) + struct.pack('>hh', 0, 90)),  # arc
        op2(0x0070, poly),                                       # polygon
        op2(0x0081, region((2, 2, 5, 5))),                       # paint region
        op2(0x0012, pixpat),                    # back pixel pattern
        op2(0x0014, struct.pack('>H', 2) + bytes(8) + struct.pack('>HHH', 1, 2, 3)),  # fill: dithered colour
        op2(0x00A0, struct.pack('>h', 130)),                     # short comment
        op2(0x00A1, struct.pack('>hH', 100, 7) + b'comment'),    # long comment, odd length
        op2(0x00A5, struct.pack('>H', 3) + b'abc'),              # reserved, 16-bit length
        op2(0x00D7, struct.pack('>I', 5) + b'12345'),            # reserved, 32-bit length
        op2(0x0201, bytes(4)),                                   # reserved, twice its high byte
        op2(0x8011),                                             # reserved, no data
        op2(0x8200, struct.pack('>I', 6) + b'qtdata'),           # QuickTime data, skipped
        op2(0x002B, b'\x02\x40\x01x'),                           # text with both offsets, last
    ]


def drawing_ops_v1(w, h):
    return [
        b'\x01' + region((0, 0, h, w)),                          # clip region
        b'\x03' + struct.pack('>h', 3),                          # font
        b'\x04\x01',                                             # face: one byte
        b'\x28' + struct.pack('>hh', 10, 4) + b'\x02hi',         # long text
        b'\x20' + struct.pack('>hhhh', 0, 0, h, w),              # line
        b'\x31' + rect(1, 1, 4, 4),                              # paint rectangle
        b'\xa0' + struct.pack('>h', 5),                          # short comment
        b'\xa1' + struct.pack('>hH', 100, 3) + b'abc',           # long comment
    ]


def lifted_raster(path):
    """The raster record of an ImageMagick picture: from its raster opcode to the end opcode."""
    d = open(path, 'rb').read()
    pos = 512 + 10 + 4 + 2 + 24            # frame, version, header
    assert d[pos:pos + 2] == b'\x00\x01'   # ImageMagick's clip region
    pos += 2 + struct.unpack_from('>H', d, pos + 2)[0]
    assert d[-2:] == b'\x00\xff'
    return d[pos:-2]


def main():
    kind, source, out = sys.argv[1:4]
    w, h, rows = read_ppm(source)
    full = (0, 0, h, w)
    expected = None

    def indexed_v2(opcode, bits, **kw):
        palette, idx = indexed(rows, bits)
        return picture_v2(full, [op2(opcode, indexed_record(opcode, palette, idx, bits, full, full, **kw))])

    if kind == 'v1_bitsrect':
        palette, idx = indexed(rows, 1)
        data = picture_v1(full, [b'\x01' + region(full), b'\x90' + indexed_record(0x90, None, idx, 1, full, full, v1=True)])
        expected = black_on_white(idx)
    elif kind == 'v1_nop_packbits':
        palette, idx = indexed(rows, 1)
        data = picture_v1(full, [b'\x98' + indexed_record(0x98, None, idx, 1, full, full, v1=True)], leading_nop=True)
        expected = black_on_white(idx)
    elif kind == 'v1_drawing_before':
        palette, idx = indexed(rows, 1)
        data = picture_v1(full, drawing_ops_v1(w, h) + [b'\x99' + indexed_record(0x99, None, idx, 1, full, full, v1=True)])
        expected = black_on_white(idx)
    elif kind in ('packbits_1', 'packbits_2', 'packbits_4', 'packbits_8'):
        data = indexed_v2(0x98, int(kind[-1]), device=kind == 'packbits_8')
    elif kind == 'bitsrect_8':
        data = indexed_v2(0x90, 8)
    elif kind == 'bitsrgn_4':
        data = indexed_v2(0x91, 4)
    elif kind == 'packbitsrgn_8':
        data = indexed_v2(0x99, 8)
    elif kind == 'direct16_runs':
        data = picture_v2(full, [op2(0x9A, direct_record(0x9A, rows, 16, 3))])
    elif kind == 'direct16_raw':
        data = picture_v2(full, [op2(0x9A, direct_record(0x9A, rows, 16, 1))])
        expected = widen5(rows)
    elif kind == 'direct32_raw':
        data = picture_v2(full, [op2(0x9A, direct_record(0x9A, rows, 32, 1))])
        expected = rows
    elif kind == 'direct32_narrow':
        data = picture_v2(full, [op2(0x9A, direct_record(0x9A, rows, 32, 4))])
        expected = rows
    elif kind == 'direct32_nopad':
        data = picture_v2(full, [op2(0x9A, direct_record(0x9A, rows, 32, 2))])
        expected = rows
    elif kind == 'direct32_alpha_planes':
        data = picture_v2(full, [op2(0x9A, direct_record(0x9A, rows, 32, 0, cmp_count=4))])
    elif kind == 'directrgn_32':
        data = picture_v2(full, [op2(0x9B, direct_record(0x9B, rows, 32, 4))])
    elif kind == 'drawing_before':
        data = picture_v2(full, drawing_ops_v2(w, h) + [lifted_raster(sys.argv[4])])
    elif kind == 'placed':
        # The frame starts at (100, 200) and leaves a margin the bitmap does not cover.
        frame = (100, 200, 100 + h + 9, 200 + w + 12)
        palette, idx = indexed(rows, 8)
        dst = (104, 205, 104 + h, 205 + w)
        data = picture_v2(frame, [op2(0x98, indexed_record(0x98, palette, idx, 8, full, dst))], header_rect=frame)
        expected = placed(rows, frame, dst, nearest_to_white(palette))
    elif kind == 'placed_direct':
        frame = (-20, -30, -20 + h + 6, -30 + w + 10)
        dst = (-17, -25, -17 + h, -25 + w)
        data = picture_v2(frame, [op2(0x9A, direct_record(0x9A, rows, 32, 4, dst=dst))], header_rect=frame)
        expected = placed(rows, frame, dst, (255, 255, 255))
    elif kind == 'two_bands':
        # Two bitmaps, the top and bottom halves, with the same colour table.
        palette, idx = indexed(rows, 8)
        half = h // 2
        top = indexed_record(0x98, palette, idx[:half], 8, (0, 0, half, w), (0, 0, half, w))
        bottom = indexed_record(0x98, palette, idx[half:], 8, (half, 0, h, w), (half, 0, h, w), at=(half, 0))
        data = picture_v2(full, [op2(0x98, top), op2(0x98, bottom)])
    else:
        raise SystemExit('unknown kind ' + kind)
    open(out, 'wb').write(data)
    if expected:
        write_ppm(out + '.expected.ppm', expected)


if __name__ == '__main__':
    main()
