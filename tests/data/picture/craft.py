#!/usr/bin/env python3
"""Rewrites pictures that ImageMagick wrote into variants it does not write itself (RLE4 and
top-down BMP, 16-bit BMP without bit fields, planar and packed PCX, top-left and 16-bit TGA,
PGM with an odd maximum). ImageMagick then decodes each variant for the reference, so the
reference never comes from this script's own reading."""
import struct
import sys


def read_bmp(path):
    """Uncompressed BMP3 of 1, 4, 8 or 24 bits: (width, height, palette, rows top-down)."""
    d = open(path, 'rb').read()
    off, = struct.unpack_from('<I', d, 10)
    hsize, w, h, _, bits, comp = struct.unpack_from('<IiiHHI', d, 14)
    assert comp == 0, path
    ncol, = struct.unpack_from('<I', d, 46)
    pal = []
    if bits <= 8:
        n = ncol or (1 << bits)
        for k in range(n):
            b, g, r, _ = d[14 + hsize + 4 * k: 18 + hsize + 4 * k]
            pal.append((r, g, b))
    stride = (w * bits + 31) // 32 * 4
    rows = []
    for y in range(h):
        row = d[off + (h - 1 - y) * stride: off + (h - y) * stride]
        if bits == 24:
            rows.append([(row[3 * x + 2], row[3 * x + 1], row[3 * x]) for x in range(w)])
        else:
            per = 8 // bits
            rows.append([(row[x // per] >> (8 - bits * (x % per + 1))) & ((1 << bits) - 1) for x in range(w)])
    return w, h, pal, rows


def bmp_file(w, h, bits, pal, pixel_bytes, compression=0, height_sign=1):
    pal_bytes = b''.join(bytes((b, g, r, 0)) for r, g, b in pal)
    off = 14 + 40 + len(pal_bytes)
    info = struct.pack('<IiiHHIIiiII', 40, w, height_sign * h, 1, bits, compression, len(pixel_bytes), 2835, 2835, len(pal), 0)
    return b'BM' + struct.pack('<IHHI', off + len(pixel_bytes), 0, 0, off) + info + pal_bytes + pixel_bytes


def rle4(src, dst):
    w, h, pal, rows = read_bmp(src)
    out = bytearray()
    for y in range(h - 1, -1, -1):
        row = rows[y]
        x = 0
        while x < w:
            # a run of one repeated pair of nibbles, else a literal stretch of up to 16 pixels
            n = 1
            while x + n < w and n < 255 and row[x + n] == row[x + (n % 2)]:
                n += 1
            if n >= 4 or x + n >= w:
                out += bytes((n, (row[x] << 4) | (row[x + 1] if n > 1 else 0)))
                x += n
                continue
            n = min(16, w - x)
            if n < 3:
                for k in range(n):
                    out += bytes((1, row[x + k] << 4))
                x += n
                continue
            lit = row[x:x + n] + [0]
            data = bytes((lit[2 * k] << 4) | lit[2 * k + 1] for k in range((n + 1) // 2))
            if len(data) % 2:
                data += b'\0'
            out += bytes((0, n)) + data
            x += n
        out += b'\0\0'
    out += b'\0\1'
    open(dst, 'wb').write(bmp_file(w, h, 4, pal, bytes(out), compression=2))


def bmp_topdown(src, dst):
    w, h, pal, rows = read_bmp(src)
    stride = (w * 3 + 3) // 4 * 4
    data = b''.join(bytes(c for r, g, b in row for c in (b, g, r)).ljust(stride, b'\0') for row in rows)
    open(dst, 'wb').write(bmp_file(w, h, 24, [], data, height_sign=-1))


def bmp555(src, dst):
    w, h, pal, rows = read_bmp(src)
    stride = (w * 2 + 3) // 4 * 4
    data = b''
    for row in reversed(rows):
        data += b''.join(struct.pack('<H', (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3)) for r, g, b in row).ljust(stride, b'\0')
    open(dst, 'wb').write(bmp_file(w, h, 16, [], data))


def pcx_rle(line):
    out = bytearray()
    x = 0
    while x < len(line):
        n = 1
        while x + n < len(line) and n < 63 and line[x + n] == line[x]:
            n += 1
        if n > 1 or line[x] >= 0xC0:
            out += bytes((0xC0 | n, line[x]))
        else:
            out.append(line[x])
        x += n
    return bytes(out)


def pcx(src, dst, bits, planes):
    """Indexed PCX: `planes` planes of `bits` bits each (1x1, 1x4, 2x1, 4x1)."""
    w, h, pal, rows = read_bmp(src)
    bpl = (w * bits + 15) // 16 * 2
    header = struct.pack('<BBBBHHHHHH', 10, 5, 1, bits, 0, 0, w - 1, h - 1, 72, 72)
    cmap = b''.join(bytes(c) for c in pal[:16]).ljust(48, b'\0')
    header += cmap + bytes((0, planes)) + struct.pack('<HH', bpl, 1)
    header = header.ljust(128, b'\0')
    body = b''
    for row in rows:
        line = b''
        for p in range(planes):
            plane = bytearray(bpl)
            for x, v in enumerate(row):
                v = (v >> (p * bits)) & ((1 << bits) - 1)
                bit = x * bits
                plane[bit // 8] |= v << (8 - bits - bit % 8)
            line += bytes(plane)
        body += pcx_rle(line)
    open(dst, 'wb').write(header + body)


def tga_flip(src, dst):
    """A bottom-left TGA (uncompressed) rewritten with top-left origin."""
    d = bytearray(open(src, 'rb').read())
    idlen, cmtype, kind = d[0], d[1], d[2]
    assert kind in (1, 2, 3)
    cmlen, cmbits = struct.unpack_from('<HB', d, 5)
    w, h, bits = struct.unpack_from('<HHB', d, 12)
    start = 18 + idlen + cmlen * ((cmbits + 7) // 8)
    bpp = (bits + 7) // 8
    stride = w * bpp
    rows = [bytes(d[start + y * stride: start + (y + 1) * stride]) for y in range(h)]
    d[start:start + h * stride] = b''.join(reversed(rows))
    d[17] |= 0x20
    open(dst, 'wb').write(bytes(d))


def tga16(src, dst):
    w, h, pal, rows = read_bmp(src)
    header = struct.pack('<BBBHHBHHHHBB', 0, 0, 2, 0, 0, 0, 0, 0, w, h, 16, 0)
    body = b''.join(struct.pack('<H', 0x8000 | (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3)) for row in reversed(rows) for r, g, b in row)
    open(dst, 'wb').write(header + body)


def pgm_odd(src, dst, maxval):
    """An ASCII PGM with a maximum other than 255, from an 8-bit grey BMP3."""
    w, h, pal, rows = read_bmp(src)
    lines = ['P2', '# made by craft.py', '%d %d' % (w, h), str(maxval)]
    for row in rows:
        lines.append(' '.join(str(pal[v][0] * maxval // 255) for v in row))
    open(dst, 'w').write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    name, args = sys.argv[1], sys.argv[2:]
    {'rle4': rle4, 'bmp_topdown': bmp_topdown, 'bmp555': bmp555, 'tga_flip': tga_flip, 'tga16': tga16,
     'pcx': lambda s, d, b, p: pcx(s, d, int(b), int(p)),
     'pgm_odd': lambda s, d, m: pgm_odd(s, d, int(m))}[name](*args)
