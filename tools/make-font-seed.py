#!/usr/bin/env python3
"""Writes a tiny TrueType font (three glyphs: none, a triangle for "A", a square for "P") as a
seed for the font fuzzer: small enough that every mutation lands in a table the loader reads.
  tools/make-font-seed.py OUT.ttf [UNITS_PER_EM [SCALE]]
UNITS_PER_EM (default 1000) and SCALE (outline coordinates multiplied, default 1) make the
absurd-metrics fonts a hostile mod could hold (a tiny design unit and a huge outline)."""
import struct
import sys

out = sys.argv[1]
units = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
scale = int(sys.argv[3]) if len(sys.argv) > 3 else 1


def glyph(points):
    """One closed contour of on-curve points, coordinates as 16-bit deltas."""
    if not points:
        return b""
    xs = [p[0] * scale for p in points]
    ys = [p[1] * scale for p in points]
    data = struct.pack(">hhhhh", 1, min(xs), min(ys), max(xs), max(ys))
    data += struct.pack(">HH", len(points) - 1, 0) + bytes([0x01] * len(points))
    last = 0
    for x in xs:
        data += struct.pack(">h", x - last)
        last = x
    last = 0
    for y in ys:
        data += struct.pack(">h", y - last)
        last = y
    return data + b"\0" * (-len(data) % 4)


glyphs = [glyph([]), glyph([(50, 0), (300, 700), (550, 0)]), glyph([(100, 0), (100, 700), (500, 700), (500, 0)])]
offsets = [0]
for g in glyphs:
    offsets.append(offsets[-1] + len(g))
big = 700 * scale

tables = {
    b"head": struct.pack(">IIIIHHqqhhhhHHhhh", 0x10000, 0x10000, 0, 0x5F0F3CF5, 0x000B, units, 0, 0,
                         0, 0, min(big, 32767), min(big, 32767), 0, 8, 2, 0, 0),
    b"hhea": struct.pack(">Ihhh" + "Hhhh" + "hhh" + "hhhhhH", 0x10000, 800 * units // 1000, -200 * units // 1000, 0,
                         min(600 * scale, 65535), 0, 0, min(big, 32767), 1, 0, 0, 0, 0, 0, 0, 0, 3),
    b"maxp": struct.pack(">IHHHHHHHHHHHHHH", 0x10000, 3, 4, 1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0),
    b"loca": b"".join(struct.pack(">H", o // 2) for o in offsets),
    b"glyf": b"".join(glyphs),
    b"hmtx": b"".join(struct.pack(">Hh", min(600 * scale, 65535), 0) for _ in glyphs),
}
# cmap: one Windows Unicode subtable, format 4, mapping "A" to glyph 1 and "P" to glyph 2.
ends, starts, deltas = [0x41, 0x50, 0xFFFF], [0x41, 0x50, 0xFFFF], [(1 - 0x41) & 0xFFFF, (2 - 0x50) & 0xFFFF, 1]
segments = len(ends)
sub = struct.pack(">HHHHHHH", 4, 16 + 8 * segments, 0, 2 * segments, 4, 1, 2 * segments - 4)
sub += struct.pack(">%dH" % segments, *ends) + b"\0\0" + struct.pack(">%dH" % segments, *starts)
sub += struct.pack(">%dH" % segments, *deltas) + struct.pack(">%dH" % segments, *([0] * segments))
tables[b"cmap"] = struct.pack(">HHHHI", 0, 1, 3, 1, 12) + sub

tags = sorted(tables)
directory = struct.pack(">IHHHH", 0x10000, len(tags), 64, 2, len(tags) * 16 - 64)
offset = 12 + 16 * len(tags)
body = b""
for tag in tags:
    data = tables[tag] + b"\0" * (-len(tables[tag]) % 4)
    directory += tag + struct.pack(">III", 0, offset + len(body), len(tables[tag]))
    body += data
with open(out, "wb") as f:
    f.write(directory + body)
